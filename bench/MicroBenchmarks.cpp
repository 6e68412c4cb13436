// Micro-benchmarks of the two halves' hot paths, in bytes per second of each corpus: the
// pager run through the null host, the runner's output rules over what the pager sends,
// and the host's text-mode reading of a corpus file.
//
//   micro_benchmarks [--benchmark_filter=REGEX] [--benchmark_min_time=SECONDS] ...
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/Corpus.h"
#include "bench/CorpusFiles.h"
#include "bench/NullHost.h"
#include "runner/output/OutputBuffer.h"
#include "runner/text/TextFile.h"

namespace {

using bench::CorpusKind;
using colourpager::Charset;

// Large enough that a run's fixed costs (the screen's erase, the prompt, a file's open)
// vanish in the figures, small enough that the text stays in the caches like a real
// bulletin's, and below the 65536 display lines after which a More prompt would come.
constexpr size_t CorpusBytes = 1 << 20;

// One corpus in each of the forms the benchmarks take it in.
struct Corpus {
    CorpusKind kind;
    std::string path;         // the file, as stored
    std::string text;         // what the module reads of it
    std::string moduleOutput; // what the module sends for it, before the output rules
};

constexpr Charset Charsets[] = {Charset::Cp437, Charset::Utf8};

void ReportBytes(benchmark::State& state, size_t bytesPerIteration)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytesPerIteration));
}

// The whole module on the text: per character a read, an end test, a class lookup, a
// colour decision and a send, all through the call table.
void PagerThroughNullHost(benchmark::State& state, const Corpus& corpus)
{
    uint64_t sent = 0;
    for (auto _ : state) {
        sent = bench::RunPagerOnNullHost(corpus.text);
        benchmark::DoNotOptimize(sent);
    }
    ReportBytes(state, corpus.text.size());
    state.counters["sent_per_byte"] = static_cast<double>(sent) / static_cast<double>(corpus.text.size());
}

// The translation alone, into a scratch area that starts over before it could overflow.
void TranslateBytes(benchmark::State& state, const Corpus& corpus, Charset charset)
{
    colourpager::OutputTranslator translator(charset);
    std::vector<char> scratch(64 * 1024);
    char* const restart = scratch.data() + scratch.size() - colourpager::OutputTranslator::MostBytesPerByte;
    for (auto _ : state) {
        char* out = scratch.data();
        for (const char byte : corpus.moduleOutput) {
            out = translator.Translate(static_cast<uint8_t>(byte), out);
            if (out > restart)
                out = scratch.data();
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    ReportBytes(state, corpus.moduleOutput.size());
}

// The session's path for every byte: SendByte's room check, the translation and the count,
// with a writer that takes everything at once, so no wait or system call is measured.
void SendThroughOutputBuffer(benchmark::State& state, const Corpus& corpus, Charset charset)
{
    colourpager::OutputBuffer* self = nullptr;
    colourpager::OutputBuffer buffer(charset, nullptr, [&self] { self->Consume(self->Pending().size()); });
    self = &buffer;
    for (auto _ : state) {
        for (const char byte : corpus.moduleOutput)
            buffer.SendByte(static_cast<uint8_t>(byte));
        benchmark::DoNotOptimize(buffer.Pending().data());
        benchmark::ClobberMemory();
    }
    ReportBytes(state, corpus.moduleOutput.size());
}

// The file read as the module reads it, an end test before every character, from the
// page cache: the open, the block reads and the text-mode rules.
void ReadTextFile(benchmark::State& state, const Corpus& corpus)
{
    unsigned sum = 0;
    for (auto _ : state) {
        const auto opened = colourpager::TextFile::Open(corpus.path);
        if (!opened) {
            state.SkipWithError(("cannot open the corpus: " + opened.Failure().line).c_str());
            return;
        }
        const auto& file = *opened;
        while (!file->AtEnd())
            sum += file->ReadChar();
        benchmark::DoNotOptimize(sum);
    }
    ReportBytes(state, CorpusBytes);
}

void RegisterAll(const std::vector<Corpus>& corpora)
{
    for (const Corpus& corpus : corpora) {
        const std::string kind(bench::CorpusKindName(corpus.kind));
        benchmark::RegisterBenchmark(("Pager/" + kind).c_str(),
                                     [&corpus](benchmark::State& state) { PagerThroughNullHost(state, corpus); });
        for (const Charset charset : Charsets) {
            const std::string suffix = "/" + std::string{CharsetName(charset)} + "/" + kind;
            benchmark::RegisterBenchmark(
                ("OutputTranslator" + suffix).c_str(),
                [&corpus, charset](benchmark::State& state) { TranslateBytes(state, corpus, charset); });
            benchmark::RegisterBenchmark(
                ("OutputBuffer" + suffix).c_str(),
                [&corpus, charset](benchmark::State& state) { SendThroughOutputBuffer(state, corpus, charset); });
        }
        benchmark::RegisterBenchmark(("TextFile/" + kind).c_str(),
                                     [&corpus](benchmark::State& state) { ReadTextFile(state, corpus); });
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    try {
        const bench::CorpusFolder folder(CorpusBytes);
        std::vector<Corpus> corpora;
        for (const CorpusKind kind : bench::CorpusKinds) {
            Corpus corpus{kind, folder.Path(kind), {}, {}};
            corpus.text = bench::ReadAsText(corpus.path);
            corpus.moduleOutput = bench::CapturePagerOutput(corpus.text);
            corpora.push_back(std::move(corpus));
        }
        RegisterAll(corpora);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "micro_benchmarks: %s\n", failure.what());
        return 1;
    }
    return 0;
}
