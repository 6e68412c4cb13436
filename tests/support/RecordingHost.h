// A host for the module's tests: it fills the call table with fakes that log
// every call as one readable line, collect the bytes sent to the caller, and
// serve scripted keys, in-memory files, configuration values, random numbers
// and the draw count that chooses a Press-Enter style.
//
// Time is counted, never waited for: keys are scripted by poll number, so a
// test says "Enter at poll 1002" and runs at full speed.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace recording {

struct Call {
    std::string line;    // e.g. HostPrint("\e[24;33H") or HostPutChar(72)
    int64_t pollsBefore; // how many polls the whole run had made before the call
};

struct ScriptedKey {
    int16_t key;
    int64_t poll; // delivered at this poll, counted from the poll after the previous scripted key
};

// Everything a test can set before it runs the module, and everything the
// fakes recorded. Install() puts a fresh one in place.
struct HostState {
    // The caller.
    int16_t screenLength = 24;
    uint32_t userFlags = 2;
    uint32_t paceValue = 1;

    // Keys, in order. Once they are used up the host waits keyLimit polls and
    // then answers Enter, noting that the script ran out, so a test that
    // forgot a key ends instead of hanging.
    std::vector<ScriptedKey> keys;
    int64_t keyLimit = 2'000'000;
    bool ranOutOfKeys = false;

    // Files by name, and the configuration by key (matched exactly). A missing
    // key writes an empty text unless missingKeyLeavesBuffer is set, in which
    // case the buffer keeps whatever the previous read left there.
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> config;
    bool missingKeyLeavesBuffer = false;

    // HostRandom answers these in turn (the last one repeats); HostCall1
    // answers drawCounts in turn (the last one repeats) and HostCall117
    // hands its argument on, or answers call117Answer when that is set (so a
    // test sees whether HostCall1 gets HostCall117's result).
    std::vector<int16_t> randomNumbers = {0};
    std::vector<int32_t> drawCounts = {1};
    std::optional<int32_t> call117Answer;

    // HostReadChar sets these bits above the character's low 8 bits, for a
    // test that the module uses only the low 8.
    uint16_t readCharHighBits = 0;

    // Called before every poll with the number of polls made so far in the run.
    std::function<void(int64_t)> beforePoll;

    // What happened.
    std::vector<Call> calls;               // every call but HostPollKey, in order
    std::string output;                    // the bytes sent: HostPrint formatted, HostPutChar raw
    std::vector<std::string> printFormats; // the format each HostPrint call was given, unformatted
    int64_t polls = 0;
    int64_t pollsSinceKey = 0;
    size_t nextKey = 0;
    size_t nextRandom = 0;
    size_t nextDrawCount = 0;
    int randomCalls = 0;
    int call117Calls = 0;
    int call1Calls = 0;
    int openFiles = 0;    // opened and not yet closed
    int readsPastEnd = 0; // HostReadChar calls once nothing was left
};

// The state of the host now installed.
HostState& Host();

// Installs a fresh host: fills the call table and the variable block, and
// puts the module's own module-wide state back to how a newly loaded module
// starts. Returns the new state for the test to set up.
HostState& Install();

// Applies the caller's values (screen length, flags, pace) to the user
// record and variable block; Install() and the run helpers call it.
void ApplyCaller();

// Runs ModuleMain the way a host does: start-up, main, exit.
void RunModule(const std::vector<std::string>& arguments);

// The logged lines alone, in order.
std::vector<std::string> CallLines();

// Escapes a byte string the way the log writes texts: \e for the escape
// byte, \xNN for other bytes outside printable ASCII, \" and \\.
std::string Escape(std::string_view bytes);

} // namespace recording
