/*
 * Feeds bytes to a libvterm terminal and reads back what a DOS screen would show, as code page 437
 * glyphs and PC colours. Input passes through up to three stages: module output is adjusted to DOS
 * cursor behaviour, then converted from code page 437 to UTF-8, then written to the terminal.
 * Reading goes the other way through At(), on which the row and text helpers are built. Rows and
 * columns count from 1 here and from 0 in libvterm.
 */
#include "tests/support/Screen.h"

#include <utility>

extern "C" {
#include <vterm.h>
}

#include "runner/text/Cp437.h"

namespace screen {

namespace {

// The ANSI colour order back onto the PC order (the mapping is its own inverse).
constexpr int PcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC's light grey is what a reset shows.
constexpr int DefaultForeground = 7;

// The text as a DOS screen shows it, in UTF-8.
std::string Cp437ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char byte : bytes)
        colourpager::AppendUtf8(out, colourpager::Cp437ToUnicode(static_cast<uint8_t>(byte)));
    return out;
}

} // namespace

Screen::Screen(int rows, int columns)
    : rows_(rows),
      columns_(columns),
      terminal_(vterm_new(rows, columns)),
      screen_(nullptr)
{
    vterm_set_utf8(terminal_, 1);
    // The terminal's answers, such as cursor position reports, collect in replies_ until
    // TakeReplies() empties it. The terminal keeps the address of replies_, so the object must not
    // move while it lives.
    vterm_output_set_callback(
        terminal_,
        [](const char* bytes, size_t length, void* replies) {
            static_cast<std::string*>(replies)->append(bytes, length);
        },
        &replies_);
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_reset(screen_, 1);
}

Screen::~Screen()
{
    // Also frees the screen layer, which belongs to the terminal and must not be freed separately.
    vterm_free(terminal_);
}

void Screen::FeedUtf8(std::string_view bytes)
{
    vterm_input_write(terminal_, bytes.data(), bytes.size());
}

std::string Screen::TakeReplies()
{
    return std::exchange(replies_, {});
}

void Screen::FeedCp437(std::string_view bytes)
{
    FeedUtf8(Cp437ToUtf8(bytes));
}

void Screen::FeedModuleOutput(std::string_view bytes)
{
    constexpr std::string_view EraseDisplay = "\033[2J";
    std::string translated;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A line feed alone would keep the column in the terminal, so a carriage return is added
        // to start the next line at column 1.
        if (bytes[i] == '\n') {
            translated += "\r\n";
        } else if (bytes.substr(i, EraseDisplay.size()) == EraseDisplay) {
            translated += EraseDisplay;
            translated += "\033[H";
            i += EraseDisplay.size() - 1;
        } else {
            translated += bytes[i];
        }
    }
    FeedCp437(translated);
}

Cell Screen::At(int row, int column) const
{
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);

    // A cell that nothing was written to holds 0 and counts as a blank.
    const char32_t codePoint = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    const auto glyph = colourpager::UnicodeToCp437(codePoint);

    int colour = DefaultForeground;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg)) {
        const int index = cell.fg.indexed.idx;
        // ANSI and PC colours swap red with blue and yellow with cyan: index 1 becomes 4, and the
        // bright index 9 becomes 12. A foreground without an index keeps the default 7.
        colour = index < 8 ? PcColourOfAnsi[index] : 8 + PcColourOfAnsi[index % 8];
    }
    // Bold stands for the bright half of the palette, so bold index 3 gives 6 and then 14. A
    // colour that is already bright stays as it is.
    if (cell.attrs.bold && colour < 8)
        colour += 8;

    const bool blackBackground = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ||
                                 (VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0);
    // A character outside code page 437 shows as a question mark.
    return Cell{glyph.value_or('?'), colour, blackBackground};
}

std::string Screen::RowText(int row) const
{
    std::string text;
    for (int column = 1; column <= columns_; ++column)
        text += static_cast<char>(At(row, column).glyph);
    // Trailing blanks are dropped, so a blank row gives an empty text. RowColours() keeps the full
    // width instead.
    const size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? std::string{} : text.substr(0, end + 1);
}

std::string Screen::RowColours(int row) const
{
    static const char* const hex = "0123456789abcdef";
    std::string colours;
    for (int column = 1; column <= columns_; ++column)
        colours += hex[At(row, column).colour];
    return colours;
}

std::string Screen::Text() const
{
    std::string text;
    // Blank rows below the last text are left out, but those between texts stay as empty lines, so
    // line numbers still match screen rows.
    int lastNonEmpty = 0;
    for (int row = 1; row <= rows_; ++row)
        if (!RowText(row).empty())
            lastNonEmpty = row;
    for (int row = 1; row <= lastNonEmpty; ++row) {
        text += RowText(row);
        if (row < lastNonEmpty)
            text += '\n';
    }
    return text;
}

int Screen::CursorRow() const
{
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position.row + 1;
}

int Screen::CursorColumn() const
{
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
    return position.col + 1;
}

} // namespace screen
