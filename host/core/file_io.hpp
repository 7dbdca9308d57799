// Whole-file reading and the atomic write through which every document is stored.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

inline constexpr std::string_view kNotUtf8Message = "stream did not contain valid UTF-8";
inline constexpr std::string_view kNoParentMessage = "no parent dir";
// A path holding a NUL character names no file: the system would see only the part before it.
inline constexpr std::string_view kNulInPathMessage = "file name contained an unexpected NUL byte";

// All bytes of a file, or the system error.
Result<std::string> read_file_bytes(const std::string& path);

// The file as UTF-8 text; bytes that are not UTF-8 fail with kNotUtf8Message.
Result<std::string> read_text_file(const std::string& path);

// Creates a folder and every missing folder above it (0777 reduced by the umask).
Status create_dir_all(const std::string& path);

// Writes the text to a temporary file beside the target, forces it to the device and renames it
// over the target, so that the target is never seen half written. After a failure the target is
// exactly as it was.
Status atomic_write(const std::string& target, std::string_view content);

bool path_exists(const std::string& path);

}  // namespace cashlark
