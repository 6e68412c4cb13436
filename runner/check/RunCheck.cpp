/*
 * Takes the options through the loading and planning steps in turn, words each decision as a line
 * of text, and prints the whole at the end. RunCheck drives this; the helpers in the unnamed
 * namespace turn the options and the connection plan into one value or a group of lines. The
 * configuration, the caller, FILE and the connection are settled before the first decision is
 * added, so a refusal returns with nothing on standard output. Warnings may come in at any step,
 * because the report keeps them apart from the decisions and prints them last.
 */
#include "runner/check/RunCheck.h"

#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

#include "runner/cli/ExitStatus.h"
#include "runner/cli/SpeedArgument.h"
#include "runner/config/ConfigFile.h"
#include "runner/connection/BbsTerminal.h"
#include "runner/connection/DescriptorKind.h"
#include "runner/connection/TerminalMode.h"
#include "runner/door/CallerSetup.h"
#include "runner/log/LogFile.h"
#include "runner/log/SysopLog.h"
#include "runner/session/ScreenLength.h"
#include "runner/signals/Signals.h"
#include "runner/text/Quoted.h"
#include "runner/text/StandardInputText.h"
#include "runner/text/TextFile.h"
#include "runner/trace/Trace.h"

namespace colourpager {

namespace {

// The report's lines, "key: value", in the order they are decided.
class Report {
public:
    void Add(std::string key, std::string value) { lines_.emplace_back(std::move(key), std::move(value)); }
    void Warn(std::string warning) { warnings_.push_back(std::move(warning)); }

