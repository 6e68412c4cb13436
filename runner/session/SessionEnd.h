// How a session ends: one value, set where its cause happens (the first
// cause holds), and read by everything that follows it: the walk of the
// module out of its display, the closing bytes, the sysop's record and the
// exit status. A run that ends before its session begins ends the same way.
// Once made, an end changes only by the one transition below, never by a
// field edited from outside.
#pragma once

#include <csignal>
#include <string>
#include <utility>

#include "runner/cli/ExitStatus.h"
#include "runner/log/SessionRecord.h"
#include "runner/pace/Deadlines.h"

namespace colourpager {

class SessionEnd {
public:
    static SessionEnd ReadToEnd() { return SessionEnd{Ending::ReadToEnd}; }
    static SessionEnd StoppedAt(int page)
    {
        SessionEnd end{Ending::Stopped};
        end.page_ = page;
        return end;
    }
    // The caller's input ended or a write found them gone.
    static SessionEnd HungUp()
    {
        SessionEnd end{Ending::HungUp};
        end.callerReachable_ = false;
        return end;
    }
    // A stop signal: a hang-up for SIGHUP (the line dropped), else the signal itself.
    static SessionEnd BySignal(int signal)
    {
        SessionEnd end{signal == SIGHUP ? Ending::HungUp : Ending::Signal};
        end.status_ = ExitStatusAfter(signal);
        end.signal_ = signal;
        return end;
    }
    // A time limit that passed, with the line that tells the caller why.
    static SessionEnd TimeLimit(Deadlines::Passed passed, std::string callerLine)
    {
        SessionEnd end{passed == Deadlines::Passed::Idle ? Ending::Idle : Ending::TimeUp};
        end.callerLine_ = std::move(callerLine);
        return end;
    }
    // callerReachable: whether the closing bytes may still go out (not when
    // nothing was shown, nor once the output has failed).
    static SessionEnd Failure(std::string error, int status, bool callerReachable)
    {
        SessionEnd end{Ending::Error};
        end.status_ = status;
        end.error_ = std::move(error);
        end.callerReachable_ = callerReachable;
        return end;
    }
    // The session cut short by an exception: what it said. The caller's
    // terminal still gets its closing bytes, if it can.
    static SessionEnd Fault(std::string what)
    {
        SessionEnd end{Ending::Fault};
        end.status_ = ExitFileProblem;
        end.error_ = std::move(what);
        return end;
    }

    // The caller is found gone, or the output failed, after the end was
    // set (a write of the closing bytes, say): nothing more goes out to
    // them. The one change an end takes, and it is never undone.
    void CallerGone() { callerReachable_ = false; }

    Ending Kind() const { return ending_; }
    int Status() const { return status_; }              // the exit status it gives
    int Page() const { return page_; }                  // for Stopped: the page the caller answered n at
    int Signal() const { return signal_; }              // for Signal, and for a hang-up a SIGHUP told of
    const std::string& Error() const { return error_; } // for Error and Fault: what went wrong, one line
    // For Idle and TimeUp: why, told to the caller last.
    const std::string& CallerLine() const { return callerLine_; }
    // Whether the closing bytes may still go to the caller.
    bool CallerReachable() const { return callerReachable_; }
    bool IsTimeLimit() const { return ending_ == Ending::Idle || ending_ == Ending::TimeUp; }

private:
    explicit SessionEnd(Ending ending) : ending_(ending) {}

    Ending ending_;
    int status_ = ExitNormal;
    int page_ = 0;
    int signal_ = 0;
    std::string error_;
    std::string callerLine_;
    bool callerReachable_ = true;
};

// The record's ending as the session's end says it; a fault's text leads
// the detail, since the record's error is an error's alone.
inline void RecordEnding(SessionRecord& record, const SessionEnd& end)
{
    record.ending = end.Kind();
    record.stoppedAtPage = end.Page();
    record.signal = end.Signal();
    if (end.Kind() == Ending::Fault)
        record.detail = end.Error();
    else
        record.error = end.Error();
}

} // namespace colourpager
