#include "support/exception_text.h"

#include <exception>
#include <new>

namespace traceloom {

std::string describe_current_exception() noexcept {
  // Building the text may itself run out of memory: the fixed texts are short
  // enough to be kept inside the string object, with no allocation.
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& failure) {
    try {
      return failure.what();
    } catch (...) {
      return "internal error";
    }
  } catch (...) {
    return "internal error";
  }
}

}  // namespace traceloom
