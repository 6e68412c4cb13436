// The pages a session counts from the module's calls alone, as scripts of
// those calls: r a read of the file, p a prompt's poll, a key the prompt
// took after a colon (0 for a NUL), c the file closed, a digit from 1 the
// plain display's page begun.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runner/session/PageCount.h"

namespace {

using colourpager::PageCount;

struct PageCase {
    const char* name;
    const char* calls; // as the file's head says; spaces only for the reader
    int pages;
    std::optional<int> stoppedAt; // what the last close said
};

void PrintTo(const PageCase& value, std::ostream* out)
{
    *out << value.name << ": " << value.calls;
}

// The script played on a count; what the last close said.
std::optional<int> Play(PageCount& count, const std::string& calls)
{
    std::optional<int> stoppedAt;
    for (size_t at = 0; at < calls.size(); ++at) {
        const char call = calls[at];
        if (call == 'r')
            count.FileRead();
        else if (call == 'p')
            count.PromptPolls();
        else if (call == ':')
            count.KeyTaken(static_cast<uint8_t>(calls[++at]));
        else if (call == '0')
            count.KeyTaken(0);
        else if (call == 'c')
            stoppedAt = count.FileClosed();
        else if (call >= '1' && call <= '9')
            count.PlainPageBegins(call - '0');
    }
    return stoppedAt;
}

class PageCounting : public testing::TestWithParam<PageCase> {};

TEST_P(PageCounting, FollowsTheModulesCalls)
{
    const PageCase& test = GetParam();
    PageCount count;
    EXPECT_EQ(Play(count, test.calls), test.stoppedAt);
    EXPECT_EQ(count.Pages(), test.pages);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageCounting,
                         testing::Values(PageCase{"NothingRead", "", 0, std::nullopt},
                                         PageCase{"TheFirstReadBeginsPageOne", "rrr", 1, std::nullopt},
                                         PageCase{"AKeyAndAReadBeginTheNext", "rr p:y rr", 2, std::nullopt},
                                         PageCase{"AKeyThePromptIgnoresBeginsNone", "rr p:x p r", 1, std::nullopt},
                                         PageCase{"NoKeyIsNoKey", "rr p0 p r", 1, std::nullopt},
                                         PageCase{"NAtAPromptStopsAtThePageShown", "r p:y r p:y r p:n c", 3, 3},
                                         PageCase{"AnUpperCaseNStopsToo", "r p:N c", 1, 1},
                                         PageCase{"NIgnoredAtTheLastPromptStopsNothing", "r p:n p:\r c", 1,
                                                  std::nullopt},
                                         PageCase{"AnEnterAtTheLastPromptStopsNothing", "r p:\r c", 1, std::nullopt},
                                         // A file opened again after a close begins no page of its own...
                                         PageCase{"AReadAfterACloseBeginsNoPage", "r p:\r c r", 1, std::nullopt},
                                         // ...unless nothing was shown before it.
                                         PageCase{"TheFirstReadAfterAnEmptyClose", "c r", 1, std::nullopt},
                                         PageCase{"ThePlainDisplaySaysItsPages", "r 1 r 2 r 3", 3, std::nullopt}),
                         [](const testing::TestParamInfo<PageCase>& param) { return std::string{param.param.name}; });

} // namespace
