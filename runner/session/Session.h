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

#include "module/binding/HostCallTable.h"
#include "module/binding/HostVariables.h"
#include "runner/cli/ExitStatus.h"
#include "runner/cli/Options.h"
#include "runner/config/ConfigFile.h"
#include "runner/connection/Connection.h"
#include "runner/door/CallerProfile.h"
#include "runner/input/KeyInput.h"
#include "runner/log/SessionRecord.h"
#include "runner/log/SysopLog.h"
#include "runner/operations/ModuleHost.h"
#include "runner/output/CallerOutput.h"
#include "runner/pace/Deadlines.h"
#include "runner/pace/KeyPace.h"
#include "runner/plain/PlainDisplay.h"
#include "runner/probe/TerminalProbe.h"
#include "runner/session/DisplayChoice.h"
#include "runner/session/PageCount.h"
#include "runner/session/ScreenLength.h"
#include "runner/session/SessionEnd.h"
#include "runner/session/SessionNotices.h"
#include "runner/text/OpenTextFiles.h"
#include "runner/trace/Trace.h"
#include "runner/wait/WaitPlace.h"
#include "runner/wait/WaitPoint.h"

namespace colourpager {

class Session final : public ModuleHost, private PaceWaits, private PlainDisplayHost {
public:
    // What a session starts from: the caller as Main set them up.
    struct Start {
        std::optional<ConfigFile> config;
        Charset charset = Charset::Cp437;
        FFByte ffByte = FFByte::AsIs;              // what a 0xFF the connection sends as itself becomes
        std::unique_ptr<TextFile> fileOpenedAhead; // serves the module's first open of the file
        std::unique_ptr<Connection> connection;
        CallerProfile caller;
        std::chrono::system_clock::time_point began; // when the run started
        // The notices given before the session began (the configuration's
        // problems, SPEED's): a local terminal's first page clears them
        // away, so they are named again at the end.
        std::vector<std::string> warnings{};
        Trace* trace = nullptr; // the sysop's trace of the run, when one was asked for
    };

    // Takes over the caller's connection until the session ends. The log
    // takes the session's notices and, at the end, its line; the session
    // reads the time and waits at the wait place, and lends it to the log
    // until it hands the terminal back.
    Session(const Options& options, Start start, SysopLog& log, WaitPlace& waits = SystemWaitPlace());
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Runs the module and ends the session; the exit status, for the
    // process to exit with.
    int Run();

    // The host operations, as the call table's adapter passes them on. Once
    // the session has an end, the module is walked out of its display: its
    // bytes go nowhere, every poll answers its prompt and every read finds
    // the file's end, until it returns.
    // None of the four checks for the end itself, on every call: the end
    // takes the output's room from the module's bytes, which then go the
    // rare way and are dropped, and has the next read noted.
    void Print(const char* /*format*/, std::string_view text) override { output_.Send(text); }
    void PutChar(uint8_t byte) override { output_.SendByte(byte); }
    // A poll between two visits to the wait point that finds nothing and
    // follows no output is only counted, by the pace: a waiting prompt's
    // polls then cost almost nothing. No signal can be noted meanwhile,
    // since the followed signals come in at the wait point only; whatever
    // ends the session, and a read of the file, ends the run of such polls.
    int16_t PollKey() override
    {
        if (pace_.TakeQuietPoll(output_.ModuleOutputMark())) [[likely]]
            return 0;
        return PollKeyFully();
    }
    int16_t Random() override;
    HostFileHandle OpenFile(const char* name, const char* mode) override;
    int16_t ReadChar(HostFileHandle file) override { return files_.ReadChar(file); }
    bool AtEnd(HostFileHandle file) override { return files_.AtEnd(file); }
    void CloseFile(HostFileHandle file) override;
    // The configuration name the module hands back is element 0 of its
    // argument vector: the file the session loaded at start-up, or an empty text.
    void ReadConfig(const char* configName, const char* key, char* buffer, int16_t limit) override;
    void MenuFunction(int16_t number, const char* text) override;

private:
    // The module run to its return: the caller's record filled, after the
    // questions to the terminal, the display chosen; what it sent last
    // written out.
    void ShowFile();

