/*
 * Runs the module once on a one-line file, with one scripted Enter, and checks the text and
 * colours that its output leaves on screen.
 */
#include <gtest/gtest.h>

#include "tests/support/RecordingHost.h"
#include "tests/support/Screen.h"

TEST(Smoke, ShortFileEndsAtPressEnter)
{
    auto& host = recording::Install();
    host.files["a.txt"] = "Hi, 42.\n";
    host.keys = {{13, 1000}};
    recording::RunModule({"cfg", "a.txt"});
    screen::Screen s;
    s.FeedModuleOutput(host.output);
    EXPECT_EQ(s.RowText(1), "Hi, 42.");
    EXPECT_EQ(s.At(1, 1).colour, 7);
    EXPECT_EQ(s.At(1, 2).colour, 15);
    EXPECT_FALSE(host.ranOutOfKeys);
}
