// Fuzzes the key queue with the terminal's position reports taken out of
// it. The first input byte is the key delay (0 to 3 polls); the rest is a
// script, a byte a step, its low 3 bits the step and the rest a number N:
//   0  the next N+1 bytes of the script arrive (0xFF among them stands for a
//      byte of the connection's own protocol, which is no key)
//   1  (N+1) x 256 copies of the next byte arrive, a flood
//   2  a read, as a wait that found input makes
//   3  N+1 polls
//   4  N x 4 ms pass, and a look at what waits
//   5  a wait as a session's: until the held bytes are due, then their release
//   6  the reports are taken
//   7  the input ends
// After the script the input ends and the queue is emptied as a session
// does, by reads and polls, until the caller is gone.
//
// What must hold, against a plain reading of the input (every ESC [ row ;
// column R of 1 to 5 digits each taken out, everything else keys in order,
// and a report's beginning at the end of a read held until the moment after
// its ESC came is over, or the input ends): each key handed out is the next
// of that reading, on the first poll the key delay lets it through; the
// held bytes are due when that reading says; the reports taken are the
// newest of those taken out since the last take, in order, never fewer than
// the two answers the terminal's probe waits for; a read never has more
// room than the queue has left; and at the end every byte that arrived is a
// key handed out, a report's or the protocol's.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/input/KeyInput.h"

namespace {

using colourpager::Clock;
using colourpager::Connection;
using colourpager::CursorPosition;
using colourpager::KeyInput;
using colourpager::PositionReports;
using colourpager::ReadOutcome;
using colourpager::ReadResult;
using colourpager::WriteOutcome;

constexpr uint8_t Escape = 0x1b;
constexpr uint8_t ProtocolByte = 0xff;
// Enough for a flood to fill the queue many times over, few enough to stay fast.
constexpr size_t MostArriving = 16 * 1024;
// The terminal's probe asks at most two questions, answered by two reports.
constexpr size_t ReportsTheProbeNeeds = 2;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "key_input_fuzz: %s\n", property);
    std::abort();
}

// The caller's side: what has arrived and waits to be read, and what the
// last read handed over.
class ScriptedConnection final : public Connection {
public:
    void Arrive(std::string_view bytes)
    {
        if (ended_)
            return;
        const size_t taken = std::min(bytes.size(), MostArriving - arrived_);
        waiting_.append(bytes.substr(0, taken));
        arrived_ += taken;
    }
    void End() { ended_ = true; }

    int InputDescriptor() const override { return -1; }
    int OutputDescriptor() const override { return -1; }

    ReadResult Read(uint8_t* keys, size_t room) override
    {
        lastRead_ = LastRead{.room = room};
        if (waiting_.empty()) {
            lastRead_->ended = ended_;
            return {.outcome = ended_ ? ReadOutcome::Ended : ReadOutcome::Nothing};
        }
        const size_t bytes = std::min(room, waiting_.size());
        for (size_t at = 0; at < bytes; ++at) {
            if (static_cast<uint8_t>(waiting_[at]) == ProtocolByte) {
                ++protocolBytes_;
                continue;
            }
            keys[lastRead_->keys.size()] = static_cast<uint8_t>(waiting_[at]);
            lastRead_->keys += waiting_[at];
        }
        waiting_.erase(0, bytes);
        return {.outcome = ReadOutcome::Received, .keys = lastRead_->keys.size(), .bytes = bytes};
    }

    size_t BytesWaiting() const override { return waiting_.size(); }
    WriteOutcome Write(std::string_view) override { return {}; }
    bool MeansCallerGone(int) const override { return false; }
    std::string_view OutputName() const override { return "the fuzzer"; }

    struct LastRead {
        size_t room = 0;
        std::string keys;
        bool ended = false;
    };
    // The read made since the last call, if any.
    std::optional<LastRead> TakeLastRead() { return std::exchange(lastRead_, std::nullopt); }

    size_t Arrived() const { return arrived_; }
    size_t ProtocolBytes() const { return protocolBytes_; }

private:
    std::string waiting_;
    bool ended_ = false;
    size_t arrived_ = 0;
    size_t protocolBytes_ = 0;
    std::optional<LastRead> lastRead_;
};

enum class Match { None, Beginning, Whole };

