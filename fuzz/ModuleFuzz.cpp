// Fuzzes the whole module through the recording host: the file, the caller's
// screen length, the speed text and a script of keys that answer the prompts
// at chosen polls, so both prompts animate before they are answered.
//
// The input, front to back:
//   2 bytes   ScreenLength, little-endian (any 16-bit value, negative too)
//   1 byte    the speed text's length, 0 to 6; 7 means no SPEED argument
//   n bytes   the speed text
//   1 byte    how many scripted keys, 0 to MostScriptedKeys
//   3 bytes   per key: which key ("y", "n" or Enter) and the polls after the
//             previous key at which it comes, little-endian, modulo 4096
//   the rest  the file's bytes
// After the last scripted key every poll answers Enter, so each remaining
// prompt ends at its first poll and every run ends.
//
// What must hold: every byte of the file but the line feeds and zero bytes is
// shown once and in order (all of it unless an "n" stopped a More prompt); no
// display line is longer than 80 characters; every character that takes a
// colour is sent in its class's colour, and every colour text is one of the
// sixteen of the colour table; every text the module prints is one it has
// (a colour, a frame, a cursor position, the erase, the bottom-row blank, a
// line feed); nothing but the file's closing comes after the last poll, which
// answered the prompt that ended the run; the file is closed and never read
// past its end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/prompts/data/MoreFrames.h"
#include "module/prompts/data/PressEnterFrames.h"
#include "module/term/Terminal.h"
#include "tests/support/DefaultColours.h"
#include "tests/support/RecordingHost.h"

namespace {

constexpr size_t MostSpeedLength = 6;
constexpr uint8_t NoSpeedArgument = 7;
constexpr size_t MostScriptedKeys = 8;
// Enough for a More prompt at speed 1 to go through all its frames, few
// enough that a run with a frame at every poll stays quick.
constexpr uint16_t MostPollsBetweenKeys = 4095;
constexpr size_t DisplayLineLimit = 80;
constexpr const char* FileName = "bulletin.txt";

// Reads the input front to back; past its end every read gives zero.
struct InputReader {
    const uint8_t* data;
    size_t size;

    uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
    uint16_t Word()
    {
        const uint16_t low = Byte();
        return static_cast<uint16_t>(low | Byte() << 8);
    }
    std::string Rest()
    {
        std::string rest(reinterpret_cast<const char*>(data), size);
        size = 0;
        return rest;
    }
};

// What a text the module prints is, by the line the recording host logs for it.
enum class Printed { Unknown, LineFeed, Erase, BottomRowBlank, Frame, Colour, CursorPosition };

std::string PrintLine(std::string_view text)
{
    return "HostPrint(\"" + recording::Escape(text) + "\")";
}

// Every text the module has, but the cursor positions, which it formats.
std::map<std::string, std::pair<Printed, int>> KnownPrints()
{
    std::map<std::string, std::pair<Printed, int>> known;
    known[PrintLine("\n")] = {Printed::LineFeed, 0};
    known[PrintLine("\033[2J")] = {Printed::Erase, 0};
    known[PrintLine(std::string(17, ' '))] = {Printed::BottomRowBlank, 0};
    for (const char* frame : MoreFrames)
        known[PrintLine(frame)] = {Printed::Frame, 0};
    for (const auto& style : PromptStyleTable)
        for (const char* frame : style.frames)
            known[PrintLine(frame)] = {Printed::Frame, 0};
    for (int index = 0; index < ColourCount; ++index)
        known[PrintLine(AnsiColourTable[index])] = {Printed::Colour, index};
    return known;
}

// Whether the logged line prints a cursor position "\e[row;columnH" as GotoXY sends it.
bool IsCursorPosition(std::string_view line)
{
    constexpr std::string_view Start = "HostPrint(\"\\e[", End = "H\")";
    if (!line.starts_with(Start) || !line.ends_with(End))
        return false;
    const std::string_view numbers = line.substr(Start.size(), line.size() - Start.size() - End.size());
    const size_t separator = numbers.find(';');
    return separator != std::string_view::npos && separator > 0 && separator + 1 < numbers.size() &&
           numbers.find_first_not_of("-0123456789;") == std::string_view::npos &&
           numbers.find(';', separator + 1) == std::string_view::npos;
}

// Whether the logged line prints a select-graphic-rendition text.
bool IsColourText(std::string_view line)
{
    return line.starts_with("HostPrint(\"\\e[") && line.ends_with("m\")") &&
           line.find("\\e", 12) == std::string_view::npos;
}

[[noreturn]] void Fail(const char* property)
{
    std::fprintf(stderr, "module_fuzz: %s\n", property);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto known = KnownPrints();
    InputReader input{data, size};

    const auto screenLength = static_cast<int16_t>(input.Word());
    const uint8_t speedLength = input.Byte() % (NoSpeedArgument + 1);
    std::string speed;
    for (size_t i = 0; i < speedLength && i < MostSpeedLength; ++i)
        speed += static_cast<char>(input.Byte());
    std::vector<recording::ScriptedKey> keys(input.Byte() % (MostScriptedKeys + 1));
    bool scriptStops = false;
    for (auto& key : keys) {
        static constexpr int16_t Answers[] = {'y', 'n', 13};
        key.key = Answers[input.Byte() % 3];
        key.poll = input.Word() % (MostPollsBetweenKeys + 1);
        scriptStops = scriptStops || key.key == 'n';
    }

    auto& host = recording::Install();
    host.screenLength = screenLength;
    host.files[FileName] = input.Rest();
    host.keys = keys;
    host.keyLimit = 1;
    if (speedLength == NoSpeedArgument)
        recording::RunModule({"", FileName});
    else
        recording::RunModule({"", FileName, speed});

    std::string expected;
    for (char byte : host.files[FileName])
        if (byte != '\n' && byte != '\0')
            expected += byte;

    std::string shown;
    size_t lineLength = 0;
    int colourInForce = -1; // unknown until a colour text has been sent since the last frame
    for (const auto& call : host.calls) {
        const std::string_view line = call.line;
        if (line.starts_with("HostPutChar(")) {
            const auto character = static_cast<uint8_t>(std::stoi(call.line.substr(12)));
            shown += static_cast<char>(character);
            if (++lineLength > DisplayLineLimit)
                Fail("a display line is longer than 80 characters");
            if (character != ' ' && character != '\r' && colourInForce != testcolours::DefaultClassColour(character))
                Fail("a character is not in its class's colour");
        } else if (line.starts_with("HostPrint(")) {
            const auto found = known.find(call.line);
            const Printed kind = found != known.end()     ? found->second.first
                                 : IsCursorPosition(line) ? Printed::CursorPosition
                                                          : Printed::Unknown;
            switch (kind) {
            case Printed::LineFeed:
                lineLength = 0;
                break;
            case Printed::Colour:
                colourInForce = found->second.second;
                break;
            case Printed::Frame:
                // A frame draws in colours of its own.
                colourInForce = -1;
                break;
            case Printed::Erase:
            case Printed::BottomRowBlank:
            case Printed::CursorPosition:
                break;
            case Printed::Unknown:
                Fail(IsColourText(line) ? "a colour text outside the colour table" : "a text the module does not have");
            }
        }
    }
    if (shown != expected && !(scriptStops && expected.starts_with(shown)))
        Fail("the file's characters are not all shown once and in order");
    if (host.openFiles != 0 || host.readsPastEnd != 0)
        Fail("the file is left open or read past its end");

    // After the last poll, which ended the prompt that ends the run, only the
    // file's closing.
    std::vector<std::string_view> afterLastPoll;
    for (const auto& call : host.calls)
        if (call.pollsBefore == host.polls)
            afterLastPoll.push_back(call.line);
    if (host.polls == 0 || afterLastPoll.size() != 1 || !afterLastPoll[0].starts_with("HostCloseFile("))
        Fail("something is sent after the prompt that ended the run returned");
    return 0;
}