    // The first read of the module's file since its display changed (a
    // prompt was answered, a page may begin) or the session ended, as the
    // open files note it: what the read means is seen to before it is made;
    // whether it is. Once the session has ended, nothing the module reads
    // is shown, and every read finds the file's end.
    bool FollowDisplayChange()
    {
        promptShowing_ = false;
        pace_.EndQuietPolls(); // a poll after it shows the prompt again
        if (end_)
            return false;
        pages_.FileRead();
        return true;
    }

    // The module's display changed (or the session ended): the next read
    // of its file follows that first. The first read, which begins page 1,
    // does too.
    void DisplayChanged() { files_.NoteBeforeNextRead(); }

    // The session's end, where its cause happens: the first one holds, and
    // the module is walked out of its display from here on.
    void EndSession(SessionEnd end);

    // A write found the caller gone, or the output failed: the session ends
    // so unless something ended it before, and nothing more goes out to
    // them either way.
    void LoseCaller(SessionEnd end);

    // The sysop's record of the session as it ends.
    SessionRecord Record() const;

    // The one way out, on every path, for the end given unless one is set
    // already: output flushed (with the closing bytes where they belong),
    // the terminal restored, problems named on standard error, the record
    // logged. Later calls do nothing. The exit status.
    int Finish(SessionEnd end);

    // Acts on what the signal handlers noted: a stop ends the session (or,
    // while it is ending, cuts its output short), a suspension hands the
    // terminal back while the process is stopped, a new window size is taken.
    void HandleSignalNotes();
    void Suspend();
    void FollowWindowSize();

    // All that is known of the caller's screen now, for ScreenLength's choice.
    ScreenKnown CallerScreen() const;

    // Writes out everything pending, waiting for room as long as it takes;
    // a stop, a caller gone or a write error ends the session (or, once it
    // has ended, drops what is left).
    void FlushOutput();

    // Writes what the output takes within the time given (none: as long as
    // it takes); the rest is dropped.
    void FlushWithin(Clock::duration grace);
    void FlushWithoutWaiting() { FlushWithin(Clock::duration::zero()); }

    // The host's plain display of the file.
    void ShowPlainly(const char* name);

    // Every wait of the session: bounded by the caller's time limits, and
    // followed by what the signals noted and the limits say.
    Wake Wait(WaitRequest request);

    // The session's place as it lends it to the code it calls that waits
    // (the log, the closing line's grace): the session's clock, and waits
    // after which the session has acted on the signals' notes but a stop's
    // (WaitUntil's rule). Until the session ends such a wait is one of its
    // own, bounded by the time limits, which end it at their moment; after,
    // its time is the lender's own.
    class LentPlace final : public WaitPlace {
    public:
        explicit LentPlace(Session& session) : session_(session) {}
        Clock::time_point Now() override { return session_.waits_.Now(); }
        Wake Wait(const WaitRequest& request) override;

    private:
        Session& session_;
    };

    // The nearest moment a time limit ends the session, if any.
    std::optional<Clock::time_point> NearestDeadline() const;

    // Ends the session if a time limit has passed.
    void CheckTimeLimits();

    // Sends what the connection's protocol owes the caller (telnet answers).
    void SendProtocolBytes();

    // Reads the caller's keys that have come; restarts the idle clock when
    // new ones came, and follows a new window size.
    void TakeInput();
    // After a wait: takes the input when the wait found some, or when the
    // idle check read some aside and what it brought is still to be seen to.
    void TakeInputAfter(Wake wake);

    // A poll in full: the quiet polls before it counted, signals' notes and
    // the pace seen to, a key taken; then how many quiet polls may follow.
    int16_t PollKeyFully();

