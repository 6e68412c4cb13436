// A descriptor closed when it goes out of scope.
#pragma once

#include <unistd.h>
#include <utility>

namespace colourpager {

class OwnedDescriptor {
public:
    explicit OwnedDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    // The source is left at -1, so just one of the two destructors closes the descriptor.
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.descriptor_) { other.descriptor_ = -1; }
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept
    {
        // The descriptor held until now passes to other and is closed when that is destroyed, not
        // here.
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    ~OwnedDescriptor()
    {
        // 0 is a valid descriptor; only negative values mean none is held.
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

} // namespace colourpager
