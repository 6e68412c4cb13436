// One caller's session: the module run once under this host, from filling
// its call table to the terminal handed back.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "host/HostServices.h"
#include "host/HostVariables.h"
#include "runner/config/ConfigFile.h"
#include "runner/input/KeyInput.h"
#include "runner/cli/Options.h"
#include "runner/output/OutputBuffer.h"
#include "runner/pace/OutputCadence.h"
#include "runner/pace/PaceClock.h"
#include "runner/connection/Terminal.h"
#include "runner/text/TextFile.h"

namespace colourpager {

// Exit statuses.
inline constexpr int ExitNormal = 0;      // a normal end, and a caller who left
inline constexpr int ExitFileProblem = 1; // FILE could not be opened or read, or output failed
inline constexpr int ExitUsage = 2;

class Session {
public:
    // Takes over the terminal: raw mode on standard input (when it is one)
    // until the session ends. The file to show, opened already, serves the
    // module's first open of it.
    Session(const Options& options, std::optional<ConfigFile> config, Charset charset,
            std::unique_ptr<TextFile> fileOpenedAhead);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the module and ends the session; the exit status.
    int Run();

    // The host operations, as the call table's functions serve them.
    void Send(std::string_view moduleBytes);
    int16_t PollKey();
    int16_t Random();
    HostFileHandle OpenFile(const char* name, const char* mode);
    int16_t ReadChar(HostFileHandle file);
    int16_t AtEnd(HostFileHandle file);
    void CloseFile(HostFileHandle file);
    void ReadConfig(const char* key, char* buffer, int16_t limit);
    void ShowPlainly(const char* name);

private:
    // The one way out, on every path: output flushed (with the closing reset
    // when standard output is a terminal), the terminal restored, problems
    // named on standard error. Later calls do nothing. The exit status.
    int Finish(int status);

    // Ends the process from inside the module (see PollKey).
    [[noreturn]] void Leave(int status);

    // Ends the session if a stop signal came or the caller is gone.
    void LeaveIfStopped();
    void FollowWindowSize();

    // Pays off the time owed in one wait that ends early when a key comes.
    void WaitOwedTime();

    Options options_;
    std::optional<ConfigFile> config_;
    bool outputIsTerminal_;
    RawMode rawMode_;
    OutputBuffer output_;
    KeyInput keys_;
    PaceClock pace_;
    OutputCadence cadence_;
    uint64_t bytesSentAtLastPoll_ = 0;
    std::mt19937 random_;
    uint8_t userRecord_[UserRecordSize] = {};
    struct OpenTextFile {
        std::string name;
        std::unique_ptr<TextFile> file;
    };
    std::map<HostFileHandle, OpenTextFile> openFiles_;
    std::unique_ptr<TextFile> fileOpenedAhead_; // until the module opens it
    std::vector<std::string> problems_; // named on standard error at the end
    bool fileNotOpened_ = false;
    bool finished_ = false;
    int finalStatus_ = ExitNormal;
};

} // namespace colourpager