    // One poll's time counted, and paid at the wait point once a slice is
    // owed (without a pace, every poll passes the wait point); then what the
    // poll finds.
    std::optional<uint8_t> PollAtPace();

    // The pace's waits, at the session's wait point.
    Clock::time_point Now() override { return waits_.Now(); }
    void FlushBeforeWait() override;
    bool WaitForKeys(Clock::duration timeout, bool watchInput) override;

    // Waits for the next key and takes it (the plain display's pause).
    uint8_t WaitForKey() override;

    // At a door's first wait for a key, once the first page is drawn: the
    // keys that came before it were typed for the BBS (the Enter after a
    // chain's number, say), and are dropped, as door kits drop them at the
    // start. What came with them that is no key (the terminal's answers, a
    // telnet client's negotiation) is taken as ever.
    void DropTypeAhead();

    // Gives a telnet client a moment to answer our offers, and the caller's
    // terminal to answer our questions, before the first page.
    void AwaitNegotiation();

    // Asks the caller's terminal what nothing else tells (its rows, its
    // charset, whether it speaks ANSI at all); only a door asks.
    void AskTerminal();

    // Erases what the questions drew and acts on the answers (or their
    // absence): the screen length, ANSI and the charset the first page takes.
    void SettleAnswers();

    // Decides, from the file's first bytes, how its text is written; whether
    // it is a screen drawn in ANSI already, for the display's choice.
    bool InspectFile();

    // The plain display's needs of the session.
    void SendFileByte(uint8_t byte) override;
    void SendPauseBytes(std::string_view bytes) override;
    int CurrentScreenLength() override;
    bool SessionStillRuns() override;
    bool CallerStillThere() override;
    void PageBegins(int pages) override
    {
        pages_.PlainPageBegins(pages);
        DisplayChanged();
    }

    // Waits for the caller's input (or a signal) for at most the time given,
    // watching the input while the queue has room; whether keys are queued
    // after it.
    bool AwaitInput(std::optional<Clock::duration> timeout);

    // The timeout of a wait for keys, cut short to when held bytes go on as keys.
    std::optional<Clock::duration> UntilHeldKeysDue(std::optional<Clock::duration> timeout) const;

    // Waits until the descriptor of the file being read has something (a
    // FIFO's writer may pause); false when the session is ending.
    bool AwaitFileData(int descriptor);

    Options options_;
    WaitPlace& waits_;
    Trace* trace_; // none: nothing is traced
    LentPlace lentPlace_{*this};
    CallerProfile caller_;
    std::optional<ConfigFile> config_;
    std::unique_ptr<Connection> connection_;
    CallerOutput output_;
    TerminalProbe probe_; // before keys_, whose replies it takes out
    KeyInput keys_;
    KeyPace pace_;
    std::mt19937 random_;
    uint8_t userRecord_[UserRecordSize] = {};
    OpenTextFiles files_;
    SessionNotices notices_; // named on standard error at the end
    Deadlines deadlines_;
    SysopLog& log_;
    SessionRecord known_;         // what the log's line says from the start: when, who, which file
    Clock::time_point startedAt_; // when the session started, on its own clock
    PageCount pages_;
    ScreenLengthChoice screenLength_; // the one the module pages by, and where it came from
    std::optional<SessionEnd> end_;   // how the session ends, once that is known
    DisplayChoice display_;           // colour or plain, and why plain for a caller with ANSI
    // A prompt of the module's is on the bottom row: the module polls for
    // keys only in its prompts, and reads its file only once one is over.
    bool promptShowing_ = false;
    // The input was read at a time limit's check, outside a wait for keys:
    // what the read brought besides keys is still to be seen to.
    bool inputReadAside_ = false;
    bool typeAheadToDrop_;           // a door behind a BBS, before its first wait for a key
    std::optional<int> finalStatus_; // the exit status, once the session has finished
};

} // namespace colourpager
