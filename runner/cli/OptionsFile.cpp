/*
 * Turns an options file's text into numbered name and value pairs, without checking that an option
 * exists. The read is limited in size and can fail as a whole; the split has no failure of its
 * own. Who owns the file travels with the lines as showText.
 */
#include "runner/cli/OptionsFile.h"

#include "runner/paths/TrustedFile.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextLines.h"

namespace colourpager {

namespace {

constexpr std::string_view Blanks = " \t\r\f\v";

std::string_view Trimmed(std::string_view text)
{
    const size_t start = text.find_first_not_of(Blanks);
    if (start == std::string_view::npos)
        return {};
    // The search from the end cannot miss, since start already found a character to keep.
    return text.substr(start, text.find_last_not_of(Blanks) + 1 - start);
}

} // namespace

OptionsFileLines SplitOptionsFile(std::string_view text, bool showText)
{
    OptionsFileLines split{.showText = showText};
    // Written by an editor that marks a file as UTF-8 at its start.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    int number = 0;
    for (const std::string_view raw : LinesOf(text)) {
        ++number;
        const std::string_view line = Trimmed(raw);
        // Only a mark at the start makes a comment: a "#" after a value belongs to the value.
        if (line.empty() || line.starts_with('#') || line.starts_with(';'))
            continue;
        const size_t nameEnd = line.find_first_of("= \t");
        const std::string_view name = line.substr(0, nameEnd);
        // A name with a single dash keeps it, so "-x" does not become "---x".
        OptionsFileLine option{.number = number,
                               .name = name.starts_with('-') ? std::string{name} : "--" + std::string{name}};
        if (nameEnd != std::string_view::npos) {
            // "name = a b" leaves "= a b" here and yields "a b"; "name=" yields an empty value,
            // not a missing one.
            std::string_view rest = Trimmed(line.substr(nameEnd));
            if (rest.starts_with('='))
                option.value = std::string{Trimmed(rest.substr(1))};
            else if (!rest.empty())
                option.value = std::string{rest};
        }
        split.lines.push_back(std::move(option));
    }
    return split;
}

Result<OptionsFileLines> ReadOptionsFile(const std::string& path)
{
    Result<TrustedText> read = ReadTrustedFile(path, OptionsFileSizeLimit);
    if (!read)
        return Problem{"--options " + read.Failure().line};
    return SplitOptionsFile(read->text, read->ownedByRunUser);
}

std::string OptionsFileProblem(std::string_view path, int line, std::string_view what)
{
    return Quoted(path) + ":" + std::to_string(line) + ": " + std::string{what};
}

} // namespace colourpager
