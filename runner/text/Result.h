// What a step of the host that can fail gives back: its value, or the
// problem that stopped it; for a step that makes nothing (Result<void>),
// that it did what it was for, or the problem. Every fallible step of the
// host (the command line, the configuration, FILE and the files the module
// opens, the drop file, the caller's connection, the log) answers in this
// one shape; the caller decides what a problem costs (the exit status, a
// notice, a way round it).
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace colourpager {

// Why a step failed: one line, without the program's name, escaped as every
// message is (Quoted.h). It names what failed where the step knows it
// (`"door.sys":9: minutes left "abc" is not a number`); a caller that
// knows more puts that in front.
struct Problem {
    std::string line;

    bool operator==(const Problem&) const = default;
};

// What a Result's value may be made from: anything its value is made from
// but a problem.
template <typename Made, typename Value>
concept MakesValueOf = std::constructible_from<Value, Made> && !std::same_as<std::remove_cvref_t<Made>, Problem>;

template <typename Value>
class Result {
public:
    // A step returns what it made as it stands: a socket's descriptor for
    // an optional one, a text for a string.
    template <MakesValueOf<Value> Made = Value>
    Result(Made&& value) : outcome_(std::in_place_index<0>, std::forward<Made>(value))
    {
    }

    Result(Problem problem) : outcome_(std::in_place_index<1>, std::move(problem)) {}

    // Whether the step gave its value.
    explicit operator bool() const { return outcome_.index() == 0; }

    Value& operator*() { return std::get<0>(outcome_); }
    const Value& operator*() const { return std::get<0>(outcome_); }
    Value* operator->() { return &std::get<0>(outcome_); }
    const Value* operator->() const { return &std::get<0>(outcome_); }

    // Only when the step failed.
    const Problem& Failure() const { return std::get<1>(outcome_); }

    bool operator==(const Result&) const = default;

private:
    std::variant<Value, Problem> outcome_;
};

// A step that makes nothing: `return {};` when it did what it was for.
template <>
class Result<void> {
public:
    Result() = default;
    Result(Problem problem) : problem_(std::move(problem)) {}

    // Whether the step did what it was for.
    explicit operator bool() const { return !problem_; }

    // Only when the step failed.
    const Problem& Failure() const { return *problem_; }

    bool operator==(const Result&) const = default;

private:
    std::optional<Problem> problem_;
};

} // namespace colourpager
