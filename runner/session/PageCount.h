// How many pages the caller has been shown, and the page the display
// stopped at, from what the module does through the host operations: its
// first read of the file begins page 1, a key that answers a prompt and is
// followed by another read begins the next, and a close of the file straight
// after a key that stops the display stops it at the page shown. A prompt
// that polls again after a key has ignored it (only the keys that end a
// prompt take the module on to read or close). The host's plain display,
// which pages itself, says its pages as it goes.
#pragma once

#include <cstdint>
#include <optional>

#include "module/binding/ModuleBinding.h"

namespace colourpager {

class PageCount {
public:
    // Called for every character the module reads: the common case tests
    // one flag.
    void FileRead()
    {
        if (readBeginsPage_) [[unlikely]] {
            ++pages_;
            keyTaken_ = 0;
            readBeginsPage_ = false;
        }
    }

    // A key the module took at a prompt (NUL is no key).
    void KeyTaken(uint8_t key)
    {
        if (key != 0) {
            keyTaken_ = key;
            readBeginsPage_ = true;
        }
    }

    // The prompt polls again: the key it took last, if any, was one it
    // ignores, and neither begins a page nor stops the display.
    void PromptPolls()
    {
        if (keyTaken_ != 0) [[unlikely]] {
            keyTaken_ = 0;
            readBeginsPage_ = pages_ == 0;
        }
    }

    // The module closed the file: the page the display stopped at, when the
    // key it took last stops the display.
    std::optional<int> FileClosed()
    {
        const bool stopped = StopsTheDisplay(keyTaken_);
        keyTaken_ = 0;
        readBeginsPage_ = pages_ == 0;
        return stopped ? std::optional<int>{pages_} : std::nullopt;
    }

    void PlainPageBegins(int pages)
    {
        pages_ = pages;
        readBeginsPage_ = pages_ == 0 || keyTaken_ != 0;
    }

    // The pages shown, the one being shown counted.
    int Pages() const { return pages_; }

private:
    int pages_ = 0;
    uint8_t keyTaken_ = 0;       // a prompt's last key, until the module reads on
    bool readBeginsPage_ = true; // no page yet, or a key taken: the next read begins one
};

} // namespace colourpager
