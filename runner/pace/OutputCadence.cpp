#include "runner/pace/OutputCadence.h"

namespace colourpager {

[[gnu::hot]] void OutputCadence::CountPoll(bool sentSincePreviousPoll)
{
    if (sentSincePreviousPoll) {
        gapBefore_ = lastGap_;
        lastGap_ = pollsSinceOutput_;
        pollsSinceOutput_ = 0;
    }
    ++pollsSinceOutput_;
}

[[gnu::hot]] std::optional<uint64_t> OutputCadence::PollsUntilNextOutput() const
{
    // A gap of one poll is output in every pass: nothing to wait through.
    if (lastGap_ < 2 || lastGap_ != gapBefore_ || pollsSinceOutput_ >= lastGap_)
        return std::nullopt;
    return lastGap_ - pollsSinceOutput_;
}

} // namespace colourpager
