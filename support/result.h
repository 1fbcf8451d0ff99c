// Failures as values: Result<T> holds either a value or an Error.
//
// An Error carries the fixed text that callers may show (for example "Unable to
// parse OTDR file"), its kind for callers that act on the failure, and,
// separately, a detail and byte offset meant only for diagnostics. No exception
// crosses a module boundary; functions that can fail return Result and callers
// test it, return early and add context.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace traceloom {

// What a caller may do about a failure is decided on its kind, never on its
// text, so that rewording a text changes no behaviour.
enum class ErrorKind {
  other,      // shown as it is; nothing tells it apart
  not_found,  // what was asked for is not there (a trace that was never opened)
  unusable,   // the input was read whole but holds nothing this use can take
              // (a trace without samples to plot)
};

class Error {
 public:
  static constexpr std::size_t kNoOffset = std::numeric_limits<std::size_t>::max();

  explicit Error(std::string message, std::string detail = {}, std::size_t offset = kNoOffset)
      : message_(std::move(message)), detail_(std::move(detail)), offset_(offset) {}
  Error(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)), offset_(kNoOffset) {}

  ErrorKind kind() const { return kind_; }
  // The text meant for the caller's user.
  const std::string& message() const { return message_; }
  // What went wrong, for diagnostics only.
  const std::string& detail() const { return detail_; }
  // Byte position of the fault in the input, or kNoOffset.
  std::size_t offset() const { return offset_; }

  // Prefixes the detail with where the fault was met ("key events: comment").
  Error with_context(const std::string& context) && {
    detail_ = detail_.empty() ? context : context + ": " + detail_;
    return std::move(*this);
  }

 private:
  ErrorKind kind_ = ErrorKind::other;
  std::string message_;
  std::string detail_;
  std::size_t offset_;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // The value is moved or copied straight into place: a decoded record is
  // large, and a by-value parameter would move it twice.
  Result(T&& value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: implicit by design
  Result(const T& value) : state_(std::in_place_index<0>, value) {}        // NOLINT
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}  // NOLINT

  bool has_value() const { return state_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const Error& error() const& { return std::get<1>(state_); }
  Error&& error() && { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, Error> state_;
};

// Success carries no value.
struct Ok {};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Ok) {}  // NOLINT: implicit by design
  Result(Error error) : error_(std::move(error)) {}  // NOLINT

  bool has_value() const { return !error_.has_value(); }
  explicit operator bool() const { return has_value(); }
  const Error& error() const& { return *error_; }
  Error&& error() && { return std::move(*error_); }

 private:
  // Empty on success, so succeeding builds no Error.
  std::optional<Error> error_;
};

}  // namespace traceloom
