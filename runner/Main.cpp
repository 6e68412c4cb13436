// colourpager: the host program that runs the display module for one caller
// on the terminal it runs in.
#include <cerrno>
#include <chrono>
#include <exception>
#include <fcntl.h>
#include <initializer_list>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "runner/check/RunCheck.h"
#include "runner/cli/Options.h"
#include "runner/cli/SpeedArgument.h"
#include "runner/config/ConfigFile.h"
#include "runner/connection/PeerAddress.h"
#include "runner/door/CallerSetup.h"
#include "runner/log/SysopLog.h"
#include "runner/session/Session.h"
#include "runner/session/SessionEnd.h"
#include "runner/signals/Signals.h"
#include "runner/text/Quoted.h"
#include "runner/text/StandardInputText.h"
#include "runner/text/TextFile.h"
#include "runner/trace/Trace.h"
#include "runner/wait/TracedWaitPlace.h"
#include "runner/wait/WaitPoint.h"

namespace {

using namespace colourpager;

// A standard descriptor that came closed is given /dev/null, before anything
// else is opened: otherwise the first file opened would take its number, and
// the text to show would be read as the caller's keys (or written to).
void ReserveStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

// Whether a door's standard error is one of its caller's descriptors (a BBS
// that starts stdio doors on the caller's terminal, a super-server that puts
// the caller's socket there): then notices must not go there. Asked again as
// each descriptor that may be the caller's becomes known.
bool StandardErrorIsTheCallers(bool door, std::initializer_list<int> callerDescriptors)
{
    return door && StandardErrorReaches(callerDescriptors);
}

// Where the sysop reads of this run: the log the command line names (or the
// system log), and standard error unless that is the caller's own screen.
SysopLog OpenSysopLog(const Options& options)
{
    SysopLog log;
    std::string problem;
    if (options.logPath) {
        auto opened = SysopLog::OpenFile(*options.logPath);
        if (opened)
            log = std::move(*opened);
        else
            problem = opened.Failure().line + ": the session's line goes to the system log";
    }
    if (options.systemLog || !problem.empty())
        log = SysopLog::SystemLog();
    if (StandardErrorIsTheCallers(options.DoorMode(),
                                  {STDIN_FILENO, STDOUT_FILENO, options.socketDescriptor.value_or(-1)}))
        log.KeepNoticesOffTheCaller();
    if (!problem.empty())
        log.Notice(SysopLog::Severity::Problem, problem);
    return log;
}

// The sysop's trace, when one is asked for. It is the sysop's aid alone: a
// path refused costs the run its trace, not the caller their session, as a
// log refused costs only the log.
std::unique_ptr<Trace> OpenTrace(const Options& options, SysopLog& log, Clock::time_point startedAt)
{
    if (!options.tracePath)
        return nullptr;
    auto opened = Trace::Open(*options.tracePath, startedAt);
    if (!opened) {
        log.Notice(SysopLog::Severity::Problem, opened.Failure().line + ": the run goes on without a trace");
        return nullptr;
    }
    return std::move(*opened);
}

// The drop file read, and what it and the command line tell of the caller.
void TraceDescription(Trace& trace, const CallerDescription& described)
{
    if (described.dropFilePath)
        trace.Line("drop file", Quoted(*described.dropFilePath), " (", FormatName(described.dropFile->kind), ")");
    else
        trace.Line("drop file", "none");
}

// A usage error goes where the sysop looks for the door's lines too: the
// log the command line names, when it can be told, opened by the log's own
// rules; or the system log, unless the error went there already.
void LogUsageError(int argc, char** argv, SysopLog& usageLog, bool toSystemLogAlready, const std::string& problem)
{
    const std::optional<NamedLog> named = LogNamedIn(argc, argv);
    if (!named || (!named->path && toSystemLogAlready))
        return;
    SysopLog log = SysopLog::SystemLog();
    if (named->path) {
        auto opened = SysopLog::OpenFile(*named->path);
        if (!opened) {
            usageLog.Notice(SysopLog::Severity::Problem,
                            opened.Failure().line + ": the usage error was not written there");
            return;
        }
        log = std::move(*opened);
    }
    log.KeepNoticesOffTheCaller();
    log.Notice(SysopLog::Severity::Problem, problem);
}

// The caller's address before the connection is set up, where the command
// line alone says which descriptor is the caller's.
std::optional<std::string> PeerBeforeTheSession(const Options& options)
{
    if (options.socketDescriptor)
        return SocketPeerAddress(*options.socketDescriptor);
    if (options.telnet)
        return SocketPeerAddress(STDIN_FILENO);
    return std::nullopt;
}

// A door's own command line can be wrong too, and so can anything found
// before its log is known: a BBS that starts the door on the caller's
// terminal, or inetd, which gives it the caller's socket, would show the
// caller the problem. It goes to the system log there.
bool UsageGoesToTheSystemLog(int argc, char** argv)
{
    return StandardErrorIsTheCallers(NamesADoorOption(argc, argv), {STDIN_FILENO, STDOUT_FILENO});
}

SysopLog LogBeforeTheOptions(bool toSystemLog)
{
    SysopLog log;
    if (toSystemLog) {
        log = SysopLog::SystemLog();
        log.KeepNoticesOffTheCaller();
    }
    return log;
}

// The line of a run that ended before its session began: the caller's node
// and name in it once the drop file has told them.
void RecordEarlyEnd(SysopLog& log, const Options& options, const CallerProfile* caller,
                    std::chrono::system_clock::time_point began, Clock::time_point startedAt, const SessionEnd& end)
{
    SessionRecord record;
    record.began = began;
    record.peer = PeerBeforeTheSession(options);
    record.file = AbsoluteFileName(options.file);
    if (caller != nullptr) {
        record.node = caller->node;
        record.caller = caller->callerName;
    }
    RecordEnding(record, end);
    record.lasted = Clock::now() - startedAt;
    log.Record(record);
}

int RunColourPager(int argc, char** argv)
{
    const auto began = std::chrono::system_clock::now();
    const auto startedAt = Clock::now();
    ReserveStandardDescriptors();
    // Before any wait (a configuration or a file on a named pipe), so a stop
    // signal ends it.
    BlockFollowedSignals();
    InstallSignalHandlers();
    AllowWaitTimeLeeway();
    const bool usageToSystemLog = UsageGoesToTheSystemLog(argc, argv);
    SysopLog usageLog = LogBeforeTheOptions(usageToSystemLog);
    const auto commandLine = ParseCommandLine(argc, argv);
    if (!commandLine) {
        usageLog.Notice(SysopLog::Severity::Problem, commandLine.Failure().line);
        LogUsageError(argc, argv, usageLog, usageToSystemLog, commandLine.Failure().line);
        return ExitUsage;
    }
    if (!commandLine->options) {
        std::cout << commandLine->shown;
        return ExitNormal;
    }
    const Options& options = *commandLine->options;
    if (options.check)
        return RunCheck(options);
    SysopLog log = OpenSysopLog(options);
    const std::unique_ptr<Trace> trace = OpenTrace(options, log, startedAt);
    if (trace)
        trace->Line("run", options.DoorMode() ? "a door" : "local", ", FILE ", Quoted(options.file));
    // A problem that ends the run before the session, or a stop signal that
    // ends a wait for a named pipe: named, and logged.
    const CallerProfile* knownCaller = nullptr;
    const auto endEarly = [&](int status, std::string problem) {
        const int signal = StopSignal();
        if (signal == 0)
            log.Notice(SysopLog::Severity::Problem, problem);
        const SessionEnd end = signal != 0 ? SessionEnd::BySignal(signal)
                                           : SessionEnd::Failure(std::move(problem), status, false);
        RecordEarlyEnd(log, options, knownCaller, began, startedAt, end);
        const int exitStatus = StopSignal() != 0 ? ExitStatusAfter(StopSignal()) : end.Status();
        TraceLine(trace.get(), "end", "before the session: ", signal != 0 ? "a stop signal" : end.Error(),
                  ", exit status ", exitStatus);
        return exitStatus;
    };
    // The warnings before the session, kept for the session to name again
    // where its first page clears them.
    std::vector<std::string> warnings;
    const auto warn = [&log, &warnings](std::string warning) {
        log.Notice(SysopLog::Severity::Note, warning);
        warnings.push_back(std::move(warning));
    };
    // The module is handed SPEED as it stands; the sysop hears when it
    // does not read the number written.
    if (options.speed)
        if (const auto speed = SpeedReadAsWritten(*options.speed); !speed)
            warn(speed.Failure().line);

    std::optional<ConfigFile> config;
    if (options.configPath) {
        const std::string& path = *options.configPath;
        const auto reportProblem = [&path, &warn](int lineNumber, std::string_view problem) {
            warn(ConfigFile::ProblemLine(path, lineNumber, problem));
        };
        auto loaded = ConfigFile::Load(path, reportProblem);
        // A configuration on a named pipe waits for its writer; a stop ends that wait.
        if (!loaded)
            return endEarly(ExitUsage, loaded.Failure().line);
        config = std::move(*loaded);
    }

    // The drop file first, so that whatever ends the run early is logged
    // with the caller it names.
    auto described = DescribeCaller(options);
    if (!described)
        return endEarly(ExitUsage, described.Failure().line);
    knownCaller = &described->profile;
    if (trace)
        TraceDescription(*trace, *described);
    // Which drop file was read, where it was not the path given; a socket
    // the drop file names may be standard error, which is then the caller's.
    if (const auto& dropFile = described->dropFile;
        dropFile && dropFile->socketHandle && StandardErrorIsTheCallers(options.DoorMode(), {*dropFile->socketHandle}))
        log.KeepNoticesOffTheCaller();
    for (const std::string& notice : described->notices)
        log.Notice(SysopLog::Severity::Note, notice);

    // Opened before the terminal is touched, so that a file that cannot be
    // opened leaves nothing at all on standard output. A named pipe's
    // writer is waited for here too; a stop signal ends that wait. One that
    // came earlier, blocked until a wait, is let in by a look at the wait
    // point, so it too ends the run before the terminal is touched.
    std::unique_ptr<TextFile> file;
    if (NamesStandardInput(options.file)) {
        // A door's standard input is its caller.
        if (options.DoorMode())
            return endEarly(ExitUsage, "FILE " + Quoted(options.file) +
                                           " reads the text from standard input, which in a door is the caller's: "
                                           "name the file to show");
        // The keys' terminal first: a run without one ends before it reads anything.
        auto terminal = KeysTerminal::Open();
        if (!terminal)
            return endEarly(ExitUsage, "FILE " + Quoted(options.file) + ": " + terminal.Failure().line);
        auto read = ReadStandardInputText(options.stdinLimitMegabytes);
        if (StopSignal() != 0)
            return endEarly(ExitFileProblem, Quoted(options.file) + ": stopped");
        if (!read)
            return endEarly(ExitFileProblem, Quoted(options.file) + ": " + read.Failure().line);
        file = std::move(*read);
        if (const auto taken = terminal->TakeStandardInput(); !taken)
            return endEarly(ExitUsage, "FILE " + Quoted(options.file) + ": " + taken.Failure().line);
    } else {
        auto opened = TextFile::Open(options.file);
        if (opened && (*opened)->AwaitWriter())
            WaitFor({.timeout = Clock::duration::zero()});
        if (StopSignal() != 0 || !opened)
            return endEarly(ExitFileProblem, opened ? std::string{} : opened.Failure().line);
        file = std::move(*opened);
    }

    const CallerProfile profile = *knownCaller;
    auto caller = ConnectCaller(options, std::move(*described), trace.get());
    knownCaller = &profile;
    if (!caller)
        return endEarly(ExitUsage, caller.Failure().line);
    CallerSetup& setup = *caller;
    // A socket named in the drop file can be standard error too.
    if (StandardErrorIsTheCallers(options.DoorMode(),
                                  {setup.connection->InputDescriptor(), setup.connection->OutputDescriptor()}))
        log.KeepNoticesOffTheCaller();
    if (setup.notice)
        log.Notice(SysopLog::Severity::Note, *setup.notice);
    // Untraced, the session waits at the system's wait place itself.
    std::optional<TracedWaitPlace> tracedWaits;
    if (trace)
        tracedWaits.emplace(SystemWaitPlace(), *trace);
    Session session(options,
                    {.config = std::move(config),
                     .charset = setup.charset,
                     .ffByte = setup.ffByte,
                     .fileOpenedAhead = std::move(file),
                     .connection = std::move(setup.connection),
                     .caller = setup.profile,
                     .began = began,
                     .warnings = std::move(warnings),
                     .trace = trace.get()},
                    log, tracedWaits ? static_cast<WaitPlace&>(*tracedWaits) : SystemWaitPlace());
    const int status = session.Run();
    if (trace && !trace->WriteProblem().empty())
        log.Notice(SysopLog::Severity::Problem,
                   "--trace " + Quoted(*options.tracePath) + ": " + trace->WriteProblem() + ": the trace stops short");
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return RunColourPager(argc, argv);
    } catch (const std::exception& problem) {
        // The session, if there was one, has restored the terminal on the way
        // here; its log is gone, so the problem goes where a usage error goes.
        try {
            LogBeforeTheOptions(UsageGoesToTheSystemLog(argc, argv))
                .Notice(colourpager::SysopLog::Severity::Problem, problem.what());
        } catch (const std::exception&) {
            // Nowhere left to say it: the status says it.
        }
        return colourpager::ExitFileProblem;
    }
}
