// How a session ends: one value, set where its cause happens (the first
// cause holds), and read by everything that follows it: the walk of the
// module out of its display, the closing bytes, the sysop's record and the
// exit status. A run that ends before its session begins ends the same way.
#pragma once

#include <csignal>
#include <string>
#include <utility>

#include "runner/cli/ExitStatus.h"
#include "runner/log/SessionRecord.h"

namespace colourpager {

struct SessionEnd {
    Ending ending = Ending::ReadToEnd;
    int status = ExitNormal; // the exit status it gives
    int page = 0;            // for Stopped: the page the caller answered n at
    int signal = 0;          // for Signal, and for a hang-up a SIGHUP told of
    std::string error;       // for Error: what went wrong, one line
    std::string callerLine;  // for Idle and TimeUp: why, told to the caller last
    // Whether the closing bytes may still go to the caller: not once the
    // caller is gone or the output has failed, nor when nothing was shown.
    bool callerReachable = true;

    static SessionEnd ReadToEnd() { return {}; }
    static SessionEnd StoppedAt(int page)
    {
        SessionEnd end;
        end.ending = Ending::Stopped;
        end.page = page;
        return end;
    }
    // The caller's input ended or a write found them gone.
    static SessionEnd HungUp()
    {
        SessionEnd end;
        end.ending = Ending::HungUp;
        end.callerReachable = false;
        return end;
    }
    // A stop signal: a hang-up for SIGHUP (the line dropped), else the signal itself.
    static SessionEnd BySignal(int signal)
    {
        SessionEnd end;
        end.ending = signal == SIGHUP ? Ending::HungUp : Ending::Signal;
        end.status = ExitStatusAfter(signal);
        end.signal = signal;
        return end;
    }
    static SessionEnd TimeLimit(Ending ending, std::string callerLine)
    {
        SessionEnd end;
        end.ending = ending;
        end.callerLine = std::move(callerLine);
        return end;
    }
    static SessionEnd Failure(std::string error, int status, bool callerReachable)
    {
        SessionEnd end;
        end.ending = Ending::Error;
        end.status = status;
        end.error = std::move(error);
        end.callerReachable = callerReachable;
        return end;
    }

    bool IsTimeLimit() const { return ending == Ending::Idle || ending == Ending::TimeUp; }
};

// The record's ending as the session's end says it.
inline void RecordEnding(SessionRecord& record, const SessionEnd& end)
{
    record.ending = end.ending;
    record.stoppedAtPage = end.page;
    record.signal = end.signal;
    record.error = end.error;
}

} // namespace colourpager
