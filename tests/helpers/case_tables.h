// The named case tables in tests/cases/, which the native tests and the
// page's tests both run, so that a rule kept in both languages cannot drift.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/helpers/test_support.h"

namespace traceloom::testing {

// The parsed table; throws, naming the file, when it is missing or not JSON.
inline nlohmann::json read_case_table(const std::string& name) {
  const std::string path = std::string(TRACELOOM_CASES_DIR) + "/" + name;
  const std::optional<std::string> text = read_file(path);
  if (!text) throw std::runtime_error("cannot read the case table " + path);
  try {
    return nlohmann::json::parse(*text);
  } catch (const nlohmann::json::parse_error& error) {
    throw std::runtime_error("the case table " + path + " is not JSON: " + error.what());
  }
}

}  // namespace traceloom::testing
