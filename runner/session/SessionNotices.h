// What a session has to tell the sysop once it is over: the notes and the
// problems it met, and the warnings given before it began. They are named
// after the terminal is handed back, since a line written in mid-session
// would land on the caller's page.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runner/log/SysopLog.h"

namespace colourpager {

class SessionNotices {
public:
    explicit SessionNotices(std::vector<std::string> warningsBefore) : warningsBefore_(std::move(warningsBefore)) {}

    // Worth the sysop's knowing; the run does not fail for it.
    void Note(std::string note) { notes_.push_back(std::move(note)); }

    // What went wrong: the run fails with it.
    void Problem(std::string problem) { problems_.push_back(std::move(problem)); }

    bool AnyProblem() const { return !problems_.empty(); }

    // Everything to the log, the notes before the problems; first the
    // warnings given before the session again, when the first page has
    // cleared them from the terminal they went to.
    void Tell(SysopLog& log, bool warningsAgain) const
    {
        if (warningsAgain)
            for (const auto& warning : warningsBefore_)
                log.Notice(SysopLog::Severity::Note, warning);
        for (const auto& note : notes_)
            log.Notice(SysopLog::Severity::Note, note);
        for (const auto& problem : problems_)
            log.Notice(SysopLog::Severity::Problem, problem);
    }

private:
    std::vector<std::string> warningsBefore_;
    std::vector<std::string> notes_;
    std::vector<std::string> problems_;
};

} // namespace colourpager
