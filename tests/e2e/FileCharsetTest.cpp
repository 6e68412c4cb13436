// A file's charset as the caller's screen shows it: UTF-8 files told from
// code page 437 ones and served as code page 437, and the control bytes a DOS
// screen draws as glyphs, sent as those glyphs to a UTF-8 terminal.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/Child.h"

namespace e2e {
namespace {

struct CharsetCase {
    const char* name;
    std::vector<std::string> option; // --file-charset, or nothing for its default
    std::string stored;              // the file's bytes
    std::string shown;               // the code page 437 bytes the caller sees
};

void PrintTo(const CharsetCase& value, std::ostream* out)
{
    *out << value.name;
}

class FileCharsets : public testing::TestWithParam<CharsetCase> {};

// Both displays read the file the same way: the module's colour display,
// read back from the screen, and the host's plain display, byte for byte.
TEST_P(FileCharsets, ShowTheTextInCodePage437)
{
    TempFile text(GetParam().stored + "\r\n");
    std::vector<std::string> arguments = GetParam().option;
    arguments.insert(arguments.end(), {"--charset", "cp437", "--poll-us", "0", text.Path()});

    const PipeRun coloured = RunWithPipes(arguments, "\r");
    ASSERT_EQ(coloured.status, 0) << coloured.errors;
    screen::Screen screen(24, 80);
    screen.FeedCp437(coloured.output);
    EXPECT_EQ(screen.RowText(1), GetParam().shown);

    arguments.insert(arguments.begin(), "--no-ansi");
    const PipeRun plain = RunWithPipes(arguments);
    ASSERT_EQ(plain.status, 0) << plain.errors;
    EXPECT_EQ(plain.output, GetParam().shown + "\r\n");
}

const std::vector<std::string> Auto{};
const std::vector<std::string> Cp437{"--file-charset", "cp437"};
const std::vector<std::string> Utf8{"--file-charset", "utf8"};

INSTANTIATE_TEST_SUITE_P(
    Cases, FileCharsets,
    testing::Values(
        CharsetCase{"PlainAscii", Auto, "Hello, caller! [1] {2} <3>", "Hello, caller! [1] {2} <3>"},
        CharsetCase{"Cp437HighBytes", Auto, "caf\x82 \xc4\xc4 \xb3 \xdb", "caf\x82 \xc4\xc4 \xb3 \xdb"},
        // The same two bytes: an e acute in UTF-8, a box piece and a sign in code page 437.
        CharsetCase{"Cp437BytesThatAreValidUtf8UnderAuto", Auto, "Ren\xc3\xa9", "Ren\x82"},
        CharsetCase{"Cp437BytesThatAreValidUtf8UnderCp437", Cp437, "Ren\xc3\xa9", "Ren\xc3\xa9"},
        CharsetCase{"Utf8BoxDrawing", Auto, "\xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 \xe2\x96\x88", "\xda\xc4\xbf \xdb"},
        CharsetCase{"Utf8OutsideCp437", Auto,
                    "5 \xe2\x82\xac, \xe2\x80\x94 \xe2\x80\x9cok\xe2\x80\x9d \xf0\x9f\x98\x80!", "5 EUR, -- \"ok\" ?!"},
        CharsetCase{"ByteOrderMarkDropped", Auto, "\xef\xbb\xbfHi there", "Hi there"},
        // One byte that is no UTF-8 makes the whole file code page 437 ...
        CharsetCase{"MixedUnderAuto", Auto, "caf\xc3\xa9 \x82", "caf\xc3\xa9 \x82"},
        // ... unless it is said to be UTF-8: then that byte alone stays as it is.
        CharsetCase{"MixedUnderUtf8", Utf8, "caf\xc3\xa9 \x82", "caf\x82 \x82"},
        // Any charset the C library's iconv knows, made code page 437 as UTF-8 is.
        CharsetCase{"Latin1", {"--file-charset", "latin1"}, "caf\xe9 \xa3 5 \xa4", "caf\x82 \x9c 5 ?"},
        CharsetCase{"Cp850", {"--file-charset", "cp850"}, "caf\x82 \xd5", "caf\x82 ?"},
        // Cyrillic, which code page 437 lacks, transliterated.
        CharsetCase{"Koi8R", {"--file-charset", "koi8-r"}, "\xf0\xd2\xc9\xd7\xc5\xd4", "Privet"}),
    [](const testing::TestParamInfo<CharsetCase>& param) { return std::string{param.param.name}; });

// The control bytes a DOS screen draws (here 0x01, 0x03, 0x10 and 0x7F) reach
// a UTF-8 terminal as their glyphs; a tab still moves to the next stop.
TEST(ControlGlyphs, ShowOnAUtf8Terminal)
{
    TempFile text("\x01\x03\x10\x7f\tT\r\n");
    const std::string glyphs = "\x01\x03\x10\x7f";
    for (const bool plain : {false, true}) {
        SCOPED_TRACE(plain ? "plain display" : "colour display");
        std::vector<std::string> arguments{"--charset", "utf8", "--poll-us", "50", text.Path(), "1"};
        if (plain)
            arguments.insert(arguments.begin(), "--no-ansi");
        PtyChild child(arguments, Feed::Utf8);
        ASSERT_TRUE(child.WaitFor([](const screen::Screen& screen) { return screen.At(1, 9).glyph == 'T'; }))
            << child.Screen().Text();
        EXPECT_EQ(child.Screen().RowText(1), glyphs + "    T");
        EXPECT_NE(child.Output().find("\xe2\x98\xba\xe2\x99\xa5\xe2\x96\xba\xe2\x8c\x82"), std::string::npos)
            << "not sent as ☺♥►⌂";
        if (!plain)
            child.Type("\r");
        EXPECT_EQ(child.WaitForExit(), 0);
    }
}

} // namespace
} // namespace e2e
