/*
 * Turns the text files under TEST_DATA_DIR into grids of cells and into exact byte strings that
 * tests can compare with. For the grids, the lines left after dropping empty ones and those
 * starting with "#" are grouped into blocks by heading, and each following pair of lines, glyphs
 * then colours, becomes one frame. The exact frames take one line each, with the bytes written as
 * escapes between quotes. A missing file or a contradictory grid throws, so broken test data shows
 * as an error and not as a wrong expectation.
 */
#include "tests/support/FrameGrids.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "runner/text/Cp437.h"

namespace grids {

namespace {

std::string DataPath(const std::string& name)
{
    return std::string(TEST_DATA_DIR) + "/" + name;
}

std::vector<std::string> ReadLines(const std::string& name)
{
    std::ifstream in(DataPath(name));
    if (!in)
        throw std::runtime_error("cannot read test data " + name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

// Expects well-formed UTF-8, as continuation bytes are not checked. The lead byte gives the number
// of bytes that follow, and the shifted mask keeps its payload bits. For E2 96 88, extra is 2 and
// the mask 0x0F, so the value grows from 2 to 0x96 to 0x2588.
std::u32string DecodeUtf8(const std::string& text)
{
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        char32_t codePoint = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        out += codePoint;
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

GridFrame ParseFrame(const std::string& glyphLine, const std::string& colourLine)
{
    GridFrame frame;
    frame.label = glyphLine.substr(0, glyphLine.find(' '));
    // Both lines keep their first five characters for the label and its padding, so cell 0 stands
    // at index 5 in each. The glyphs are decoded first so that one index means one cell; a line
    // shorter than five characters makes substr throw.
    const std::u32string glyphs = DecodeUtf8(glyphLine).substr(5);
    const std::string colours = colourLine.substr(5);
    for (size_t i = 0; i < colours.size(); ++i) {
        // A glyph line may lose the written blanks at its end.
        const char32_t glyph = i < glyphs.size() ? glyphs[i] : U' ';
        const char colour = colours[i];
        // The colour line decides what a cell is: "~" is unwritten, "-" a written blank, and a hex
        // digit a visible glyph in that colour, so "b" gives 11. The glyph above must agree.
        if (colour == '~') {
            if (glyph != U'~')
                throw std::runtime_error("grid " + frame.label + ": written glyph over an unwritten cell");
            frame.cells.push_back({false, 0, -1});
        } else if (colour == '-') {
            if (glyph != U' ')
                throw std::runtime_error("grid " + frame.label + ": glyph over a blank's dash");
            frame.cells.push_back({true, ' ', -1});
        } else {
            const auto byte = colourpager::UnicodeToCp437(glyph);
            if (!byte || glyph == U' ' || glyph == U'~')
                throw std::runtime_error("grid " + frame.label + ": no glyph under a colour");
            frame.cells.push_back({true, *byte, std::stoi(std::string(1, colour), nullptr, 16)});
        }
    }
    return frame;
}

// Blocks start with a heading ("style 3 column 35" or "more column 33"),
// then two lines per frame.
std::map<std::string, GridAnimation> LoadBlocks(const std::string& name)
{
    std::map<std::string, GridAnimation> blocks;
    // Points into the map, which is fine while blocks are added because std::map never moves its
    // elements.
    GridAnimation* current = nullptr;
    const auto lines = ReadLines(name);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t columnAt = line.find(" column ");
        if (columnAt != std::string::npos && (line.rfind("style ", 0) == 0 || line.rfind("more ", 0) == 0)) {
            current = &blocks[line.substr(0, columnAt)];
            // The 8 is the length of " column ". "style 3 column 35" gives the key "style 3" and
            // column 35.
            current->column = std::stoi(line.substr(columnAt + 8));
            continue;
        }
        // Rejects a frame before the first heading and a glyph line with no colour line after it.
        if (current == nullptr || i + 1 >= lines.size())
            throw std::runtime_error("malformed grid file " + name);
        current->frames.push_back(ParseFrame(line, lines[i + 1]));
        ++i;
    }
    return blocks;
}

std::string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // At the last character, text[i + 1] is the terminating null of the string, so a lone
        // backslash at the end is copied as it is. So is a backslash before any character but e
        // and x.
        if (text[i] == '\\' && text[i + 1] == 'e') {
            out += '\033';
            ++i;
        } else if (text[i] == '\\' && text[i + 1] == 'x') {
            out += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

std::map<int, GridAnimation> LoadPressEnterGrids()
{
    std::map<int, GridAnimation> styles;
    // The 6 skips "style ", leaving the number as the key.
    for (auto& [heading, animation] : LoadBlocks("press_enter_frames.txt"))
        styles[std::stoi(heading.substr(6))] = animation;
    return styles;
}

GridAnimation LoadMoreGrid()
{
    return LoadBlocks("more_frames.txt").at("more");
}

std::vector<ExactFrame> LoadExactFrames()
{
    std::vector<ExactFrame> frames;
    for (const std::string& line : ReadLines("exact_frames.txt")) {
        const size_t quote = line.find('"');
        std::istringstream head(line.substr(0, quote));
        std::string kind, label;
        head >> kind;
        ExactFrame frame;
        if (kind == "style") {
            int style = 0;
            head >> style;
            frame.animation = "style " + std::to_string(style);
        } else {
            frame.animation = kind;
        }
        head >> label;
        // Drops the letter before the number: "f7" gives 7.
        frame.frame = std::stoi(label.substr(1));
        // Cuts at the last quote of the line, so quotes within the bytes do not end them early.
        frame.bytes = Unescape(line.substr(quote + 1, line.rfind('"') - quote - 1));
        frames.push_back(frame);
    }
    return frames;
}

} // namespace grids
