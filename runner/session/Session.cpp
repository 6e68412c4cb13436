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
#include "runner/session/ClosingBytes.h"
#include "runner/signals/Signals.h"
#include "runner/text/FileHead.h"
#include "runner/text/Quoted.h"
#include "runner/text/Utf8Text.h"

namespace colourpager {

namespace {

// A waiting prompt makes one system call per slice, not one per poll.
constexpr std::chrono::milliseconds WaitSlice{4};

// How the session ends, as the trace tells it: in the log's words, and
// whether the caller can still be sent its closing bytes.
std::string TracedEnd(const SessionEnd& end)
{
    SessionRecord record;
    RecordEnding(record, end);
    return EndingText(record) + (end.CallerReachable() ? "" : ", the caller out of reach");
}

uint32_t SeedOf(const Options& options)
{
    if (options.seed)
        return *options.seed;
    std::random_device source;
    return source();
}

// What the log's line says of a session from its start: when, who, and
// FILE as the log names it, from the directory at the start.
SessionRecord RecordAtStart(std::chrono::system_clock::time_point began, const CallerProfile& caller,
                            const std::string& file)
{
    SessionRecord record;
    record.began = began;
    record.node = caller.node;
    record.caller = caller.callerName;
    record.file = AbsoluteFileName(file);
    return record;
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
      files_(
          options.file, std::move(start.fileOpenedAhead), [this](int descriptor) { return AwaitFileData(descriptor); },
          [this] { return FollowDisplayChange(); }),
      notices_(std::move(start.warnings)),
      deadlines_(start.caller.timeLeft, start.caller.idleTimeout, waits.Now()),
      log_(log),
      known_(RecordAtStart(start.began, start.caller, options.file)),
      startedAt_(waits.Now()),
      typeAheadToDrop_(start.caller.dropTypeAhead)
{
    log_.WaitAt(lentPlace_);
}

// A session that never ran its display (Run not called) still hands the
// terminal back and logs its line.
Session::~Session()
{
    Finish(SessionEnd::Fault("the session ended before its display ran"));
}

int Session::Run()
{
    InstallModuleHost(*this);
    std::memset(HostVariableBlock, 0, sizeof HostVariableBlock);
    StoreUserRecordAddress(userRecord_);
    StorePaceValue(options_.pace);
    // An exception that cuts the session short is logged as what ended it,
    // the terminal handed back before it goes on to main.
    try {
        ShowFile();
    } catch (const std::exception& problem) {
        Finish(SessionEnd::Fault(problem.what()));
        throw;
    } catch (...) {
        Finish(SessionEnd::Fault("an unknown exception"));
        throw;
    }
    return Finish(SessionEnd::ReadToEnd());
}

void Session::ShowFile()
{
    FollowWindowSize();
    CheckTimeLimits();
    // The caller's idle time starts with the first page, once the client has
    // answered (or not) what it was asked.
    AwaitNegotiation();
    const bool ansiScreen = InspectFile() && !options_.recolour;
    const std::optional<int> columns = ChooseColumns(CallerScreen());
    display_ = ChooseDisplay({.callerAnsi = caller_.ansi, .columns = columns, .ansiScreen = ansiScreen});
    StoreUserFlags(userRecord_, display_.colour ? UserFlagAnsiDisplay : 0);
    TraceLine(trace_, "display", display_.colour ? "the module's, in colour" : "the host's plain one", " (ANSI ",
              caller_.ansi, ", FILE an ANSI screen ", ansiScreen, ", a narrow screen ",
              columns && *columns < PlainPager::WidestColumns, ")");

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
}

void Session::EndSession(SessionEnd end)
{
    if (end_)
        return;
    end_ = std::move(end);
    if (trace_ != nullptr)
        trace_->Line("end", TracedEnd(*end_));
    pace_.EndQuietPolls();
    DisplayChanged();
    output_.EndModuleBytes();
    if (!end_->CallerReachable() || end_->IsTimeLimit())
        output_.Discard();
}

void Session::LoseCaller(SessionEnd end)
{
    EndSession(std::move(end));
    end_->CallerGone();
    output_.Discard();
}

int Session::Finish(SessionEnd end)
{
    if (finalStatus_)
        return *finalStatus_;
    EndSession(std::move(end));
    // A stop cuts the page short: what the caller has not taken yet is
    // dropped, and the closing bytes go out only if they can at once.
    const bool stopped = StopSignal() != 0;
    if (stopped)
        output_.Discard();
    else
        FlushOutput();
    const ClosingBytes closing = ChooseClosingBytes({.door = caller_.door,
                                                     .outputIsTerminal = connection_->OutputIsTerminal(),
                                                     .ansi = caller_.ansi,
                                                     .promptShowing = promptShowing_,
                                                     .stopped = stopped},
                                                    *end_);
    if (!closing.bytes.empty()) {
        output_.SendRaw(closing.bytes);
        switch (closing.wait) {
        case ClosingWait::None:
            FlushWithoutWaiting();
            break;
        case ClosingWait::Grace:
            FlushWithin(ClosingLineGrace);
            break;
        case ClosingWait::AsLongAsItTakes:
            FlushOutput();
            break;
        }
    }
    connection_->AwaitDelivery(waits_);
    output_.Discard();
    connection_->Restore();
    log_.WaitAt(OutsideSessionPlace());
    files_.CloseAll();
    // Notices before the session went to standard error on the terminal the
    // pages have cleared since; where standard error goes elsewhere they
    // still stand.
    notices_.Tell(log_, !caller_.door && connection_->OutputIsTerminal() &&
                            StandardErrorReaches({connection_->OutputDescriptor()}));
    log_.Record(Record());
    int status = end_->Status();
    if (notices_.AnyProblem() && status == ExitNormal)
        status = ExitFileProblem;
    // A stop that came while the session ended (or while the log took its
    // line) ends the run as a stop all the same.
    if (const int signal = StopSignal(); signal != 0)
        status = ExitStatusAfter(signal);
    TraceLine(trace_, "finish", "exit status ", status, ", pages ", pages_.Pages(), ", bytes sent ",
              output_.BytesWritten());
    finalStatus_ = status;
    return status;
}

SessionRecord Session::Record() const
{
    SessionRecord record = known_;
    record.peer = connection_->PeerAddress();
    record.charset = std::string{CharsetName(output_.CharsetInUse())};
    record.rows = screenLength_.lines;
    record.ansi = caller_.ansi;
    RecordEnding(record, *end_);
    record.lasted = waits_.Now() - startedAt_;
    record.pages = pages_.Pages();
    record.bytes = output_.BytesWritten();
    const auto addDetail = [&record](const std::string& detail) {
        if (!detail.empty())
            record.detail += (record.detail.empty() ? "" : "; ") + detail;
    };
    addDetail(display_.detail);
    if (const size_t transliterated = files_.TransliteratedInClosed(); transliterated > 0)
        addDetail(std::to_string(transliterated) + (transliterated == 1 ? " character" : " characters") +
                  " transliterated");
    return record;
}

[[gnu::hot]] void Session::HandleSignalNotes()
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

ScreenKnown Session::CallerScreen() const
{
    return {.commandLine = options_.screenLength,
            .window = {.rows = connection_->Rows(), .columns = connection_->Columns()},
            .windowSetByBbs = connection_->OnBbsPseudoTerminal(),
            .answered = {.rows = probe_.Rows(), .columns = probe_.Columns()},
            .dropFile = caller_.pageLength,
            .asked = probe_.Asks()};
}

void Session::FollowWindowSize()
{
    const int16_t before = screenLength_.lines;
    screenLength_ = ChooseScreenLength(CallerScreen());
    StoreScreenLength(userRecord_, screenLength_.lines);
    if (screenLength_.lines != before)
        TraceLine(trace_, "rows", screenLength_.lines, ", from ", screenLength_.from);
    // The module draws its next frame on the new bottom row; the last one
    // would stay on the old one, frozen, until the next page.
    if (promptShowing_ && !end_ && screenLength_.lines != before && before > 0)
        output_.SendRaw("\033[" + std::to_string(before) + ";1H\033[2K");
}

bool Session::InspectFile()
{
    TextFile* file = files_.OpenedAhead();
    if (file == nullptr)
        return false;
    const FileHead head = LookAtHead(file->Head(Utf8DetectionWindow));
    const bool utf8 = options_.fileCharset == CharsetChoice::Utf8 ||
                      (options_.fileCharset == CharsetChoice::Auto && IsUtf8Text(head.text));
    if (!options_.fileCharsetName.empty())
        file->ReadInCharset(options_.fileCharsetName);
    else if (utf8)
        file->ReadAsUtf8();
    if (head.looksBinary)
        notices_.Note(Quoted(options_.file) + " may be a binary file (a NUL in its first " +
                      std::to_string(BinaryLookWindow) + " bytes): shown all the same");
    return head.ansiScreen;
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