// Whether text starts with a position report: a whole one (its length and
// position given), only the beginning of one so far, or none.
Match MatchReport(std::string_view text, size_t& length, CursorPosition& position)
{
    size_t at = 0;
    const auto next = [&]() -> std::optional<char> {
        if (at == text.size())
            return std::nullopt;
        return text[at++];
    };
    const auto number = [&](int& value, char after) -> std::optional<Match> {
        value = 0;
        for (size_t digits = 0;; ++digits) {
            const auto c = next();
            if (!c)
                return Match::Beginning;
            if (*c >= '0' && *c <= '9' && digits < PositionReports::MaxDigits) {
                value = value * 10 + (*c - '0');
                continue;
            }
            if (*c == after && digits > 0)
                return std::nullopt;
            return Match::None;
        }
    };
    const auto first = next();
    if (!first)
        return Match::Beginning;
    if (static_cast<uint8_t>(*first) != Escape)
        return Match::None;
    const auto bracket = next();
    if (!bracket)
        return Match::Beginning;
    if (*bracket != '[')
        return Match::None;
    if (const auto stop = number(position.row, ';'))
        return *stop;
    if (const auto stop = number(position.column, 'R'))
        return *stop;
    length = at;
    return Match::Whole;
}

// The input as the queue is to hand it on: keys due and reports taken out,
// and a report's beginning held at the end of what has been read.
class PlainReading {
public:
    void Read(std::string_view bytes, Clock::time_point now)
    {
        const std::string text = held_ + std::string(bytes);
        const bool wasHeld = !held_.empty();
        held_.clear();
        for (size_t at = 0; at < text.size();) {
            if (static_cast<uint8_t>(text[at]) != Escape) {
                keys_.push_back(static_cast<uint8_t>(text[at++]));
                continue;
            }
            size_t length = 0;
            CursorPosition position;
            switch (MatchReport(std::string_view(text).substr(at), length, position)) {
            case Match::Whole:
                reports_.push_back(position);
                reportBytes_ += length;
                at += length;
                break;
            case Match::None:
                keys_.push_back(Escape);
                ++at;
                break;
            case Match::Beginning:
                // The same ESC as before, with more of its report come: it
                // has waited since it first came.
                if (!(wasHeld && at == 0))
                    heldSince_ = now;
                held_ = text.substr(at);
                return;
            }
        }
    }

    // The held bytes as keys: their moment is over, or the input ended.
    void Release()
    {
        keys_.insert(keys_.end(), held_.begin(), held_.end());
        held_.clear();
    }

    void ReleaseWhenDue(Clock::time_point now)
    {
        if (const auto until = HeldUntil(); until && now >= *until)
            Release();
    }

    std::optional<Clock::time_point> HeldUntil() const
    {
        if (held_.empty())
            return std::nullopt;
        return heldSince_ + PositionReports::HoldLimit;
    }

    std::optional<uint8_t> NextKey() const
    {
        if (keys_.empty())
            return std::nullopt;
        return keys_.front();
    }
    void KeyHandedOut()
    {
        keys_.pop_front();
        ++keysHandedOut_;
    }

    size_t Queued() const { return keys_.size(); }
    size_t Held() const { return held_.size(); }
    size_t KeysHandedOut() const { return keysHandedOut_; }
    size_t ReportBytes() const { return reportBytes_; }
    std::vector<CursorPosition> TakeReports() { return std::exchange(reports_, {}); }

private:
    std::deque<uint8_t> keys_;
    std::string held_;
    Clock::time_point heldSince_{};
    std::vector<CursorPosition> reports_;
    size_t keysHandedOut_ = 0;
    size_t reportBytes_ = 0;
};

class Run {
public:
    explicit Run(uint32_t keyDelay) : keyDelay_(keyDelay), keys_(connection_, keyDelay, [this] { return now_; }) {}

    ScriptedConnection& Caller() { return connection_; }

    void Read()
    {
        const size_t taken = expected_.Queued() + expected_.Held();
        keys_.ReadAvailable();
        if (const auto read = connection_.TakeLastRead()) {
            if (read->room == 0 || read->room + taken > KeyInput::QueueCapacity)
                Fail("a read has more room than the queue has left, or none");
            if (!read->keys.empty())
                expected_.Read(read->keys, now_);
            if (read->ended) {
                ended_ = true;
                expected_.Release();
            }
        }
        Check();
    }

