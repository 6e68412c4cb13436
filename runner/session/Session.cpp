// One caller's session: its life from the call table filled to the terminal
// handed back, the signals it follows, and the host's simple operations.
#include "runner/session/Session.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "module/binding/HostCallTable.h"
#include "module/binding/HostVariables.h"
#include "module/binding/ModuleBinding.h"
#include "runner/operations/CallTable.h"
#include "runner/plain/PlainPager.h"
#include "runner/signals/Signals.h"
#include "runner/text/FileHead.h"
#include "runner/text/Quoted.h"
#include "runner/text/Utf8Text.h"

namespace colourpager {

namespace {

// A waiting prompt makes one system call per slice, not one per poll.
constexpr std::chrono::milliseconds WaitSlice{4};

// Puts the caller's terminal back in its usual colour, at the left of a line
// of its own, so the shell's prompt (or the BBS's menu) comes up as it should.
constexpr std::string_view ClosingReset = "\033[0m\r\n";

// What erases a prompt left on the bottom row: the row blanked in the usual
// colour, the cursor at its left.
constexpr std::string_view PromptErasure = "\033[0m\r\033[2K";

// How long the line telling the caller why the session ends may wait for room.
constexpr std::chrono::seconds ClosingLineGrace{1};

// How the session ends, as the trace tells it: in the log's words, and
// whether the caller can still be sent its closing bytes.
std::string TracedEnd(const SessionEnd& end)
{
    SessionRecord record;
    RecordEnding(record, end);
    return EndingText(record) + (end.callerReachable ? "" : ", the caller out of reach");
}

uint32_t SeedOf(const Options& options)
{
    if (options.seed)
        return *options.seed;
    std::random_device source;
    return source();
}

} // namespace

Session::Session(const Options& options, Start start, SysopLog& log, WaitPlace& waits)
    : options_(options),
      waits_(waits),
      trace_(start.trace),
      caller_(start.caller),
      config_(std::move(start.config)),
      connection_(std::move(start.connection)),
      output_(
          *connection_, start.charset, [this] { FlushOutput(); }, start.ffByte),
      probe_(start.trace),
      keys_(
          *connection_, options.keyDelayPolls, &probe_.Replies(), [this] { return waits_.Now(); }, start.trace),
      pace_(std::chrono::microseconds{options.pollMicroseconds}, WaitSlice, keys_),
      random_(SeedOf(options)),
      files_(options.file, std::move(start.fileOpenedAhead),
             [this](int descriptor) { return AwaitFileData(descriptor); }),
      charset_(start.charset),
      warnings_(std::move(start.warnings)),
      deadlines_(start.caller.timeLeft, start.caller.idleTimeout, waits.Now()),
      log_(log),
      began_(start.began),
      startedAt_(waits.Now()),
      fileInLog_(AbsoluteFileName(options.file)),
      typeAheadToDrop_(start.caller.dropTypeAhead)
{
    log_.WaitAt(lentPlace_);
}

Session::~Session()
{
    Finish();
}

int Session::Run()
{
    InstallModuleHost(*this);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    StoreUserRecordAddress(userRecord_);
    StorePaceValue(options_.pace);
    FollowWindowSize();
    CheckTimeLimits();
    // The caller's idle time starts with the first page, once the client has
    // answered (or not) what it was asked.
    AwaitNegotiation();
    InspectFile();
    // The module's display is 80 columns wide: on a narrower screen every
    // prompt frame would wrap and scroll the page away.
    if (const auto columns = CallerColumns(); columns && *columns < PlainPager::WidestColumns) {
        narrowScreen_ = true;
        if (caller_.ansi && !ansiFileShownPlainly_)
            detail_ = std::to_string(*columns) + " columns: shown plainly";
    }
    const bool colourDisplay = caller_.ansi && !ansiFileShownPlainly_ && !narrowScreen_;
    StoreUserFlags(userRecord_, colourDisplay ? UserFlagAnsiDisplay : 0);
    TraceLine(trace_, "display", colourDisplay ? "the module's, in colour" : "the host's plain one", " (ANSI ",
              caller_.ansi, ", FILE an ANSI screen ", ansiFileShownPlainly_, ", a narrow screen ", narrowScreen_, ")");

    // Element 0 the configuration name, 1 the file, 2 the speed when given;
    // the count is of the elements after element 0.
    std::vector<std::string> texts{options_.configPath.value_or(""), options_.file};
    if (options_.speed)
        texts.push_back(*options_.speed);
    std::vector<char*> vector;
    for (auto& text : texts)
        vector.push_back(text.data());
    vector.push_back(nullptr);

    if (!end_) {
        ModuleStartUp();
        ModuleMain(static_cast<int16_t>(texts.size() - 1), vector.data());
        ModuleExit();
    }
    // What the module sent last reaches the caller before the file counts as
    // read to its end: a caller gone by then has hung up.
    if (!end_)
        FlushOutput();
    EndSession(SessionEnd::ReadToEnd());
    return Finish();
}

void Session::EndSession(SessionEnd end)
{
    if (end_)
        return;
    end_ = std::move(end);
    if (trace_ != nullptr)
        trace_->Line("end", TracedEnd(*end_));
    quietPollsLeft_ = 0;
    readNeedsNoting_ = true;
    if (!end_->callerReachable || end_->IsTimeLimit())
        output_.Discard();
}

int Session::Finish()
{
    if (finished_)
        return finalStatus_;
    EndSession(SessionEnd::ReadToEnd());
    // A stop cuts the page short: what the caller has not taken yet is
    // dropped, and the closing reset goes out only if it can at once.
    const bool stopped = StopSignal() != 0;
    if (stopped)
        output_.Discard();
    else
        FlushOutput();
    // A door's caller goes back to the BBS, a local user to the shell: either
    // way the terminal is left in its usual colour at the start of a line. A
    // caller without the colour display never gets an escape sequence.
    if ((caller_.door || connection_->OutputIsTerminal()) && end_->callerReachable) {
        // A prompt left on a local terminal's bottom row would stay above the
        // shell's prompt: it is erased first, as the plain display's is.
        if (promptShowing_ && !caller_.door && caller_.ansi)
            output_.SendRaw(PromptErasure);
        output_.SendRaw(caller_.ansi ? ClosingReset : ClosingReset.substr(ClosingReset.find('\r')));
        if (!end_->callerLine.empty())
            output_.SendRaw(end_->callerLine + "\r\n");
        if (stopped)
            FlushWithoutWaiting();
        else if (end_->IsTimeLimit())
            FlushWithin(ClosingLineGrace);
        else
            FlushOutput();
    }
    connection_->AwaitDelivery(waits_);
    output_.Discard();
    connection_->Restore();
    log_.WaitAt(OutsideSessionPlace());
    files_.CloseAll();
    // Notices before the session went to standard error on the terminal the
    // pages have cleared since; where standard error goes elsewhere they
    // still stand.
    if (!caller_.door && connection_->OutputIsTerminal() && StandardErrorReaches({connection_->OutputDescriptor()}))
        for (const auto& warning : warnings_)
            log_.Notice(SysopLog::Severity::Note, warning);
    for (const auto& note : notes_)
        log_.Notice(SysopLog::Severity::Note, note);
    for (const auto& problem : problems_)
        log_.Notice(SysopLog::Severity::Problem, problem);
    log_.Record(Record());
    int status = end_->status;
    if (!problems_.empty() && status == ExitNormal)
        status = ExitFileProblem;
    // A stop that came while the session ended (or while the log took its
    // line) ends the run as a stop all the same.
    if (const int signal = StopSignal(); signal != 0)
        status = ExitStatusAfter(signal);
    TraceLine(trace_, "finish", "exit status ", status, ", pages ", pages_.Pages(), ", bytes sent ",
              output_.BytesWritten());
    finished_ = true;
    finalStatus_ = status;
    return status;
}

SessionRecord Session::Record() const
{
    SessionRecord record;
    record.began = began_;
    record.node = caller_.node;
    record.caller = caller_.callerName;
    record.peer = connection_->PeerAddress();
    record.file = fileInLog_;
    record.charset = std::string{CharsetName(charset_)};
    record.rows = screenLength_.lines;
    record.ansi = caller_.ansi;
    RecordEnding(record, *end_);
    record.lasted = waits_.Now() - startedAt_;
    record.pages = pages_.Pages();
    record.bytes = output_.BytesWritten();
    record.detail = detail_;
    if (transliterated_ > 0)
        record.detail += (record.detail.empty() ? "" : "; ") + std::to_string(transliterated_) +
                         (transliterated_ == 1 ? " character" : " characters") + " transliterated";
    return record;
}

void Session::HandleSignalNotes()
{
    if (const int signal = StopSignal(); signal != 0)
        EndSession(SessionEnd::BySignal(signal));
    if (TakeSuspendRequest())
        Suspend();
    if (TakeContinuation())
        connection_->Resume();
    if (TakeWindowChange())
        FollowWindowSize();
}

// The terminal is handed back before the process stops, and taken again
// when it goes on, so a shell in between finds it as it left it.
void Session::Suspend()
{
    FlushWithoutWaiting();
    connection_->Suspend();
    TraceLine(trace_, "signal", "a suspension: the terminal handed back, the process stopped until continued");
    SuspendProcess();
    TakeContinuation();
    connection_->Resume();
    FollowWindowSize();
}

std::optional<int> Session::CallerColumns() const
{
    const std::optional<int> window = connection_->Columns();
    if (connection_->OnBbsPseudoTerminal())
        return probe_.Columns() ? probe_.Columns() : window;
    return window ? window : probe_.Columns();
}

void Session::FollowWindowSize()
{
    const int16_t before = screenLength_.lines;
    const std::optional<int> rows = connection_->Rows();
    const bool bbsTerminal = connection_->OnBbsPseudoTerminal();
    screenLength_ = ChooseScreenLength({.commandLine = options_.screenLength,
                                        .window = bbsTerminal ? std::nullopt : rows,
                                        .answered = answeredRows_,
                                        .pseudoTerminal = bbsTerminal ? rows : std::nullopt,
                                        .dropFile = caller_.pageLength,
                                        .asked = probe_.Asks()});
    StoreScreenLength(userRecord_, screenLength_.lines);
    if (screenLength_.lines != before)
        TraceLine(trace_, "rows", screenLength_.lines, ", from ", screenLength_.from);
    // The module draws its next frame on the new bottom row; the last one
    // would stay on the old one, frozen, until the next page.
    if (promptShowing_ && !end_ && screenLength_.lines != before && before > 0)
        output_.SendRaw("\033[" + std::to_string(before) + ";1H\033[2K");
}

void Session::InspectFile()
{
    TextFile* file = files_.OpenedAhead();
    if (file == nullptr)
        return;
    const FileHead head = LookAtHead(file->Head(Utf8DetectionWindow));
    const bool utf8 = options_.fileCharset == CharsetChoice::Utf8 ||
                      (options_.fileCharset == CharsetChoice::Auto && IsUtf8Text(head.text));
    if (!options_.fileCharsetName.empty())
        file->ReadInCharset(options_.fileCharsetName);
    else if (utf8)
        file->ReadAsUtf8();
    // A screen drawn in ANSI already would have its sequences cut apart by
    // the module's colours: the host's display shows it as it stands.
    if (caller_.ansi && !options_.recolour && head.ansiScreen) {
        ansiFileShownPlainly_ = true;
        detail_ = "an ANSI screen: shown as it stands";
    }
    if (head.looksBinary)
        notes_.push_back(Quoted(options_.file) + " may be a binary file (a NUL in its first " +
                         std::to_string(BinaryLookWindow) + " bytes): shown all the same");
}

int16_t Session::Random()
{
    // The generator's top 15 bits: 0 to 32767.
    return static_cast<int16_t>(random_() >> 17);
}

void Session::ReadConfig(const char* /*configName*/, const char* key, char* buffer, int16_t limit)
{
    const std::string value = config_ ? config_->Value(key).value_or("") : "";
    const size_t length = std::min(value.size(), static_cast<size_t>(std::max<int16_t>(limit, 0)));
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
}

void Session::MenuFunction(int16_t number, const char* text)
{
    if (number == PlainDisplayMenuFunction && !end_)
        ShowPlainly(text);
}

} // namespace colourpager
