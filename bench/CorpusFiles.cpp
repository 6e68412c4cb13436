// The corpus folder and the host's reading of its files.
#include "bench/CorpusFiles.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "runner/text/TextFile.h"

namespace bench {

CorpusFolder::CorpusFolder(size_t bytesPerCorpus)
{
    // mkdtemp writes the unique name over the six X characters in place, so the pattern must be a
    // string of our own.
    std::string pattern = (std::filesystem::temp_directory_path() / "colourpager-corpora-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder for the corpora from \"" + pattern + "\"");
    // Set before the loop, because Path builds on it.
    folder_ = pattern;
    for (const CorpusKind kind : CorpusKinds) {
        std::ofstream out(Path(kind), std::ios::binary);
        GenerateCorpus(kind, bytesPerCorpus, [&out](std::string_view piece) {
            out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        });
        // The flush pushes out what is still buffered, and an earlier failed write also shows
        // here. The folder is removed by hand, since a constructor that throws never reaches its
        // destructor.
        if (!out.flush()) {
            std::error_code ignored;
            std::filesystem::remove_all(folder_, ignored);
            throw std::runtime_error("cannot write the corpus \"" + Path(kind) + "\"");
        }
    }
}

CorpusFolder::~CorpusFolder()
{
    // The error_code form reports failure without throwing, so a failed clean-up cannot end the
    // program from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string CorpusFolder::Path(CorpusKind kind) const
{
    return (folder_ / (std::string(CorpusKindName(kind)) + ".txt")).string();
}

// Gives the characters TextFile delivers, not the file's raw bytes. A failed open or read throws,
// and text gathered before a read error is dropped.
std::string ReadAsText(const std::string& path)
{
    const auto opened = colourpager::TextFile::Open(path);
    if (!opened)
        throw std::runtime_error("cannot open " + opened.Failure().line);
    const auto& file = *opened;
    std::string text;
    while (!file->AtEnd())
        text += static_cast<char>(file->ReadChar());
    if (file->ReadError())
        throw std::runtime_error("cannot read \"" + path + "\": " + *file->ReadError());
    return text;
}

} // namespace bench
