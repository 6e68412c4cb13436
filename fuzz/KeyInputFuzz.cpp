// Fuzzes the key queue with the terminal's replies taken out of it by their
// parser. The first input byte is the key delay (its low 2 bits, 0 to 3
// polls) and whether replies are awaited from the start for a second, as
// the terminal's probe awaits its answers (bit 2); the rest is a script, a
// byte a step, its low 3 bits the step and the rest a number N:
//   0  the next N+1 bytes of the script arrive (0xFF among them stands for a
//      byte of the connection's own protocol, which is no key)
//   1  (N+1) x 256 copies of the next byte arrive, a flood
//   2  a read, as a wait that found input makes
//   3  N+1 polls
//   4  N x 10 ms pass, and a look at what waits
//   5  a wait as a session's: until the held bytes are due, then their release
//   6  replies are awaited from now for N x 50 ms; for N = 0 no more
//   7  the input ends
// After the script the input ends and the queue is emptied as a session
// does, by reads and polls, until the caller is gone.
//
// What must hold, against a plain reading of the input: at each ESC the
// reply that begins there is taken out (ESC [ row ; column R; ESC [? row ;
// column R, a page after the column or not; numbers of 1 to 5 digits; or
// ESC [? then digits and ';' then c, 64 bytes at most), every other byte is
// a key, in order, and a reply's beginning at the end of what has been read
// is held: due the escape time after its first byte came, or while replies
// are awaited the reply gap after its last byte (never past the moment they
// are awaited until, never sooner than the escape time), it goes on as keys
// at the first poll or wait from then on, or once the input ends; a read
// before that puts it in front of what it brings, which may have come in
// time. Against that: each key handed out is the next of that reading,
// on the first poll the key delay lets it through; the held bytes are due
// when that reading says; the replies are that reading's, each well-formed
// of its kind; a read never has more room than the queue has left; and at
// the end the keys handed out are the bytes that arrived less the protocol's
// and the replies', each byte once.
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
#include <variant>
#include <vector>

#include "runner/input/KeyInput.h"
#include "runner/probe/TerminalReplies.h"

namespace {

using namespace std::chrono_literals;
using colourpager::Clock;
using colourpager::Connection;
using colourpager::CursorReport;
using colourpager::DeviceAttributes;
using colourpager::KeyInput;
using colourpager::ReadOutcome;
using colourpager::ReadResult;
using colourpager::ReplyListener;
using colourpager::TerminalReplies;
using colourpager::TerminalReply;
using colourpager::WriteOutcome;

constexpr uint8_t Escape = 0x1b;
constexpr uint8_t ProtocolByte = 0xff;
// Enough for a flood to fill the queue many times over, few enough to stay fast.
constexpr size_t MostArriving = 16 * 1024;
// How long the terminal's probe awaits its answers.
constexpr auto ProbeWait = 1s;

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

// The questions' side: keeps every reply, and awaits replies until the
// moment the script sets, if any.
class ScriptedListener final : public ReplyListener {
public:
    void Take(const TerminalReply& reply) override { replies.push_back(reply); }
    std::optional<Clock::time_point> AwaitedUntil() const override { return awaitedUntil; }

    std::vector<TerminalReply> replies;
    std::optional<Clock::time_point> awaitedUntil;
};

enum class Match { None, Beginning, Whole };

struct Matched {
    Match match = Match::None;
    size_t length = 0; // of a whole reply
    TerminalReply reply{};
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether text starts with a cursor report, in either form: whole, only its
// beginning so far, or none.
Matched MatchCursorReport(std::string_view text)
{
    constexpr std::string_view Introducer = "\033[";
    if (!text.starts_with(Introducer))
        return {Introducer.starts_with(text) ? Match::Beginning : Match::None};
    size_t at = Introducer.size();
    const bool extended = at < text.size() && text[at] == '?';
    if (extended)
        ++at;
    const size_t mostNumbers = extended ? 3 : 2;
    std::vector<int> numbers;
    size_t digits = 0; // of the number being read
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsDigit(c)) {
            if (digits == TerminalReplies::MaxDigits)
                return {};
            if (digits++ == 0)
                numbers.push_back(0);
            numbers.back() = numbers.back() * 10 + (c - '0');
            continue;
        }
        if (digits == 0)
            return {};
        if (c == ';' && numbers.size() < mostNumbers) {
            digits = 0;
            continue;
        }
        if (c == 'R' && numbers.size() >= 2)
            return {Match::Whole, at + 1, CursorReport{.row = numbers[0], .column = numbers[1], .extended = extended}};
        return {};
    }
    return {Match::Beginning};
}

