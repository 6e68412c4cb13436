// A caller's screen for tests: bytes go into libvterm, 80 columns by 25 rows,
// and cells come back as a code page 437 byte and a PC colour index 0 to 15,
// so a test compares what a caller would see with the frame grids.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace screen {

struct Cell {
    uint8_t glyph;        // code page 437 byte; '?' where the glyph has none
    int colour;           // PC colour index 0 to 15 of the foreground
    bool blackBackground; // background is the default or black
};

class Screen {
public:
    explicit Screen(int rows = 25, int columns = 80);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // Bytes exactly as the module sends them to a host: the host's rules are
    // applied on the way in (a line feed starts the next line at the left,
    // an erase-display homes the cursor, bytes are code page 437 as a DOS
    // screen shows them).
    void FeedModuleOutput(std::string_view bytes);

    // Bytes as a terminal receives them, already UTF-8 (what colourpager
    // sends with --charset utf8).
    void FeedUtf8(std::string_view bytes);

    // Bytes as a terminal receives them, in code page 437 (--charset cp437):
    // the control bytes a DOS screen draws show as their glyphs, the ones it
    // acts on (BEL, BS, TAB, LF, CR, ESC) still act.
    void FeedCp437(std::string_view bytes);

    // 1-based, like the module's positions.
    Cell At(int row, int column) const;

    // The row's glyphs as code page 437 bytes, trailing blanks trimmed.
    std::string RowText(int row) const;

    // The row's foreground colours as hexadecimal digits, one per column.
    std::string RowColours(int row) const;

    // Every row's text, joined with line feeds, trailing empty rows dropped.
    std::string Text() const;

    // What the terminal has answered since the last call: libvterm's own
    // replies to the questions fed to it (cursor reports, device attributes).
    std::string TakeReplies();

    int CursorRow() const;
    int CursorColumn() const;
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

private:
    int rows_;
    int columns_;
    VTerm* terminal_;
    VTermScreen* screen_;
    std::string replies_; // libvterm's answers, until taken
};

} // namespace screen
