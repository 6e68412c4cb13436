/*
 * Serves the module's opens, reads and closes from a map that owns each file under its own
 * address. A lookup that succeeds makes the handle lastFound_, and the header's inline reads then
 * bypass this code. While a note is due, FindInMap leaves lastFound_ alone, so reads keep coming
 * through ReadCharOfAny or AtEndOfAny, which take the note first.
 */
#include "runner/text/OpenTextFiles.h"

#include <cstring>

#include "runner/text/Quoted.h"

namespace colourpager {

OpenTextFiles::OpenTextFiles(std::string aheadName, std::unique_ptr<TextFile> openedAhead, TextFile::ReadGate gate,
                             ReadNote note)
    : aheadName_(std::move(aheadName)),
      openedAhead_(std::move(openedAhead)),
      gate_(std::move(gate)),
      note_(std::move(note)),
      noteDue_(static_cast<bool>(note_))
{
    if (openedAhead_)
        openedAhead_->SetReadGate(gate_);
}

Result<HostFileHandle> OpenTextFiles::Open(const char* name, const char* mode)
{
    // This host opens files for reading only; the module writes none.
    if (std::strpbrk(mode, "wa+") != nullptr)
        return HostFileHandle{nullptr};
    std::unique_ptr<TextFile> file;
    if (openedAhead_ && name == aheadName_) {
        // The move empties openedAhead_, so a second open of the same name goes to TextFile::Open.
        file = std::move(openedAhead_);
    } else {
        auto opened = TextFile::Open(name);
        if (!opened)
            return opened.Failure();
        file = std::move(*opened);
    }
    file->SetReadGate(gate_);
    HostFileHandle handle = file.get();
    files_[handle] = OpenFile{name, std::move(file)};
    return handle;
}

TextFile* OpenTextFiles::FindInMap(HostFileHandle handle)
{
    const auto found = files_.find(handle);
    if (found == files_.end())
        return nullptr;
    // Find gets here without taking the note; remembering the handle then would let the next
    // inline read skip it.
    if (!noteDue_)
        lastFound_ = handle;
    return found->second.file.get();
}

bool OpenTextFiles::TakeNote()
{
    // Cleared before the call, so a NoteBeforeNextRead made from inside note_ stays due.
    noteDue_ = false;
    if (note_())
        return true;
    noteDue_ = true;
    return false;
}

int16_t OpenTextFiles::ReadCharOfAny(HostFileHandle handle)
{
    if (noteDue_ && !TakeNote())
        return 0;
    TextFile* file = FindInMap(handle);
    return file == nullptr ? 0 : file->ReadChar();
}

bool OpenTextFiles::AtEndOfAny(HostFileHandle handle)
{
    if (noteDue_ && !TakeNote())
        return true;
    TextFile* file = FindInMap(handle);
    return file == nullptr || file->AtEnd();
}

Result<void> OpenTextFiles::Close(HostFileHandle handle)
{
    const auto found = files_.find(handle);
    if (found == files_.end())
        return {};
    transliteratedInClosed_ += found->second.file->Transliterated();
    Result<void> closed;
    if (const auto& error = found->second.file->ReadError())
        closed = Problem{Quoted(found->second.name) + ": " + *error};
    // The inline paths cast lastFound_ without a lookup, so it must not outlive the file erased
    // below.
    if (lastFound_ == handle)
        lastFound_ = NoneFound();
    files_.erase(found);
    return closed;
}

void OpenTextFiles::CloseAll()
{
    // Unlike Close, this adds nothing to the transliterated count and reports no read errors.
    files_.clear();
    lastFound_ = NoneFound();
}

} // namespace colourpager
