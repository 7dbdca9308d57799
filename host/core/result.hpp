// Outcome of an operation that can fail with a message meant for the user.
// Failures travel as values so that they never cross a C callback as an exception.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace cashlark {

struct Failure {
  std::string message;
  int os_error = 0;  // the system's error number when the failure came from the system, else 0
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const std::string& error() const { return std::get<Failure>(state_).message; }
  int os_error() const { return ok() ? 0 : std::get<Failure>(state_).os_error; }

 private:
  std::variant<T, Failure> state_;
};

// Success without a value, or a failure message.
class Status {
 public:
  Status() = default;
  Status(Failure failure) : failure_(std::move(failure.message)) {}

  bool ok() const { return !failure_.has_value(); }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return *failure_; }

 private:
  std::optional<std::string> failure_;
};

}  // namespace cashlark