    void Print() const
    {
        // The text is put together first and written and flushed once, so the warnings follow the
        // decisions whatever order they were added in.
        std::string text;
        for (const auto& [key, value] : lines_)
            text += key + ": " + value + '\n';
        for (const auto& warning : warnings_)
            text += "warning: " + warning + '\n';
        std::cout << text << std::flush;
    }

private:
    std::vector<std::pair<std::string, std::string>> lines_;
    std::vector<std::string> warnings_;
};

// A problem ends the check as it would end the run; so does a stop signal
// that ended a wait for a named pipe's writer.
int Refuse(int status, const std::string& problem)
{
    // The signal is looked at first, because a load that a stop signal broke off also comes back
    // as a failure. After SIGTERM (15) the status is 128 + 15 = 143 and the problem is not told;
    // after SIGHUP it is 0.
    if (const int signal = StopSignal(); signal != 0)
        return ExitStatusAfter(signal);
    SysopLog{}.Notice(SysopLog::Severity::Problem, problem);
    return status;
}

std::string Seconds(std::chrono::seconds seconds)
{
    // Exactly 1 takes the singular, so zero reads "0 seconds".
    return std::to_string(seconds.count()) + (seconds.count() == 1 ? " second" : " seconds");
}

// The rows as the session would choose them, and whether the terminal's
// answer (or a telnet client's report) may still change them.
std::string Rows(const Options& options, const ConnectionPlan& plan)
{
    const CallerProfile& caller = plan.profile;
    // Standard output is measured for these two kinds alone; for the others terminalRows stays
    // empty and the length has to come from another source.
    const bool onTerminal = plan.kind == ConnectionKind::LocalTerminal || plan.kind == ConnectionKind::StdioDoor;
    const std::optional<int> terminalRows = onTerminal ? TerminalRows(STDOUT_FILENO) : std::nullopt;
    const bool door = caller.door;
    const bool bbsTerminal = IsBbsPseudoTerminal(plan.kind == ConnectionKind::StdioDoor, STDOUT_FILENO);
    // The answer stays empty and asked is false because the check puts no question to the
    // terminal. The choice made here is therefore the one that holds when no answer comes, and the
    // text below words it so.
    const ScreenLengthChoice choice = ChooseScreenLength({.commandLine = options.screenLength,
                                                          .window = {.rows = terminalRows, .columns = std::nullopt},
                                                          .windowSetByBbs = bbsTerminal,
                                                          .answered = {},
                                                          .dropFile = caller.pageLength,
                                                          .asked = false});
    const std::string chosen = std::to_string(choice.lines) + " (" + choice.from + ")";
    // A length given as an option is final, so none of the conditions below is added to it.
    if (options.screenLength)
        return chosen;
    // This opening goes in front of whichever ending is returned below, so a telnet caller with
    // ANSI gets both conditions: the client's report first, then the question to the terminal.
    std::string before;
    if (plan.kind == ConnectionKind::TelnetService)
        before = "the client's window size if it reports one, else ";
    if (door && (caller.ansi || caller.askAnsi))
        return before + "asked of the terminal; without an answer " + chosen;
    // Rows are measured for the two terminal kinds and never for TelnetService, so before is empty
    // here and leaving it out loses nothing.
    if (!door && terminalRows)
        return chosen + ", following the window's size";
    return before + chosen;
}

std::string Ansi(const CallerProfile& caller)
{
    // An open question is tested before the ansi field, so no yes or no is printed while the
    // terminal may still decide.
    if (caller.askAnsi)
        return "the terminal's answer (without one: no ANSI)";
    return std::string{caller.ansi ? "yes" : "no"} + " (" + std::string{NameOf(caller.ansiFrom)} + ")";
}

std::string CharsetLine(const ConnectionPlan& plan)
{
    // The plan's charset is the fallback while the question is open, and the decision itself
    // otherwise.
    if (plan.profile.askCharset)
        return "asked of the terminal; without an answer " + std::string{CharsetName(plan.charset)};
    return std::string{CharsetName(plan.charset)} + " (" + std::string{NameOf(plan.profile.charsetFrom)} + ")";
}

// What a byte 0xFF of the file goes out as.
std::string FFByteLine(const Options& options, const ConnectionPlan& plan)
{
    // A settled UTF-8 comes first, since then neither telnet doubling nor the space applies. While
    // the charset is still to be asked, the byte's other treatment is worked out below and the
    // UTF-8 outcome is appended to it.
    if (plan.charset == Charset::Utf8 && !plan.profile.askCharset)
        return "the no-break space in UTF-8";
    const std::string asked = plan.profile.askCharset ? "; the no-break space if the terminal shows UTF-8" : "";
    // A socket counts as telnet only when its data kind says so, while TelnetService counts
    // whatever socketData holds. The test stands before the one for the space, so doubling wins
    // over it.
    const bool onSocket = plan.kind == ConnectionKind::SocketDoor || plan.kind == ConnectionKind::Connect;
    const bool telnet = (onSocket && plan.socketData == SocketData::Telnet) ||
                        plan.kind == ConnectionKind::TelnetService;
    if (telnet)
        return "doubled, as telnet data" + asked;
    if (plan.ffByte == FFByte::AsSpace)
        return "a space, through the BBS's bridge (--keep-ff keeps it)" + asked;
    // The option is credited only in a stdio door; for other kinds the line reads the same with or
    // without it.
    return (options.keepFF && plan.kind == ConnectionKind::StdioDoor ? "as it is (--keep-ff)" : "as it is") + asked;
}

void AddColours(Report& report, const std::optional<ConfigFile>& config)
{
    // One index serves the colours, ConfigFile::ClassName and ColourKeys, so all three must keep
    // the same order of classes. The defaults go through the same loop when there is no
    // configuration file.
    const auto colours = config ? config->Colours() : ConfigFile::DefaultClassColours();
    for (size_t entry = 0; entry < colours.size(); ++entry) {
        const ConfigFile::ClassColour& colour = colours[entry];
        const std::string_view name = ConfigFile::ColourName(colour.number);
        std::string value = std::to_string(colour.number) + (name.empty() ? ", no colour" : " " + std::string{name});
        // The default is tested before the line number, because 0 is read below as a key missing
        // from the file and not as a place in it.
        if (colour.fromDefault)
            value += " (the default)";
        else if (colour.lineNumber == 0)
            value += " (" + std::string{ColourKeys[entry]} + " missing)";
        else
            value += " (" + std::string{ColourKeys[entry]} + ", line " + std::to_string(colour.lineNumber) + ")";
        report.Add("colour of " + std::string{ConfigFile::ClassName(entry)}, value);
    }
}

// Where an option given came from: the options file's line, or the command line.
std::string Source(const Options& options, std::string_view option)
{
    // Nothing found in the file is taken to mean the command line, so ask only about an option
    // known to have been given. AddLimits tests the option's field first.
    return options.FileLineOf(option).value_or("the command line");
}

// A decision the command line made, as the options file's where one of the
// options that makes it came from there.
std::string FromOptionsFile(const Options& options, std::string line, std::initializer_list<std::string_view> deciding)
{
    constexpr std::string_view CommandLine = "(the command line)";
    // The exact phrase is the link to the functions that word the lines: if they came to say it
    // differently, the line would pass through here unchanged and name the wrong source.
    const size_t at = line.find(CommandLine);
    if (at == std::string::npos)
        return line;
    for (const std::string_view option : deciding)
        if (const auto source = options.FileLineOf(option))
            return line.replace(at, CommandLine.size(), "(" + *source + ")");
    return line;
}

// The options the file gave, each with its line, and those the command
// line overrode.
std::string OptionsFileLine(const Options& options)
{
    std::string taken;
    std::string overridden;
    for (const OptionFromFile& option : options.fromOptionsFile) {
        std::string& list = option.overridden ? overridden : taken;
        list += (list.empty() ? "" : ", ") + option.name + " (line " + std::to_string(option.line) + ")";
    }
    // The path is read without a test, so optionsFile must be set; RunCheck calls this only when
    // it is.
    std::string line = Quoted(*options.optionsFile) + ": " + (taken.empty() ? "nothing taken from it" : taken);
    if (!overridden.empty())
        line += "; the command line's in place of " + overridden;
    return line;
}

void AddLimits(Report& report, const Options& options, const CallerProfile& caller)
{
    std::string timeLeft = "none";
    if (caller.timeLeft)
        timeLeft = Seconds(*caller.timeLeft) +
                   (options.timeLeftSeconds ? " (" + Source(options, "--time-left") + ")" : " (the drop file)");
    report.Add("time left", timeLeft);
    const std::string idleFrom = options.idleTimeoutSeconds ? " (" + Source(options, "--idle-timeout") + ")"
                                                            : " (the default)";
    // A limit of zero means there is none and reads "never", still followed by its source:
    // --idle-timeout 0 gives "never (the command line)".
    report.Add("idle timeout",
               (caller.idleTimeout.count() == 0 ? std::string{"never"} : Seconds(caller.idleTimeout)) + idleFrom);
}

void AddLog(Report& report, const Options& options, const ConnectionPlan& plan)
{
    std::string log = "none: no session line";
    // A log the run would refuse sends its lines to the system log, as the run says.
    bool logRefused = false;
    if (options.logPath) {
        log = "file " + Quoted(*options.logPath);
        // The refusal is remembered as well as warned of, because the notices line further down
        // must not promise a log file that cannot be used.
        if (const auto checked = CheckLogFileWithoutWriting(*options.logPath); !checked) {
            logRefused = true;
            log = "the system log, in place of " + log;
            report.Warn("--log " + Quoted(*options.logPath) + ": " + checked.Failure().line +
                        ": the session's line goes to the system log");
        }
    } else if (options.systemLog) {
        log = "the system log";
    }
    report.Add("log", log);
    // As the run keeps notices off a door's standard error when that is the
    // caller's own connection.
    const int socket = plan.socket.value_or(-1);
    // A door without a socket passes -1, which is no descriptor. A local run skips the comparison
    // and keeps standard error even where it shares the terminal.
    const bool offStandardError = plan.profile.door && StandardErrorReaches({STDIN_FILENO, STDOUT_FILENO, socket});
    std::string notices = "standard error";
    if (offStandardError)
        notices = options.logPath && !logRefused ? "the log file, else the system log (standard error is the caller's)"
                                                 : "the system log (standard error is the caller's)";
    report.Add("notices", notices);
}

// As the run opens its trace: one it would refuse, it goes on without.
void AddTrace(Report& report, const Options& options)
{
    if (!options.tracePath) {
        report.Add("trace", "none");
        return;
    }
    const std::string file = "file " + Quoted(*options.tracePath);
    // An empty problem means the file would be accepted; any text is the reason it would not.
    if (const std::string problem = TraceFileProblemWithoutWriting(*options.tracePath); !problem.empty()) {
        report.Add("trace", "none, in place of " + file);
        report.Warn("--trace " + Quoted(*options.tracePath) + ": " + problem + ": the run goes on without a trace");
        return;
    }
    report.Add("trace", file);
}

} // namespace

int RunCheck(const Options& options)
{
    // The steps below stand in the order of their refusals: where several things are wrong, the
    // first one met decides the status and the message.
    Report report;
    if (options.speed)
        if (const auto speed = SpeedReadAsWritten(*options.speed); !speed)
            report.Warn(speed.Failure().line);

    std::optional<ConfigFile> config;
    if (options.configPath) {
        const std::string& path = *options.configPath;
        // A bad line becomes a warning and the load goes on, while a failed load ends the check.
        // The callback may hold path and report by reference, since both outlive the load.
        auto loaded = ConfigFile::Load(path, [&path, &report](int lineNumber, std::string_view problem) {
            report.Warn(ConfigFile::ProblemLine(path, lineNumber, problem));
        });
        if (!loaded)
            return Refuse(ExitUsage, loaded.Failure().line);
        config = std::move(*loaded);
    }

    const auto described = DescribeCaller(options);
    if (!described)
        return Refuse(ExitUsage, described.Failure().line);

    // FILE is opened as the run opens it; standard input is left for the run.
    std::string file = Quoted(options.file);
    // The name for standard input is caught before any open is tried. In a door it is refused with
    // the usage status, not the file one, because the fault lies in the combination of options.
    if (NamesStandardInput(options.file)) {
        if (options.DoorMode())
            return Refuse(ExitUsage,
                          "FILE " + Quoted(options.file) + " is standard input, which in a door is the caller's");
        file = "standard input (not read by --check)";
    } else if (const auto opened = TextFile::Open(options.file); !opened) {
        return Refuse(ExitFileProblem, opened.Failure().line);
    }

    const auto planned = PlanConnection(options, *described);
    if (!planned)
        return Refuse(ExitUsage, planned.Failure().line);
    // From here on the caller's profile is taken from the plan; the earlier description is used
    // only for the drop file's path and kind.
    const ConnectionPlan& plan = *planned;

    if (options.optionsFile)
        report.Add("options file", OptionsFileLine(options));
    report.Add("mode", plan.profile.door ? "door" : "local");
    report.Add("connection", DescribedConnection(options, plan) +
                                 (plan.kind == ConnectionKind::Connect ? " (not connected by --check)" : ""));
    if (plan.notice)
        report.Add("connection found", *plan.notice);
    report.Add("file", file);
    // A path goes together with a parsed drop file: the kind is read without a test of its own.
    report.Add("drop file", described->dropFilePath ? Quoted(*described->dropFilePath) + " (" +
                                                          std::string{FormatName(described->dropFile->kind)} + ")"
                                                    : std::string{"none"});
    // The wording helpers know that an option decided, not where it was written. The list beside
    // each names the options able to make that decision, so that the source can be put right
    // afterwards.
    report.Add("rows", FromOptionsFile(options, Rows(options, plan), {"--screen-length"}));
    report.Add("ANSI", FromOptionsFile(options, Ansi(plan.profile), {"--ansi", "--no-ansi"}));
    report.Add("charset", FromOptionsFile(options, CharsetLine(plan), {"--charset"}));
    report.Add("byte 0xFF", FromOptionsFile(options, FFByteLine(options, plan), {"--keep-ff"}));
    // Dropped keys are tested first, so the delay is named only where it comes with keys being
    // kept in a door.
    report.Add("keys before the first page", plan.profile.dropTypeAhead ? "dropped (typed for the BBS)"
                                             : plan.profile.door && options.keyDelayPolls != 0
                                                 ? "kept (--key-delay-polls)"
                                                 : "kept");
    AddColours(report, config);
    AddLimits(report, options, plan.profile);
    AddLog(report, options, plan);
    AddTrace(report, options);
    // Warnings do not change the status: a report that lists some still ends with 0.
    report.Print();
    return ExitNormal;
}

} // namespace colourpager
