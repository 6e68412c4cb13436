// A connection whose input a test fills, for the tests of the key queue and
// the pace of the polls.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "runner/connection/Connection.h"

namespace testinput {

using colourpager::Connection;
using colourpager::ReadOutcome;
using colourpager::ReadResult;
using colourpager::WriteOutcome;

// A connection whose input the test fills: bytes that have come and wait to
// be read, protocol bytes among them that are no keys, and an end.
class ScriptedInput final : public Connection {
public:
    void Arrive(size_t count, char byte = 'x') { waiting_.append(count, byte); }
    void ArriveProtocol(size_t count) { waiting_.append(count, Protocol); }
    void End() { ended_ = true; }

    int InputDescriptor() const override { return -1; }
    int OutputDescriptor() const override { return -1; }

    ReadResult Read(uint8_t* keys, size_t room) override
    {
        if (waiting_.empty())
            return {.outcome = ended_ ? ReadOutcome::Ended : ReadOutcome::Nothing};
        const size_t bytes = std::min(room, waiting_.size());
        size_t taken = 0;
        for (size_t at = 0; at < bytes; ++at)
            if (waiting_[at] != Protocol)
                keys[taken++] = static_cast<uint8_t>(waiting_[at]);
        waiting_.erase(0, bytes);
        ++reads_;
        return {.outcome = ReadOutcome::Received, .keys = taken, .bytes = bytes};
    }

    size_t BytesWaiting() const override { return waiting_.size(); }
    WriteOutcome Write(std::string_view) override { return {}; }
    bool MeansCallerGone(int) const override { return false; }
    std::string_view OutputName() const override { return "the test"; }

    int Reads() const { return reads_; }

private:
    static constexpr char Protocol = '\xff';
    std::string waiting_;
    bool ended_ = false;
    int reads_ = 0;
};

} // namespace testinput
