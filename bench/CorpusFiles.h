// The corpora as files, for the benchmarks that read them the way the host reads a file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "bench/Corpus.h"

namespace bench {

// A folder in the temporary directory (/tmp unless TMPDIR says otherwise) holding one
// corpus file of each kind, made once and removed with the folder.
class CorpusFolder {
public:
    // Throws std::runtime_error when the folder or a file cannot be made.
    explicit CorpusFolder(size_t bytesPerCorpus);
    ~CorpusFolder();
    CorpusFolder(const CorpusFolder&) = delete;
    CorpusFolder& operator=(const CorpusFolder&) = delete;

    std::string Path(CorpusKind kind) const;

private:
    std::filesystem::path folder_;
};

// The file's text as the host's TextFile hands it to the module (CR LF read as LF, the
// text ended at a Ctrl-Z). Throws std::runtime_error when it cannot be read.
std::string ReadAsText(const std::string& path);

} // namespace bench
