// Keeps the throughput yardsticks honest: the baseline, fwrite and call-table colourisers
// each write byte for byte what colourpager writes for the same file, the program built with
// the call table writes what the program writes, and the corpora are what the benchmark says
// they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <vector>

#include "tests/module/NamedCases.h"

namespace {

// Where the pager blanks the bottom row of a screen of length 0 after the last line: the
// press-Enter prompt follows, which the baseline leaves out.
constexpr std::string_view FinalBlanking = "\033[0;33H";

constexpr size_t CorpusBytes = 1000000;

std::string Quoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string ReadWholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a shell command and gives its exit status, or -1 when it did not exit normally.
int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes around an offset, escaped, for a failure message.
std::string Around(std::string_view bytes, size_t offset)
{
    const size_t start = offset > 24 ? offset - 24 : 0;
    std::ostringstream out;
    for (size_t i = start; i < std::min(bytes.size(), offset + 24); ++i) {
        if (i == offset)
            out << "|>";
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1b)
            out << "\\e";
        else if (byte < 0x20 || byte >= 0x7f)
            out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        else
            out << bytes[i];
    }
    return out.str();
}

// A temporary folder for one test's files, removed with everything in it.
class BenchFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/bench-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

    std::string MakeCorpus(const std::string& kind, size_t bytes)
    {
        const auto path = Path(kind + ".txt");
        EXPECT_EQ(RunShell(Quoted(MAKE_CORPUS_BINARY) + " " + kind + " " + std::to_string(bytes) + " > " +
                           Quoted(path.string())),
                  0);
        return path.string();
    }

    // Runs a colouriser (the baseline unless another is named) and colourpager on the file and
    // checks that they agree up to where the pager's final blanking begins.
    void ExpectAgreement(const std::string& textPath, const std::string& colouriser = BASELINE_BINARY)
    {
        const auto colouriserOutput = Path("colouriser.out");
        const auto pagerOutput = Path("colourpager.out");
        ASSERT_EQ(RunShell(Quoted(colouriser) + " " + Quoted(textPath) + " > " + Quoted(colouriserOutput.string())), 0);
        ASSERT_EQ(RunShell("printf '\\r' | " + Quoted(COLOURPAGER_BINARY) +
                           " --screen-length 0 --poll-us 0 --charset cp437 " + Quoted(textPath) + " > " +
                           Quoted(pagerOutput.string())),
                  0);

        const std::string coloured = ReadWholeFile(colouriserOutput);
        std::string pager = ReadWholeFile(pagerOutput);
        const size_t blanking = pager.rfind(FinalBlanking);
        ASSERT_NE(blanking, std::string::npos) << "colourpager never reached its final blanking";
        pager.resize(blanking);

        const auto [inColoured, inPager] = std::mismatch(coloured.begin(), coloured.end(), pager.begin(), pager.end());
        if (inColoured == coloured.end() && inPager == pager.end())
            return;
        const auto offset = static_cast<size_t>(inColoured - coloured.begin());
        const std::string name = std::filesystem::path(colouriser).filename().string();
        ADD_FAILURE() << "the outputs part at byte " << offset << " of " << coloured.size() << " (" << name << ") and "
                      << pager.size() << " (colourpager)\n  " << name << ": " << Around(coloured, offset)
                      << "\n  colourpager: " << Around(pager, offset);
    }

    // Runs a build of colourpager on the file as the benchmarks do, on a screen of the given
    // length, every prompt answered with Enter from a file of them, the Press-Enter prompt's
    // style drawn from a fixed seed; its whole output.
    std::string PagerOutput(const std::string& binary, const std::string& textPath, int screenLength)
    {
        const auto keys = Path("enter-keys");
        if (!std::filesystem::exists(keys))
            WriteWholeFile(keys, std::string(65536, '\r'));
        const auto output = Path("pager.out");
        EXPECT_EQ(RunShell(Quoted(binary) + " --screen-length " + std::to_string(screenLength) +
                           " --poll-us 0 --charset cp437 --seed 7 " + Quoted(textPath) + " < " + Quoted(keys.string()) +
                           " > " + Quoted(output.string())),
                  0);
        return ReadWholeFile(output);
    }

    // The program and the program built with the call table write the same bytes for the
    // file, whole pages with their More prompts and a screen of length 0 alike: the module
    // makes the same calls whichever way they reach the host.
    void ExpectBindingsAgree(const std::string& textPath)
    {
        for (const int screenLength : {0, 24}) {
            SCOPED_TRACE("screen length " + std::to_string(screenLength));
            const std::string program = PagerOutput(COLOURPAGER_BINARY, textPath, screenLength);
            const std::string table = PagerOutput(COLOURPAGER_TABLE_BINARY, textPath, screenLength);
            ASSERT_GT(program.size(), 0u);
            const auto [inProgram, inTable] = std::mismatch(program.begin(), program.end(), table.begin(), table.end());
            if (inProgram == program.end() && inTable == table.end())
                continue;
            const auto offset = static_cast<size_t>(inProgram - program.begin());
            ADD_FAILURE() << "the outputs part at byte " << offset << " of " << program.size() << " (colourpager) and "
                          << table.size() << " (colourpager-table)\n  colourpager: " << Around(program, offset)
                          << "\n  colourpager-table: " << Around(table, offset);
        }
    }

    std::filesystem::path folder_;
};