    void Poll()
    {
        expected_.ReleaseWhenDue(now_);
        const std::optional<uint8_t> key = keys_.Poll();
        const std::optional<uint8_t> due = quietPolls_ >= keyDelay_ ? expected_.NextKey() : std::nullopt;
        if (key != due)
            Fail(key ? "a poll hands out a key out of turn, or one that never came" : "a poll withholds a key due");
        if (key) {
            expected_.KeyHandedOut();
            quietPolls_ = 0;
        } else {
            ++quietPolls_;
        }
        Check();
    }

    void Pass(Clock::duration time)
    {
        now_ += time;
        keys_.MoreWaiting();
        Check();
    }

    // A wait for keys lasts until the held bytes are due at most.
    void Wait()
    {
        if (const auto until = keys_.HeldUntil())
            now_ = std::max(now_, *until);
        keys_.ReleaseHeldWhenDue();
        expected_.ReleaseWhenDue(now_);
        Check();
    }

    void TakeReports()
    {
        std::vector<CursorPosition> taken;
        while (const auto report = keys_.TakeReport())
            taken.push_back(*report);
        const std::vector<CursorPosition> reports = expected_.TakeReports();
        if (taken.size() > reports.size() || !std::equal(taken.rbegin(), taken.rend(), reports.rbegin()))
            Fail("the reports taken are not the newest taken out, in order");
        if (taken.size() < std::min(reports.size(), ReportsTheProbeNeeds))
            Fail("fewer reports kept than the probe's questions need");
    }

    // As a session at its end: reads and polls until the caller is gone.
    void Finish()
    {
        connection_.End();
        const size_t rounds = connection_.Arrived() / 64 + 8;
        for (size_t round = 0; round < rounds && !keys_.Exhausted(); ++round) {
            Read();
            for (size_t poll = 0; poll < (keyDelay_ + 1) * (KeyInput::QueueCapacity + 1) && keys_.HasQueued(); ++poll)
                Poll();
            Pass(PositionReports::HoldLimit);
            Poll();
        }
        if (!keys_.Exhausted())
            Fail("an ended input never runs dry");
        TakeReports();
        if (expected_.Queued() != 0 || expected_.Held() != 0 || connection_.BytesWaiting() != 0)
            Fail("bytes left over after the end");
        if (expected_.KeysHandedOut() + expected_.ReportBytes() + connection_.ProtocolBytes() != connection_.Arrived())
            Fail("the keys, the reports and the protocol are not the bytes that arrived");
    }

private:
    void Check()
    {
        if (keys_.HeldUntil() != expected_.HeldUntil())
            Fail("the held bytes are due at another moment than their ESC's");
        if (keys_.HasQueued() != (expected_.Queued() != 0))
            Fail("the queue holds other keys than came");
        if (expected_.Queued() + expected_.Held() > KeyInput::QueueCapacity)
            Fail("the queue holds more than its bound");
        if (keys_.Exhausted() != (ended_ && expected_.Queued() == 0))
            Fail("the caller is gone with keys left, or stays after the last");
        if (keys_.WantsInput() != (!ended_ && expected_.Queued() == 0))
            Fail("the input is watched while keys are queued, or not while none are");
        if (!ended_ && expected_.Queued() == 0 && !keys_.HasRoom())
            Fail("an empty queue has no room");
        if (ended_ && keys_.HasRoom())
            Fail("an ended input is watched");
    }

    uint32_t keyDelay_;
    Clock::time_point now_{};
    ScriptedConnection connection_;
    KeyInput keys_;
    PlainReading expected_;
    uint32_t quietPolls_ = 0;
    bool ended_ = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Run run(data[0] % 4);
    const std::string_view script(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t at = 0; at < script.size();) {
        const auto step = static_cast<uint8_t>(script[at++]);
        const size_t number = step >> 3;
        switch (step & 7) {
        case 0: {
            const std::string_view bytes = script.substr(at, number + 1);
            run.Caller().Arrive(bytes);
            at += bytes.size();
            break;
        }
        case 1:
            if (at < script.size())
                run.Caller().Arrive(std::string((number + 1) * 256, script[at++]));
            break;
        case 2:
            run.Read();
            break;
        case 3:
            for (size_t poll = 0; poll <= number; ++poll)
                run.Poll();
            break;
        case 4:
            run.Pass(std::chrono::milliseconds(4 * number));
            break;
        case 5:
            run.Wait();
            break;
        case 6:
            run.TakeReports();
            break;
        case 7:
            run.Caller().End();
            break;
        }
    }
    run.Finish();
    return 0;
}
