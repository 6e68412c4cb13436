// The text files the module has open, by the handles it was given: opened
// read-only, each read through the same gate, and any read error kept for
// the message at the end.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "module/binding/HostCallTable.h"
#include "runner/text/Result.h"
#include "runner/text/TextFile.h"

namespace colourpager {

class OpenTextFiles {
public:
    // openedAhead: the file named aheadName, opened before the session began
    // so that a failure could be told before the terminal was touched; it
    // serves the first open of that name (a named pipe can be opened only
    // once). gate: how every file waits for data (see TextFile::ReadGate).
    // note: what the owner sees to before a read once it has asked for it
    // (NoteBeforeNextRead), and before the first read; whether the read is
    // made (false: it finds the file's end, and the next read takes the
    // note again). None: no read is noted.
    using ReadNote = std::function<bool()>;
    OpenTextFiles(std::string aheadName, std::unique_ptr<TextFile> openedAhead, TextFile::ReadGate gate,
                  ReadNote note = {});
    OpenTextFiles(const OpenTextFiles&) = delete;
    OpenTextFiles& operator=(const OpenTextFiles&) = delete;

    // The file opened ahead, until the module opens it.
    TextFile* OpenedAhead() const { return openedAhead_.get(); }

    // A handle for the file, or the problem ("NAME": reason). Only reading
    // is allowed: a mode that writes gets a null handle, and no problem,
    // since the module is told no more than that.
    Result<HostFileHandle> Open(const char* name, const char* mode);

    // The next read, of whichever file, is noted first. It costs the reads
    // nothing until then: the file read last is forgotten, so that the
    // check for it sends the read the rare way, which takes the note.
    void NoteBeforeNextRead()
    {
        noteDue_ = static_cast<bool>(note_);
        lastFound_ = NoneFound();
    }

    // The file of the handle, or null for a handle not open. A handle is
    // its file's address, and the file read last is found without the map.
    TextFile* Find(HostFileHandle handle)
    {
        if (handle == lastFound_)
            return static_cast<TextFile*>(handle);
        return FindInMap(handle);
    }

    // The next character of the handle's file, and whether none is left in
    // it, as TextFile says; a handle not open reads as a file at its end.
    int16_t ReadChar(HostFileHandle handle)
    {
        if (handle == lastFound_) [[likely]]
            return static_cast<TextFile*>(handle)->ReadChar();
        return ReadCharOfAny(handle);
    }
    bool AtEnd(HostFileHandle handle)
    {
        if (handle == lastFound_) [[likely]]
            return static_cast<TextFile*>(handle)->AtEnd();
        return AtEndOfAny(handle);
    }

    // Closes the file; the read error it met is its problem ("NAME":
    // reason). A handle not open closes without one.
    Result<void> Close(HostFileHandle handle);

    void CloseAll();

    // Characters code page 437 had no form for, in the files the module
    // closed: what it read of each, as the log counts it.
    size_t TransliteratedInClosed() const { return transliteratedInClosed_; }

private:
    struct OpenFile {
        std::string name;
        std::unique_ptr<TextFile> file;
    };

    std::string aheadName_;
    std::unique_ptr<TextFile> openedAhead_;
    TextFile::ReadGate gate_;
    ReadNote note_;
    bool noteDue_; // the next read takes the note first; no file is then the one read last
    // Takes the note that is due; whether the read is made.
    bool TakeNote();
    // Find's search, and the reads', once the handle is not the one read last.
    TextFile* FindInMap(HostFileHandle handle);
    int16_t ReadCharOfAny(HostFileHandle handle);
    bool AtEndOfAny(HostFileHandle handle);

    // What lastFound_ holds while no file has been found: this object's own
    // address, which no handle can be, so that even a null handle is looked up.
    HostFileHandle NoneFound() { return this; }

    std::map<HostFileHandle, OpenFile> files_;
    HostFileHandle lastFound_ = NoneFound(); // the file read last
    size_t transliteratedInClosed_ = 0;
};

} // namespace colourpager