// Whether text starts with the device attributes, as long as any reply may be.
Matched MatchDeviceAttributes(std::string_view text)
{
    constexpr std::string_view Introducer = "\033[?";
    if (!text.starts_with(Introducer))
        return {Introducer.starts_with(text) ? Match::Beginning : Match::None};
    for (size_t at = Introducer.size(); at < text.size(); ++at) {
        if (at == TerminalReplies::MostHeld)
            return {};
        const char c = text[at];
        if (c == 'c' && at > Introducer.size())
            return {Match::Whole, at + 1, DeviceAttributes{.parameters = std::string(text.substr(2, at - 2))}};
        if (!IsDigit(c) && c != ';')
            return {};
    }
    return {text.size() < TerminalReplies::MostHeld ? Match::Beginning : Match::None};
}

Matched MatchReply(std::string_view text)
{
    const Matched report = MatchCursorReport(text);
    const Matched attributes = MatchDeviceAttributes(text);
    if (report.match == Match::Whole)
        return report;
    if (attributes.match == Match::Whole)
        return attributes;
    if (report.match == Match::Beginning || attributes.match == Match::Beginning)
        return {Match::Beginning};
    return {};
}

// A reply as only a terminal sends it: numbers of at most five digits; the
// attributes a '?' and then digits and ';', as short as a reply is.
bool WellFormed(const TerminalReply& reply)
{
    constexpr int MostNumber = 99999;
    if (const auto* report = std::get_if<CursorReport>(&reply))
        return report->row >= 0 && report->row <= MostNumber && report->column >= 0 && report->column <= MostNumber;
    const std::string& parameters = std::get<DeviceAttributes>(reply).parameters;
    return parameters.size() >= 2 && parameters[0] == '?' && parameters.size() + 3 <= TerminalReplies::MostHeld &&
           std::all_of(parameters.begin() + 1, parameters.end(), [](char c) { return IsDigit(c) || c == ';'; });
}

// The input as the queue is to hand it on: keys due and replies taken out,
// and a reply's beginning held at the end of what has been read.
class PlainReading {
public:
    explicit PlainReading(const ScriptedListener& listener) : listener_(listener) {}

    void Read(std::string_view bytes, Clock::time_point now)
    {
        // Where the held bytes, and so the text, start in all that was read.
        const size_t start = read_.size() - held_.size();
        read_ += bytes;
        const std::string text = held_ + std::string(bytes);
        const bool wasHeld = !held_.empty();
        held_.clear();
        for (size_t at = 0; at < text.size();) {
            if (static_cast<uint8_t>(text[at]) != Escape) {
                keys_.push_back(static_cast<uint8_t>(text[at++]));
                continue;
            }
            const Matched matched = MatchReply(std::string_view(text).substr(at));
            switch (matched.match) {
            case Match::Whole:
                replies_.push_back({.at = start + at, .length = matched.length, .reply = matched.reply});
                at += matched.length;
                break;
            case Match::None:
                keys_.push_back(Escape);
                ++at;
                break;
            case Match::Beginning:
                // The same ESC as before, with more of its reply come: it
                // has waited since it first came.
                if (!(wasHeld && at == 0))
                    firstHeldAt_ = now;
                lastHeldAt_ = now;
                held_ = text.substr(at);
                return;
            }
        }
    }

