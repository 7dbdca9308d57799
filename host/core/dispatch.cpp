/*
 * Turns a command name and its JSON arguments into one call of a storage function, and the result
 * into a CommandReply. dispatch_command picks the branch by name, reads the arguments through one
 * Arguments object and hands the call to run_checked, which makes it only if no argument was
 * refused. Arguments must therefore be read before run_checked. A refused argument, a failed
 * storage call and an unknown name all come back as error replies.
 */
#include "dispatch.hpp"

#include <nlohmann/json.hpp>
#include <cstdint>
#include <optional>

#include "commands.hpp"

namespace cashlark {

namespace {

// Reads the named text arguments of one call; the first problem is kept as the call's rejection.
class Arguments {
 public:
  // Arguments that are not an object (a text, a number, an array, null) are refused, so that a
  // mistaken call never acts on the main profile as if it had no arguments.
  Arguments(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {
    if (!args_.is_object()) {
      problem_ = "command `" + command_ + "` takes its arguments as an object, not " + args_.type_name();
    }
  }

  // An argument given as null is found but is not a text, so it is refused; the empty text is
  // accepted. After an earlier problem nothing more is read, so the first message stays.
  std::string required(const char* name) {
    if (problem_) return {};
    auto it = find(name);
    if (!it) {
      problem_ = "command `" + command_ + "` is missing required argument `" + name + "`";
      return {};
    }
    return text(name, **it);
  }

  // Missing or null means the empty text.
  std::string optional(const char* name) {
    if (problem_) return {};
    auto it = find(name);
    if (!it || (*it)->is_null()) return {};
    return text(name, **it);
  }

  // A row number or count: a whole number from 0 up.
  std::size_t count(const char* name) {
    if (problem_) return 0;
    auto it = find(name);
    if (!it) {
      problem_ = "command `" + command_ + "` is missing required argument `" + name + "`";
      return 0;
    }
    const nlohmann::json& v = **it;
    // The JSON parser stores 5 as unsigned; a value built in C++ from a signed int is stored as
    // signed and taken by the next check. Both -1 and 3.0 are refused, the latter because it is a
    // floating-point number.
    if (v.is_number_unsigned()) return v.get<std::size_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::size_t>(v.get<std::int64_t>());
    problem_ = "argument `" + std::string(name) + "` of command `" + command_ + "` must be a whole number from 0, not " +
               (v.is_number() ? std::string("that number") : std::string(v.type_name()));
    return 0;
  }

  const std::optional<std::string>& problem() const { return problem_; }

 private:
  // The pointer leads into the caller's JSON, so nothing is copied; nullopt means the key is
  // absent, which callers can tell from a key set to null.
  std::optional<const nlohmann::json*> find(const char* name) const {
    auto it = args_.find(name);
    if (it == args_.end()) return std::nullopt;
    return &*it;
  }

  std::string text(const char* name, const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    problem_ = "argument `" + std::string(name) + "` of command `" + command_ + "` must be a text, not " +
               value.type_name();
    return {};
  }

  std::string command_;
  // A reference: the caller's JSON must outlive this object, which dispatch_command keeps for one
  // call only.
  const nlohmann::json& args_;
  std::optional<std::string> problem_;
};

CommandReply reply_of(const Status& status) {
  return status ? CommandReply::of_null() : CommandReply::of_error(status.error());
}

CommandReply reply_of(const Result<std::string>& result) {
  return result ? CommandReply::of_text(result.value()) : CommandReply::of_error(result.error());
}

// A refused argument reads as the empty text or 0, so running the command in spite of a problem
// could save an empty document.
template <class Run>
CommandReply run_checked(Arguments& arguments, Run run) {
  if (arguments.problem()) return CommandReply::of_error(*arguments.problem());
  return run();
}

}  // namespace

CommandReply dispatch_command(std::string_view name, const nlohmann::json& args) {
  Arguments a(name, args);
  if (name == "load_data") {
    auto profile = a.optional("profile");
    auto id = a.optional("id");
    return run_checked(a, [&] { return CommandReply::of_text(load_data(profile, id)); });
  }
  if (name == "read_failure") {
    auto document = a.required("document");
    auto profile = a.optional("profile");
    return run_checked(a, [&] {
      auto failure = read_failure(document, profile);
      if (!failure) return CommandReply::of_error(failure.error());
      // Null says that no failed load is on record, unlike the error reply for an unknown document
      // name.
      if (!failure.value()) return CommandReply::of_null();
      nlohmann::json answer = {{"path", failure.value()->path}, {"message", failure.value()->message}};
      // The path may hold bytes that are not UTF-8; dump's default handler would throw on them,
      // while this one writes the replacement character.
      return CommandReply::of_text(answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    });
  }
  if (name == "save_data") {
    // The order of reading decides which problem is reported: with both content and profile wrong,
    // the message names content.
    auto content = a.required("content");
    auto profile = a.optional("profile");
    auto expect = a.optional("expect");
    auto id = a.optional("id");
    return run_checked(a, [&] { return reply_of(save_data(content, profile, expect, id)); });
  }
  if (name == "patch_data") {
    auto profile = a.optional("profile");
    // An empty text passes here but is refused by patch_data, because an empty name matches no
    // kept ledger.
    auto base = a.required("base");
    auto expect = a.optional("expect");
    auto at = a.count("at");
    auto remove = a.count("remove");
    auto records = a.required("records");
    auto id = a.optional("id");
    return run_checked(a, [&] { return reply_of(patch_data(profile, base, expect, at, remove, records, id)); });
  }
  if (name == "load_config") {
    auto profile = a.optional("profile");
    return run_checked(a, [&] { return CommandReply::of_text(load_config(profile)); });
  }
  if (name == "save_config") {
    auto content = a.required("content");
    auto profile = a.optional("profile");
    return run_checked(a, [&] { return reply_of(save_config(content, profile)); });
  }
  if (name == "load_profiles") {
    // No argument is read, yet arguments that are not an object are still refused.
    return run_checked(a, [&] { return CommandReply::of_text(load_profiles()); });
  }
  if (name == "save_profiles") {
    auto content = a.required("content");
    return run_checked(a, [&] { return reply_of(save_profiles(content)); });
  }
  if (name == "backup_data") {
    auto backup_name = a.required("name");
    auto content = a.required("content");
    return run_checked(a, [&] { return reply_of(backup_data(backup_name, content)); });
  }
  if (name == "read_file_at") {
    auto path = a.required("path");
    return run_checked(a, [&] { return reply_of(read_file_at(path)); });
  }
  if (name == "read_bytes_at") {
    auto path = a.required("path");
    return run_checked(a, [&] { return reply_of(read_bytes_at(path)); });
  }
  if (name == "read_data_copy") {
    auto copy = a.required("name");
    return run_checked(a, [&] { return reply_of(read_data_copy(copy)); });
  }
  if (name == "ledger_state") {
    auto profile = a.optional("profile");
    return run_checked(a, [&] { return CommandReply::of_text(ledger_state(profile)); });
  }
  if (name == "write_file_at") {
    auto path = a.required("path");
    auto content = a.required("content");
    return run_checked(a, [&] { return reply_of(write_file_at(path, content)); });
  }
  return CommandReply::of_error("command `" + std::string(name) + "` not found");
}

}  // namespace cashlark
