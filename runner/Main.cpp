// colourpager: the host program that runs the display module for one caller
// on the terminal it runs in.
#include <clocale>
#include <cstring>
#include <exception>
#include <iostream>
#include <langinfo.h>
#include <unistd.h>

#include "runner/config/ConfigFile.h"
#include "runner/cli/Options.h"
#include "runner/cli/Quoted.h"
#include "runner/session/Session.h"
#include "runner/signals/Signals.h"
#include "runner/connection/Terminal.h"
#include "runner/text/TextFile.h"

namespace {

using namespace colourpager;

// The module's bytes go out as UTF-8 only to a terminal whose locale expects it.
Charset ChooseCharset(const Options& options)
{
    if (options.charset)
        return *options.charset;
    std::setlocale(LC_ALL, "");
    const bool utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return IsTerminal(STDOUT_FILENO) && utf8Locale ? Charset::Utf8 : Charset::Cp437;
}

int RunColourPager(int argc, char** argv)
{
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
            std::cerr << "colourpager: " << error << '\n';
            return ExitUsage;
        }
    }

    // Opened before the terminal is touched, so that a file that cannot be
    // opened leaves nothing at all on standard output.
    std::string error;
    auto file = TextFile::Open(options.file, error);
    if (!file) {
        std::cerr << "colourpager: " << Quoted(options.file) << ": " << error << '\n';
        return ExitFileProblem;
    }

    const Charset charset = ChooseCharset(options);
    InstallSignalHandlers();
    Session session(options, std::move(config), charset, std::move(file));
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