// The corpus kinds the throughput comparison runs on.
struct CorpusCase {
    const char* name;
    const char* kind;
};

constexpr CorpusCase CorpusCases[] = {
    {"Prose", "prose"}, {"Code", "code"}, {"Worst", "worst"}, {"Long", "long"}, {"Mixed", "mixed"},
};

class CorpusAgreement : public BenchFiles, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(CorpusAgreement, BaselineWritesWhatColourpagerWrites)
{
    ExpectAgreement(MakeCorpus(GetParam().kind, CorpusBytes));
}

TEST_P(CorpusAgreement, FwriteColouriserWritesWhatColourpagerWrites)
{
    ExpectAgreement(MakeCorpus(GetParam().kind, CorpusBytes), FWRITE_COLOURISER_BINARY);
}

TEST_P(CorpusAgreement, CallTableColouriserWritesWhatColourpagerWrites)
{
    ExpectAgreement(MakeCorpus(GetParam().kind, CorpusBytes), CALL_TABLE_COLOURISER_BINARY);
}

TEST_P(CorpusAgreement, TableBuildWritesWhatColourpagerWrites)
{
    ExpectBindingsAgree(MakeCorpus(GetParam().kind, CorpusBytes));
}

INSTANTIATE_TEST_SUITE_P(Corpora, CorpusAgreement, ::testing::ValuesIn(CorpusCases), CaseName());

// Small texts at the edges of the display-line and text-mode rules, where a hand-written
// colouriser most easily goes its own way.
struct EdgeCase {
    const char* name;
    std::string text;
};

const std::string Eighty(80, 'a');

const EdgeCase EdgeCases[] = {
    {"EmptyFile", ""},
    {"OnlyANewline", "\n"},
    {"NoFinalNewline", "Last line"},
    {"BlankLinesBetween", "one\n\n\ntwo\n"},
    {"FullLineThenNewline", Eighty + "\nnext\n"},
    {"FullLineAtTheEnd", Eighty},
    {"OneCharacterOver", Eighty + "Z\n"},
    {"OverByOneAtTheEnd", Eighty + "Z"},
    {"TwoFullLinesAndNewline", Eighty + Eighty + "\n"},
    {"CrLfReadsAsLf", "DOS\r\nline\r\n"},
    {"LoneCrStays", "over\rwrite\n"},
    {"CrCrLf", "two\r\r\nends\n"},
    {"CrAtTheEnd", "ends in\r"},
    {"CtrlZEndsTheText", "shown\n\x1ahidden\n"},
    {"CtrlZAfterCr", "shown\r\x1a\n"},
    {"NulTakesAPlace", std::string(79, 'b') + std::string(1, '\0') + "Cd\n"},
    {"OnlyANul", std::string(1, '\0')},
    {"SpacesKeepTheColour", "A  a . , ( ) 1 \x82 ~\n"},
    {"HighBytesAndUpperShareAColour", "A\x82"
                                      "B\xdb\n"},
    {"FirstCharacterAfterTheLastLine", "x\ny"},
    // A CR LF split between two reads, of colourpager's 64 KiB and of the fwrite colouriser's 256 KiB.
    {"CrLfAcrossA64KiBRead", std::string(65535, 'c') + "\r\nd\n"},
    {"CrLfAcrossA256KiBRead", std::string(262143, 'c') + "\r\nd\n"},
};

class EdgeAgreement : public BenchFiles, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(EdgeAgreement, BaselineWritesWhatColourpagerWrites)
{
    const auto path = Path("edge.txt");
    WriteWholeFile(path, GetParam().text);
    ExpectAgreement(path.string());
}

TEST_P(EdgeAgreement, FwriteColouriserWritesWhatColourpagerWrites)
{
    const auto path = Path("edge.txt");
    WriteWholeFile(path, GetParam().text);
    ExpectAgreement(path.string(), FWRITE_COLOURISER_BINARY);
}

TEST_P(EdgeAgreement, CallTableColouriserWritesWhatColourpagerWrites)
{
    const auto path = Path("edge.txt");
    WriteWholeFile(path, GetParam().text);
    ExpectAgreement(path.string(), CALL_TABLE_COLOURISER_BINARY);
}

