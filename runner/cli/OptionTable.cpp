#include "runner/cli/OptionTable.h"

#include <array>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

namespace colourpager {

namespace {

// The type of the field a member pointer names.
template <auto Field>
using FieldOf = std::remove_cvref_t<decltype(std::declval<Options&>().*Field)>;

template <typename Type>
struct Unwrapped {
    using type = Type;
};

template <typename Type>
struct Unwrapped<std::optional<Type>> {
    using type = Type;
};

// What the field holds: its type, or an optional one's value type.
template <auto Field>
using ValueOf = typename Unwrapped<FieldOf<Field>>::type;

template <auto Field>
bool IsGiven(const Options& options)
{
    static const Options defaults;
    return options.*Field != defaults.*Field;
}

template <auto Field, auto Value>
void StoreValue(Options& options, const Argument&)
{
    options.*Field = Value;
}

template <auto Field>
void StoreText(Options& options, const Argument& argument)
{
    options.*Field = std::string{argument.text};
}

template <auto Field>
void StoreNumber(Options& options, const Argument& argument)
{
    options.*Field = static_cast<ValueOf<Field>>(argument.number);
}

template <auto Field>
void StoreChoice(Options& options, const Argument& argument)
{
    options.*Field = static_cast<ValueOf<Field>>(argument.choice);
}

void StoreFileCharset(Options& options, const Argument& argument)
{
    if (argument.choice == OtherCharset)
        options.fileCharsetName = std::string{argument.text};
    else
        options.fileCharset = static_cast<CharsetChoice>(argument.choice);
}

bool FileCharsetGiven(const Options& options)
{
    return options.fileCharset != CharsetChoice::Auto || !options.fileCharsetName.empty();
}

template <auto Field>
void StoreTarget(Options& options, const Argument& argument)
{
    options.*Field = argument.target;
}

// The rows, each naming its field. A field holds its default until its
// option is given, which is how DoorMode tells a door option was.

// A flag: Value goes into the field when it is given.
template <auto Field, auto Value = true>
constexpr OptionRow Flag(std::string_view names)
{
    return {.names = names, .store = &StoreValue<Field, Value>, .given = &IsGiven<Field>};
}

template <auto Field>
constexpr OptionRow Text(std::string_view names, ArgumentKind kind = ArgumentKind::Text)
{
    return {.names = names, .kind = kind, .store = &StoreText<Field>, .given = &IsGiven<Field>};
}

// A number's range must fit its field: a row that does not is no constant,
// and the table does not compile.
template <auto Field>
constexpr OptionRow Number(std::string_view names, NumberRange range)
{
    using Value = ValueOf<Field>;
    if (std::cmp_less(range.lowest, std::numeric_limits<Value>::min()) ||
        std::cmp_greater(range.highest, std::numeric_limits<Value>::max()))
        throw "the range does not fit the field";
    return {.names = names,
            .kind = ArgumentKind::WholeNumber,
            .range = range,
            .store = &StoreNumber<Field>,
            .given = &IsGiven<Field>};
}

template <auto Field>
constexpr OptionRow Choice(std::string_view names, std::span<const std::string_view> choices)
{
    return {.names = names,
            .kind = ArgumentKind::Choice,
            .choices = choices,
            .store = &StoreChoice<Field>,
            .given = &IsGiven<Field>};
}

template <auto Field>
constexpr OptionRow HostAndPort(std::string_view names)
{
    return {.names = names, .kind = ArgumentKind::HostAndPort, .store = &StoreTarget<Field>, .given = &IsGiven<Field>};
}

// The row, as an option that runs colourpager as a BBS door.
constexpr OptionRow Door(OptionRow row)
{
    row.door = true;
    return row;
}

// The row, as an option refused without a door option, for the reason given.
constexpr OptionRow OnlyInADoor(OptionRow row, std::string_view why)
{
    row.withoutADoor = why;
    return row;
}

constexpr NumberRange Unsigned32Bits{0, std::numeric_limits<uint32_t>::max()};

// In the order of --help.
constexpr std::array Rows = {
    Number<&Options::stdinLimitMegabytes>("--stdin-limit", {1, 4096}),
    Text<&Options::configPath>("-c,--config"),
    Number<&Options::screenLength>("--screen-length", {0, std::numeric_limits<int16_t>::max()}),
    Flag<&Options::ansi, AnsiChoice::NoAnsi>("--no-ansi"),
    Flag<&Options::ansi, AnsiChoice::Ansi>("--ansi"),
    Choice<&Options::charset>("--charset", CharsetChoiceNames),
    OptionRow{.names = "--file-charset",
              .kind = ArgumentKind::FileCharset,
              .choices = CharsetChoiceNames,
              .store = &StoreFileCharset,
              .given = &FileCharsetGiven},
    Flag<&Options::recolour>("--recolour"),
    Flag<&Options::noFinalPause>("--no-final-pause"),
    Number<&Options::pollMicroseconds>("--poll-us", {0, 1'000'000}),
    Number<&Options::pace>("--pace", Unsigned32Bits),
    Number<&Options::seed>("--seed", Unsigned32Bits),
    Number<&Options::keyDelayPolls>("--key-delay-polls", Unsigned32Bits),
    Door(Text<&Options::dropFile>("--dropfile")),
    Door(Number<&Options::socketDescriptor>("--socket", {0, 65535})),
    Door(HostAndPort<&Options::connect>("--connect")),
    OnlyInADoor(Choice<&Options::socketData>("--socket-data", SocketDataNames),
                "a local run has no socket to the caller"),
    Door(Flag<&Options::telnet>("--telnet")),
    OnlyInADoor(Flag<&Options::keepFF>("--keep-ff"), "a local run sends 0xFF as it is"),
    Number<&Options::idleTimeoutSeconds>("--idle-timeout", Unsigned32Bits),
    Number<&Options::timeLeftSeconds>("--time-left", Unsigned32Bits),
    Flag<&Options::verbose>("--verbose"),
    Text<&Options::logPath>("--log", ArgumentKind::NonEmptyPath),
    Flag<&Options::systemLog>("--syslog"),
    Text<&Options::tracePath>("--trace", ArgumentKind::NonEmptyPath),
    Text<&Options::optionsFile>("--options", ArgumentKind::NonEmptyPath),
    Flag<&Options::check>("--check"),
};

// The first that holds is the one told.
constexpr std::array<OptionConflict, 6> Conflicts = {{
    {"--ansi", "--no-ansi", "one says the caller takes the colours, the other that they do not"},
    {"--socket", "--telnet", "one says the BBS has negotiated the connection, the other that colourpager must"},
    {"--connect", "--telnet", "each names the caller's connection"},
    {"--connect", "--socket", "each names the caller's connection"},
    // --telnet's connection is telnet that colourpager negotiates itself.
    {"--socket-data", "--telnet", "--telnet always speaks telnet"},
    {"--log", "--syslog", "each names where the session's line goes"},
}};

} // namespace

std::span<const OptionRow> OptionRows()
{
    return Rows;
}

std::span<const OptionConflict> OptionConflicts()
{
    return Conflicts;
}

} // namespace colourpager
