#include "runner/door/CallerSetup.h"

#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runner/connection/LocalConnection.h"
#include "runner/connection/TelnetConnection.h"
#include "runner/door/DropFile.h"

namespace colourpager {

namespace {

// A door waits this long for a key before it gives its node back.
constexpr std::chrono::seconds DoorIdleTimeout{300};

bool IsOpen(int descriptor)
{
    return ::fcntl(descriptor, F_GETFD) != -1;
}

bool IsOpenSocket(int descriptor)
{
    struct stat status {};
    return ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

// Locally, the module's bytes go out as UTF-8 only to a terminal whose locale
// expects it; a door's caller gets code page 437, which the BBS or the
// caller's terminal converts if need be.
Charset ChooseCharset(const Options& options, bool door)
{
    if (options.charset)
        return *options.charset;
    if (door)
        return Charset::Cp437;
    std::setlocale(LC_ALL, "");
    const bool utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    return ::isatty(STDOUT_FILENO) == 1 && utf8Locale ? Charset::Utf8 : Charset::Cp437;
}

} // namespace

std::variant<CallerSetup, std::string> SetUpCaller(const Options& options)
{
    CallerSetup setup;
    CallerProfile& profile = setup.profile;
    profile.door = options.DoorMode();
    profile.ansi = !options.noAnsi;

    // A BBS that starts stdio doors on a pseudo-terminal may still write
    // DOOR32.SYS naming a socket the door never inherited: then the
    // connection is standard input and output.
    std::optional<int> socket = options.socketDescriptor;
    if (options.dropFile) {
        const DropFileReading reading = LoadDropFile(*options.dropFile);
        if (const auto* problem = std::get_if<DropFileProblem>(&reading))
            return problem->message;
        const DropFile& dropFile = std::get<DropFile>(reading);
        profile.ansi = profile.ansi && dropFile.ansi;
        profile.pageLength = dropFile.pageLength;
        profile.timeLeft = dropFile.timeLeft;
        if (!socket && !options.telnet && dropFile.socketHandle && IsOpenSocket(*dropFile.socketHandle))
            socket = dropFile.socketHandle;
    }
    if (options.timeLeftSeconds)
        profile.timeLeft = std::chrono::seconds{*options.timeLeftSeconds};
    profile.idleTimeout = options.idleTimeoutSeconds ? std::chrono::seconds{*options.idleTimeoutSeconds}
                          : profile.door            ? DoorIdleTimeout
                                                    : std::chrono::seconds{0};

    if (socket) {
        if (!IsOpen(*socket))
            return "--socket " + std::to_string(*socket) + ": no such open descriptor";
        setup.connection = std::make_unique<TelnetConnection>(*socket, *socket, TelnetFilter::Mode::Data,
                                                              "the caller's connection");
    } else if (options.telnet) {
        setup.connection = std::make_unique<TelnetConnection>(STDIN_FILENO, STDOUT_FILENO, TelnetFilter::Mode::Service,
                                                              "the caller's connection");
    } else {
        setup.connection = std::make_unique<LocalConnection>(STDIN_FILENO, STDOUT_FILENO,
                                                             profile.door ? SignalKeys::AsKeys : SignalKeys::Keep);
    }
    setup.charset = ChooseCharset(options, profile.door);
    return setup;
}

} // namespace colourpager