TEST_P(EdgeAgreement, TableBuildWritesWhatColourpagerWrites)
{
    const auto path = Path("edge.txt");
    WriteWholeFile(path, GetParam().text);
    ExpectBindingsAgree(path.string());
}

INSTANTIATE_TEST_SUITE_P(Texts, EdgeAgreement, ::testing::ValuesIn(EdgeCases), CaseName());

// What each corpus must be for its figures to mean what the report says.
struct ShapeCase {
    const char* name;
    const char* kind;
    std::string_view lineEnd;
    size_t shortest;           // most lines (nine in ten) are at least this long ...
    size_t longest;            // ... and at most this long
    double minimumChangeShare; // share of coloured characters whose class differs from the one before
};

const ShapeCase ShapeCases[] = {
    {"Prose", "prose", "\r\n", 40, 100, 0.0}, {"Code", "code", "\n", 0, 100, 0.0},
    {"Worst", "worst", "\n", 60, 80, 0.99},   {"Long", "long", "\n", 81, 300, 0.0},
    {"Mixed", "mixed", "\r\n", 0, 100, 0.0},
};

int ClassOf(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return 0;
    if (c >= 'a' && c <= 'z')
        return 1;
    if (c >= '0' && c <= '9')
        return 2;
    if (c >= 0x80)
        return 5;
    if (c == '.' || c == ',')
        return 3;
    if (std::string_view("()<>[]{}").find(static_cast<char>(c)) != std::string_view::npos)
        return 4;
    return 6;
}

class CorpusShape : public BenchFiles, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(CorpusShape, HoldsWhatItsKindPromises)
{
    const ShapeCase& shape = GetParam();
    const std::string corpus = ReadWholeFile(MakeCorpus(shape.kind, CorpusBytes));
    ASSERT_EQ(corpus.size(), CorpusBytes);
    EXPECT_EQ(corpus.find('\0'), std::string::npos);
    EXPECT_EQ(corpus.find('\x1a'), std::string::npos);
    EXPECT_EQ(corpus.find('\x1b'), std::string::npos);

    std::vector<std::string_view> lines;
    for (size_t start = 0; start < corpus.size();) {
        const size_t end = corpus.find(shape.lineEnd, start);
        ASSERT_NE(end, std::string::npos) << "the last line has no line end";
        lines.push_back(std::string_view(corpus).substr(start, end - start));
        start = end + shape.lineEnd.size();
    }
    const auto withinBounds = std::count_if(lines.begin(), lines.end(), [&](std::string_view line) {
        return line.size() >= shape.shortest && line.size() <= shape.longest;
    });
    EXPECT_GE(static_cast<double>(withinBounds), 0.9 * static_cast<double>(lines.size()));
    for (const std::string_view line : lines)
        EXPECT_EQ(line.find_first_of("\r\n"), std::string_view::npos) << "a line holds a line-end byte";

    size_t coloured = 0;
    size_t changes = 0;
    int previous = -1;
    for (const char c : corpus) {
        if (c == ' ' || c == '\r' || c == '\n')
            continue;
        const int characterClass = ClassOf(static_cast<unsigned char>(c));
        ++coloured;
        changes += characterClass != previous ? 1 : 0;
        previous = characterClass;
    }
    EXPECT_GE(static_cast<double>(changes), shape.minimumChangeShare * static_cast<double>(coloured));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorpusShape, ::testing::ValuesIn(ShapeCases), CaseName());

// A corpus is fixed by its kind and size alone, on every machine and with every library:
// these are the FNV-1a digests of the first 64 KiB of each, as first generated.
struct DigestCase {
    const char* name;
    const char* kind;
    uint64_t digest;
};

constexpr DigestCase DigestCases[] = {
    {"Prose", "prose", 0x7c52e6423e4bd930ULL}, {"Code", "code", 0x5393b7640025c36fULL},
    {"Worst", "worst", 0xcd26249eea9cb553ULL}, {"Long", "long", 0xc88ea226fcd0297cULL},
    {"Mixed", "mixed", 0x6369f76f10710a76ULL},
};

uint64_t Fnv1a(std::string_view bytes)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

class CorpusDigest : public BenchFiles, public ::testing::WithParamInterface<DigestCase> {};

TEST_P(CorpusDigest, StaysTheSame)
{
    const std::string corpus = ReadWholeFile(MakeCorpus(GetParam().kind, 65536));
    EXPECT_EQ(Fnv1a(corpus), GetParam().digest) << std::hex << "0x" << Fnv1a(corpus);
}

INSTANTIATE_TEST_SUITE_P(Kinds, CorpusDigest, ::testing::ValuesIn(DigestCases), CaseName());

} // namespace
