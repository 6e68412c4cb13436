// Parameterised cases that carry a name: the name makes the test's name and
// is what a failure prints, rather than a dump of the case's bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// For INSTANTIATE_TEST_SUITE_P: each case's test is named by its name field.
struct CaseName {
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

// Found by argument-dependent lookup for the case types that the test files
// keep in their own unnamed namespace, which this one joins.
namespace {

template <typename Case>
requires requires(const Case& c)
{
    std::string(c.name);
}
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

} // namespace
