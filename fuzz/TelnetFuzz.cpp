// Fuzzes the telnet input filter. The first input byte chooses the mode
// (bit 0: a telnet service, which offers first; else a socket door's data
// mode); the rest is what the client sends.
//
// What must hold: filtering never crashes; in data mode nothing is ever owed
// to the client; feeding the bytes in one go and byte by byte gives the same
// keys, the same window size and the same answers; and a subnegotiation
// longer than libtelnet buffers, sent first, changes none of them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runner/telnet/TelnetFilter.h"

namespace {

using colourpager::TelnetFilter;
using colourpager::WindowSize;

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "telnet_fuzz: %s\n", property);
    std::abort();
}

struct Outcome {
    std::string keys;
    std::string outgoing;
    std::optional<WindowSize> windowSize;
};

Outcome Filter(TelnetFilter::Mode mode, std::string_view raw, bool byteByByte)
{
    TelnetFilter filter(mode);
    Outcome outcome;
    filter.Offer();
    outcome.outgoing = filter.TakeOutgoing();
    if (byteByByte) {
        for (size_t i = 0; i < raw.size(); ++i)
            filter.Receive(raw.substr(i, 1), outcome.keys);
    } else {
        filter.Receive(raw, outcome.keys);
    }
    outcome.outgoing += filter.TakeOutgoing();
    outcome.windowSize = filter.TakeWindowSize();
    if (outcome.windowSize && outcome.windowSize->rows == 0)
        Fail("a window size of 0 rows is given");
    return outcome;
}

bool SameSize(const std::optional<WindowSize>& a, const std::optional<WindowSize>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->columns == b->columns && a->rows == b->rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const auto mode = data[0] & 1 ? TelnetFilter::Mode::Service : TelnetFilter::Mode::Data;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

    const Outcome inOneGo = Filter(mode, raw, false);
    const Outcome byteByByte = Filter(mode, raw, true);
    if (mode == TelnetFilter::Mode::Data && (!inOneGo.outgoing.empty() || !byteByByte.outgoing.empty()))
        Fail("data mode owes the client something");
    if (inOneGo.keys != byteByByte.keys)
        Fail("byte by byte gives other keys than one go");
    if (!SameSize(inOneGo.windowSize, byteByByte.windowSize))
        Fail("byte by byte gives another window size than one go");
    if (inOneGo.outgoing != byteByByte.outgoing)
        Fail("byte by byte gives other answers than one go");

    // IAC SB TERMINAL-TYPE, keys that would end a session, IAC SE.
    static const std::string LongSubnegotiation = std::string{'\xff', '\xfa', '\x18'} + std::string(20000, 'n') +
                                                  std::string{'\xff', '\xf0'};
    const Outcome afterLong = Filter(mode, LongSubnegotiation + std::string(raw), false);
    if (afterLong.keys != inOneGo.keys || !SameSize(afterLong.windowSize, inOneGo.windowSize) ||
        afterLong.outgoing != inOneGo.outgoing)
        Fail("a long subnegotiation first changes what the rest gives");
    return 0;
}
