// Every option of a run as data: its names, what its argument is (and the
// range of a number, the names of a choice), whether it makes the run a
// door, and where it goes in Options; and the options that cannot go
// together. The parser, the conflicts check, DoorMode and NamesADoorOption
// are all driven from here; --help (written by hand, in Options.cpp) is held
// to it by a test. -h, --help and --version end the run before any option is
// read, and are the parser's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "runner/cli/Options.h"
#include "runner/text/WholeNumber.h"

namespace colourpager {

enum class ArgumentKind {
    None,         // a flag: given or not, and no value
    Text,         // taken as it stands: a path whose open says what is wrong with it
    NonEmptyPath, // a path that must not be empty
    WholeNumber,  // decimal digits only, within the row's range
    Choice,       // one of the row's names, in any case
    FileCharset,  // one of the row's names, or another charset the C library's iconv knows
    HostAndPort,  // HOST:PORT, HOST an IPv6 address in brackets or anything without a colon
};

// An option's argument as read, for the row to put into the options.
struct Argument {
    std::string_view text;  // Text, NonEmptyPath
    int64_t number = 0;     // WholeNumber
    size_t choice = 0;      // Choice: the index of the name, which is the enum's value;
                            // FileCharset: OtherCharset for a name of iconv's
    ConnectTarget target{}; // HostAndPort
};

// A FileCharset argument that names none of the row's choices.
inline constexpr size_t OtherCharset = SIZE_MAX;

struct OptionRow {
    std::string_view names; // as CLI11 takes them, the long name last: "-c,--config"
    ArgumentKind kind = ArgumentKind::None;
    NumberRange range{};                         // WholeNumber
    std::span<const std::string_view> choices{}; // Choice, in the order of the enum's values
    void (*store)(Options&, const Argument&) = nullptr;
    bool (*given)(const Options&) = nullptr; // whether the row's field holds other than its default
    bool door = false;                       // given, the run is a BBS door
    std::string_view withoutADoor{};         // not empty: refused without a door option, for this reason

    // The long name: "--config".
    constexpr std::string_view LongName() const { return names.substr(names.rfind(',') + 1); }
};

// Two options that cannot go together, as a usage error says it: "OPTION and
// OTHER together: WHY".
struct OptionConflict {
    std::string_view option;
    std::string_view other;
    std::string_view why;
};

std::span<const OptionRow> OptionRows();
std::span<const OptionConflict> OptionConflicts();

} // namespace colourpager
