// A text file over the test's bytes, in an anonymous temporary file, and
// all of it read back, for the tests of what reads one.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

#include "runner/text/TextFile.h"

namespace testfiles {

inline std::unique_ptr<colourpager::TextFile> TextFileOver(const std::string& bytes)
{
    std::FILE* stream = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
    const int descriptor = ::dup(::fileno(stream));
    std::fclose(stream);
    ::lseek(descriptor, 0, SEEK_SET);
    return std::make_unique<colourpager::TextFile>(descriptor);
}

// Everything the module would read: ReadChar while AtEnd says something is left.
inline std::string ReadAll(colourpager::TextFile& file)
{
    std::string text;
    while (!file.AtEnd())
        text += static_cast<char>(file.ReadChar());
    return text;
}

} // namespace testfiles
