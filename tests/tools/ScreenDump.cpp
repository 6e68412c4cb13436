// Reads what colourpager sent to a terminal (code page 437, from standard
// input), plays it on a screen of 80 columns and the rows given (25 when
// none are) and writes what that screen finally shows as an ANSI text, one
// colour code per change: the form ansilove turns into a picture, without
// the scrolling it cannot play.
//
//   screen_dump [ROWS] <captured >screen.ans
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "tests/support/Screen.h"

int main(int argc, char** argv)
{
    const int rows = argc > 1 ? std::atoi(argv[1]) : 25;
    if (rows < 1 || rows > 200) {
        std::cerr << "screen_dump: rows must be 1 to 200\n";
        return 2;
    }
    const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    screen::Screen screen(rows);
    screen.FeedCp437(bytes);

    constexpr int AnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    std::string out = "\033[0m";
    int colour = -1;
    for (int row = 1; row <= screen.Rows(); ++row) {
        const size_t length = screen.RowText(row).size();
        for (size_t column = 1; column <= length; ++column) {
            const screen::Cell cell = screen.At(row, static_cast<int>(column));
            if (cell.glyph != ' ' && cell.colour != colour) {
                colour = cell.colour;
                out += "\033[" + std::to_string(colour >= 8 ? 1 : 0) + ";3" + std::to_string(AnsiOfPc[colour % 8]) +
                       "m";
            }
            out += static_cast<char>(cell.glyph);
        }
        if (row < screen.Rows())
            out += "\r\n";
    }
    std::cout << out << "\033[0m";
    return 0;
}