    // The held bytes as keys: their time is over, or the input ended.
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
        const Clock::time_point escapeEnds = firstHeldAt_ + TerminalReplies::EscapeTime;
        if (!listener_.awaitedUntil)
            return escapeEnds;
        const Clock::time_point gapEnds = lastHeldAt_ + TerminalReplies::ReplyGap;
        return std::max(escapeEnds, std::min(gapEnds, *listener_.awaitedUntil));
    }

    std::optional<uint8_t> NextKey() const
    {
        if (keys_.empty())
            return std::nullopt;
        return keys_.front();
    }
    void KeyHandedOut() { keys_.pop_front(); }

    size_t Queued() const { return keys_.size(); }
    size_t Held() const { return held_.size(); }

    // A reply taken out: where its bytes are in all that was read.
    struct Reply {
        size_t at = 0;
        size_t length = 0;
        TerminalReply reply;
    };
    const std::vector<Reply>& Replies() const { return replies_; }

    // All that was read, and so what the keys are once the replies' bytes
    // are out of it.
    std::string KeysOfAllRead() const
    {
        std::string keys;
        size_t at = 0;
        for (const Reply& reply : replies_) {
            keys.append(read_, at, reply.at - at);
            at = reply.at + reply.length;
        }
        keys.append(read_, at);
        return keys;
    }

private:
    const ScriptedListener& listener_;
    std::deque<uint8_t> keys_;
    std::string held_;
    Clock::time_point firstHeldAt_{};
    Clock::time_point lastHeldAt_{};
    std::vector<Reply> replies_;
    std::string read_; // every byte read but the protocol's
};

class Run {
public:
    Run(uint32_t keyDelay, bool awaitedFromTheStart)
        : keyDelay_(keyDelay),
          replies_(listener_),
          keys_(connection_, keyDelay, &replies_, [this] { return now_; }),
          expected_(listener_)
    {
        if (awaitedFromTheStart)
            listener_.awaitedUntil = now_ + ProbeWait;
    }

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
            handedOut_ += static_cast<char>(*key);
            quietPolls_ = 0;
        } else {
            ++quietPolls_;
        }
        if (keys_.HeldUntil() && now_ >= *keys_.HeldUntil())
            Fail("a poll leaves bytes held past their time");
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
        if (keys_.HeldUntil())
            Fail("a wait until the held bytes are due ends with them held");
        Check();
    }

    void AwaitReplies(std::optional<Clock::duration> time)
    {
        listener_.awaitedUntil = time ? std::optional{now_ + *time} : std::nullopt;
        Check();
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
            Pass(TerminalReplies::ReplyGap);
            Poll();
        }
        if (!keys_.Exhausted())
            Fail("an ended input never runs dry");
        if (expected_.Queued() != 0 || expected_.Held() != 0 || connection_.BytesWaiting() != 0)
            Fail("bytes left over after the end");
        size_t replyBytes = 0;
        for (const PlainReading::Reply& reply : expected_.Replies())
            replyBytes += reply.length;
        if (handedOut_ != expected_.KeysOfAllRead() ||
            handedOut_.size() + replyBytes + connection_.ProtocolBytes() != connection_.Arrived())
            Fail("the keys, the replies and the protocol are not the bytes that arrived");
    }

private:
    void Check()
    {
        if (keys_.HeldUntil() != expected_.HeldUntil())
            Fail("the held bytes are due at another moment than their first and last bytes say");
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
        const std::vector<PlainReading::Reply>& replies = expected_.Replies();
        if (listener_.replies.size() != replies.size())
            Fail("replies taken out that are none, or replies left among the keys");
        for (; repliesChecked_ < replies.size(); ++repliesChecked_) {
            const TerminalReply& reply = listener_.replies[repliesChecked_];
            if (!WellFormed(reply))
                Fail("a reply is not well-formed");
            if (reply != replies[repliesChecked_].reply)
                Fail("a reply says other than its bytes");
        }
    }

    uint32_t keyDelay_;
    Clock::time_point now_{};
    ScriptedConnection connection_;
    ScriptedListener listener_;
    TerminalReplies replies_;
    KeyInput keys_;
    PlainReading expected_;
    uint32_t quietPolls_ = 0;
    bool ended_ = false;
    std::string handedOut_;
    size_t repliesChecked_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Run run(data[0] % 4, (data[0] & 4) != 0);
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
            run.Pass(10ms * number);
            break;
        case 5:
            run.Wait();
            break;
        case 6:
            run.AwaitReplies(number == 0 ? std::nullopt : std::optional<Clock::duration>{50ms * number});
            break;
        case 7:
            run.Caller().End();
            break;
        }
    }
    run.Finish();
    return 0;
}
