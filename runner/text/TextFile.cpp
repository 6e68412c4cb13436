#include "runner/text/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace colourpager {

TextFile::TextFile(std::FILE* stream) : stream_(stream) {}

std::unique_ptr<TextFile> TextFile::Open(const std::string& name, std::string& error)
{
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(descriptor);
        error = std::strerror(EISDIR);
        return nullptr;
    }
    std::FILE* stream = ::fdopen(descriptor, "rb");
    if (stream == nullptr) {
        error = std::strerror(errno);
        ::close(descriptor);
        return nullptr;
    }
    return std::make_unique<TextFile>(stream);
}

void TextFile::LookAhead()
{
    if (next_ != NoCharacter || ended_)
        return;
    int character = std::getc(stream_.get());
    if (character == '\r') {
        const int following = std::getc(stream_.get());
        if (following == '\n')
            character = '\n';
        else if (following != EOF)
            std::ungetc(following, stream_.get());
    }
    if (character == EOF && std::ferror(stream_.get()))
        readError_ = std::strerror(errno);
    if (character == EOF || character == EndOfFileMark) {
        ended_ = true;
        return;
    }
    next_ = character;
}

bool TextFile::AtEnd()
{
    LookAhead();
    return next_ == NoCharacter;
}

unsigned char TextFile::ReadChar()
{
    LookAhead();
    if (next_ == NoCharacter)
        return 0;
    const auto character = static_cast<unsigned char>(next_);
    next_ = NoCharacter;
    return character;
}

} // namespace colourpager
