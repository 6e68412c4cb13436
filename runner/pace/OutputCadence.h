// The rhythm of the module's output while it waits at a prompt. A prompt
// draws a frame every so many polls and sends nothing in between, so once
// two frames have come the same number of polls apart, the next one is
// expected as many polls after the last. Until then nothing reaches the
// screen, and the runner can wait through that stretch in one call instead
// of one call per slice: a waiting prompt then wakes the process about once
// per frame. A key still ends any wait at once.
#pragma once

#include <cstdint>
#include <optional>

namespace colourpager {

class OutputCadence {
public:
    // One more poll; whether the module sent anything since the poll before.
    void CountPoll(bool sentSincePreviousPoll);

    // So many polls at once, none of them after output.
    void CountQuietPolls(uint64_t polls) { pollsSinceOutput_ += polls; }

    // How many polls from this one on come before the module's next output is
    // due, while the rhythm is steady (the last two gaps between outputs were
    // alike); nothing when there is no rhythm or the output is due now.
    std::optional<uint64_t> PollsUntilNextOutput() const;

private:
    uint64_t pollsSinceOutput_ = 0;
    uint64_t lastGap_ = 0;   // polls between the latest two outputs
    uint64_t gapBefore_ = 0; // and between the two before
};

} // namespace colourpager
