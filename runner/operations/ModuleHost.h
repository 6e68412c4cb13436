// The operations a host serves the module, in the host's own terms: one
// interface for colourpager's session, the tests' recording host and the
// benchmarks' null host alike. The call table's adapter (CallTable.h) turns
// the module's C calls into calls on it and serves the string and number
// operations itself, since every host serves those the same way.
#pragma once

#include <cstdint>
#include <string_view>

#include "module/binding/HostCallTable.h"

namespace colourpager {

class ModuleHost {
public:
    virtual ~ModuleHost() = default;

    // Text for the caller: what HostPrint made of its format (the format
    // itself when it holds no "%"), with the format as the module gave it.
    virtual void Print(const char* format, std::string_view text) = 0;

    // One byte for the caller, sent raw (HostPutChar).
    virtual void PutChar(uint8_t byte) = 0;

    // What HostFormat wrote into the module's buffer, for a host that notes it.
    virtual void Formatted(const char* /*text*/) {}

    // The next key, 0 when none is waiting; never waits for one.
    virtual int16_t PollKey() = 0;

    // A non-negative 16-bit pseudo-random number.
    virtual int16_t Random() = 0;

    // The module draws HostCall1(HostCall117(10)) random numbers before it
    // takes a prompt style; passed through, that makes ten draws.
    virtual int32_t Call117(int32_t value) { return value; }
    virtual int32_t Call1(int32_t value) { return value; }

    // The text files the module reads: a handle, null when the file cannot
    // be opened; the next character; whether none is left; closed.
    virtual HostFileHandle OpenFile(const char* name, const char* mode) = 0;
    virtual int16_t ReadChar(HostFileHandle file) = 0;
    virtual bool AtEnd(HostFileHandle file) = 0;
    virtual void CloseFile(HostFileHandle file) = 0;

    // The configuration value of the key, at most limit characters and a
    // terminating zero, written into the buffer.
    virtual void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit) = 0;

    // One of the host's numbered menu functions (PlainDisplayMenuFunction is
    // the one the module calls).
    virtual void MenuFunction(int16_t number, const char* text) = 0;
};

} // namespace colourpager
