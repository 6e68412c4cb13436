/*
 * Walks one ranked list of sources and takes the first that knows the value asked for. Rows and
 * columns are searched separately, so the two can come from different sources. The public
 * functions share SizeFrom and keep no state: each call judges afresh from the ScreenKnown it is
 * given.
 */
#include "runner/session/ScreenLength.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace colourpager {

namespace {

// The sources of the screen's size, strongest first.
enum class Source { CommandLine, Window, Answer, WindowSetByBbs, DropFile };

// Must keep the enum's order: the loops follow this array, but ChooseScreenLength compares
// enumerators.
constexpr std::array Ranked{Source::CommandLine, Source::Window, Source::Answer, Source::WindowSetByBbs,
                            Source::DropFile};

// Where a choice came from, as the verbose line and --check name it.
constexpr std::string_view NameOf(Source source)
{
    switch (source) {
    case Source::CommandLine:
        return "the command line";
    case Source::Window:
    case Source::WindowSetByBbs:
        return "the window size";
    case Source::Answer:
        return "the terminal's answer";
    case Source::DropFile:
        return "the drop file";
    }
    return "";
}

// What the source tells of the screen.
ScreenSize SizeFrom(Source source, const ScreenKnown& known)
{
    switch (source) {
    case Source::CommandLine:
        return {.rows = known.commandLine, .columns = std::nullopt};
    case Source::Window:
        // The flag fills just one of the window's two ranks: a BBS window of 25 rows is empty
        // here, so an answer of 50 wins.
        return known.windowSetByBbs ? ScreenSize{} : known.window;
    case Source::Answer:
        return known.answered;
    case Source::WindowSetByBbs:
        return known.windowSetByBbs ? known.window : ScreenSize{};
    case Source::DropFile:
        return {.rows = known.dropFile, .columns = std::nullopt};
    }
    return {};
}

} // namespace

ScreenLengthChoice ChooseScreenLength(const ScreenKnown& known)
{
    int lines = DefaultScreenLength;
    std::string from = "the default";
    bool belowTheAnswer = true; // the source chosen ranks below the terminal's answer
    for (const Source source : Ranked) {
        // A known 0 also ends the search; only an absent value passes on.
        if (const std::optional<int> rows = SizeFrom(source, known).rows) {
            lines = *rows;
            from = NameOf(source);
            belowTheAnswer = source > Source::Answer;
            break;
        }
    }
    if (belowTheAnswer && known.asked)
        from += ", no answer";
    // Clamping comes before the narrowing cast: 40000 becomes 32767, and -5 becomes 0.
    return {static_cast<int16_t>(std::clamp(lines, 0, static_cast<int>(INT16_MAX))), from};
}

bool RowsWorthAsking(const ScreenKnown& known)
{
    for (const Source source : Ranked) {
        // Stops before the weaker sources, so a BBS-set window or drop file never prevents asking.
        if (source == Source::Answer)
            return true;
        if (SizeFrom(source, known).rows)
            return false;
    }
    return true;
}

std::optional<int> ChooseColumns(const ScreenKnown& known)
{
    for (const Source source : Ranked)
        if (const std::optional<int> columns = SizeFrom(source, known).columns)
            return columns;
    return std::nullopt;
}

} // namespace colourpager
