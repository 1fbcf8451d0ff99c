/*
 * Both functions take their text from the generic error category. describe_os_error appends the
 * number, as in "(os error 2)"; os_error_reason rewords only ELOOP.
 */
#include "support/os_error.h"

#include <cerrno>
#include <system_error>

namespace traceloom {

std::string describe_os_error(int error_number) {
  return std::generic_category().message(error_number) + " (os error " +
         std::to_string(error_number) + ")";
}

std::string os_error_reason(int error_number) {
  if (error_number == ELOOP) return "symbolic link loop";
  return std::generic_category().message(error_number);
}

}  // namespace traceloom
