/*
 * Checks run_catching, which runs a callable and turns what it throws into text, or into an absent
 * value when the callable returns normally. The table covers a normal return, two allocation
 * failures that map to the same text, a standard exception whose what() text passes through, and a
 * thrown value that is not an exception.
 */
#include "support/exception_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

namespace traceloom {
namespace {

struct ThrowCase {
  const char* name;
  std::function<void()> body;
  std::optional<std::string> text;  // absent when the body finishes
};

void PrintTo(const ThrowCase& value, std::ostream* out) { *out << value.name; }

const ThrowCase kCases[] = {
    {"Finishes", [] {}, std::nullopt},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, "out of memory"},
    {"ArrayTooLong", [] { throw std::bad_array_new_length(); }, "out of memory"},
    {"StandardException", [] { throw std::runtime_error("type_error.316: invalid UTF-8 byte"); },
     "type_error.316: invalid UTF-8 byte"},
    {"NotAnException", [] { throw 42; }, "internal error"},
};

class RunCatching : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(RunCatching, TurnsWhatIsThrownIntoText) { EXPECT_EQ(run_catching(GetParam().body), GetParam().text); }

// Test names come from each case's name field, so names must stay unique and usable as
// identifiers.
INSTANTIATE_TEST_SUITE_P(Table, RunCatching, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace traceloom
