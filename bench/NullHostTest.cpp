// Keeps the pager benchmark honest: the null host serves the module exactly as the tests'
// recording host does, so the module does all its work there and sends every byte, and
// each run sends the same, so every iteration measures the same work.
#include <gtest/gtest.h>

#include <string>

#include "bench/Corpus.h"
#include "bench/NullHost.h"
#include "tests/module/NamedCases.h"
#include "tests/support/RecordingHost.h"

namespace {

// What the module sends for the text on the recording host, with the null host's caller:
// no screen length, the module's display, and Enter at the first poll of the only prompt.
std::string RecordedOutput(const std::string& text)
{
    recording::HostState& host = recording::Install();
    host.screenLength = 0;
    host.files[bench::NullHostFileName] = text;
    host.keys = {{13, 1}};
    recording::RunModule({"", bench::NullHostFileName});
    EXPECT_FALSE(host.ranOutOfKeys) << "the module polled past the Enter the null host gives at once";
    return host.output;
}

struct TextCase {
    const char* name;
    std::string text;
};

constexpr size_t CorpusSample = 64 * 1024;

const TextCase TextCases[] = {
    {"Prose", bench::MakeCorpus(bench::CorpusKind::Prose, CorpusSample)},
    {"Code", bench::MakeCorpus(bench::CorpusKind::Code, CorpusSample)},
    {"Worst", bench::MakeCorpus(bench::CorpusKind::Worst, CorpusSample)},
    {"Long", bench::MakeCorpus(bench::CorpusKind::Long, CorpusSample)},
    {"Mixed", bench::MakeCorpus(bench::CorpusKind::Mixed, CorpusSample)},
    {"EmptyText", ""},
    {"NoFinalNewline", "Last line"},
    {"LineOverEighty", std::string(200, 'w') + "\n"},
    {"NulTakesAPlace", std::string(79, 'b') + std::string(1, '\0') + "Cd\n"},
};

class NullHostRun : public ::testing::TestWithParam<TextCase> {};

TEST_P(NullHostRun, SendsWhatTheRecordingHostRecords)
{
    const std::string captured = bench::CapturePagerOutput(GetParam().text);
    EXPECT_EQ(captured, RecordedOutput(GetParam().text));
}

TEST_P(NullHostRun, CountsEveryByteItWouldCapture)
{
    EXPECT_EQ(bench::RunPagerOnNullHost(GetParam().text), bench::CapturePagerOutput(GetParam().text).size());
}

// A run that left the module's colour cache or held character behind would send less the
// next time.
TEST_P(NullHostRun, EveryRunSendsTheSame)
{
    const std::string first = bench::CapturePagerOutput(GetParam().text);
    bench::RunPagerOnNullHost(GetParam().text);
    EXPECT_EQ(bench::CapturePagerOutput(GetParam().text), first);
}

INSTANTIATE_TEST_SUITE_P(Texts, NullHostRun, ::testing::ValuesIn(TextCases), CaseName());

} // namespace
