// Writes a benchmark corpus of exactly BYTES bytes to standard output, the same on every machine.
//
//   make_corpus KIND BYTES
//
// KIND is prose, code, worst, long or mixed; bench/Corpus.h says what each holds.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "bench/Corpus.h"

namespace {

int Usage()
{
    std::fputs("usage: make_corpus prose|code|worst|long|mixed BYTES\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return Usage();
    const std::optional<bench::CorpusKind> kind = bench::CorpusKindNamed(argv[1]);
    char* end = nullptr;
    const unsigned long long bytes = std::strtoull(argv[2], &end, 10);
    if (!kind || end == argv[2] || *end != '\0' || argv[2][0] == '-')
        return Usage();

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    bench::GenerateCorpus(*kind, bytes,
                          [](std::string_view piece) { std::fwrite(piece.data(), 1, piece.size(), stdout); });

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("make_corpus: standard output");
        return 1;
    }
    return 0;
}
