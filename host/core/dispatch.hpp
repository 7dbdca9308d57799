// Runs a command of the page by its name with the JSON object of its named arguments.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace cashlark {

struct CommandReply {
  enum class Kind { text, null, error };
  Kind kind = Kind::null;
  std::string text;  // the result for `text`, the message for `error`

  static CommandReply of_text(std::string value) { return {Kind::text, std::move(value)}; }
  static CommandReply of_null() { return {Kind::null, {}}; }
  static CommandReply of_error(std::string message) { return {Kind::error, std::move(message)}; }
};

// `args` must be an object (members a command does not know are ignored); anything else is
// refused with a message naming the command.
CommandReply dispatch_command(std::string_view name, const nlohmann::json& args);

}  // namespace cashlark
