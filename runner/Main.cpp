// colourpager: the host program that runs the display module for one caller
// on the terminal it runs in.
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <unistd.h>

#include "runner/cli/Options.h"
#include "runner/config/ConfigFile.h"
#include "runner/door/CallerSetup.h"
#include "runner/session/Session.h"
#include "runner/signals/Signals.h"
#include "runner/text/Quoted.h"
#include "runner/text/TextFile.h"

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

int RunColourPager(int argc, char** argv)
{
    ReserveStandardDescriptors();
    // Before any wait (a configuration or a file on a named pipe), so a stop
    // signal ends it.
    InstallSignalHandlers();
    const CommandLine commandLine = ParseCommandLine(argc, argv);
    if (!commandLine.options)
        return commandLine.exitStatus;
    const Options& options = *commandLine.options;

    std::optional<ConfigFile> config;
    if (options.configPath) {
        const std::string& path = *options.configPath;
        // "NAME":LINE: for a line's problem, "NAME": for the whole file's.
        const auto reportProblem = [&path](int lineNumber, std::string_view problem) {
            std::cerr << "colourpager: " << Quoted(path);
            if (lineNumber > 0)
                std::cerr << ':' << lineNumber;
            std::cerr << ": " << problem << '\n';
        };
        std::string error;
        config = ConfigFile::Load(path, reportProblem, error);
        if (!config) {
            // A configuration on a named pipe waits for its writer; a stop ends that wait.
            if (StopSignal() != 0)
                return ExitStatusAfter(StopSignal());
            std::cerr << "colourpager: " << error << '\n';
            return ExitUsage;
        }
    }

    // Opened before the terminal is touched, so that a file that cannot be
    // opened leaves nothing at all on standard output. A named pipe's open
    // waits for its writer; a stop signal ends that wait.
    std::string error;
    auto file = TextFile::Open(options.file, error, [] { return StopSignal() == 0; });
    if (StopSignal() != 0)
        return ExitStatusAfter(StopSignal());
    if (!file) {
        std::cerr << "colourpager: " << Quoted(options.file) << ": " << error << '\n';
        return ExitFileProblem;
    }

    auto caller = SetUpCaller(options);
    if (const auto* problem = std::get_if<std::string>(&caller)) {
        // So does a drop file on a named pipe.
        if (StopSignal() != 0)
            return ExitStatusAfter(StopSignal());
        std::cerr << "colourpager: " << *problem << '\n';
        return ExitUsage;
    }
    CallerSetup& setup = std::get<CallerSetup>(caller);
    Session session(options, std::move(config), setup.charset, std::move(file), std::move(setup.connection),
                    setup.profile);
    return session.Run();
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return RunColourPager(argc, argv);
    } catch (const std::exception& problem) {
        // The session, if there was one, has restored the terminal on the way here.
        std::cerr << "colourpager: " << problem.what() << '\n';
        return colourpager::ExitFileProblem;
    }
}
