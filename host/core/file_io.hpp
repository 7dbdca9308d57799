// Whole-file reading and the atomic write through which every document is stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

inline constexpr std::string_view kNotUtf8Message = "stream did not contain valid UTF-8";
inline constexpr std::string_view kNoParentMessage = "no parent dir";
// A path holding a NUL character names no file: the system would see only the part before it.
inline constexpr std::string_view kNulInPathMessage = "file name contained an unexpected NUL byte";

// Only regular files are read or replaced: a pipe would block the window and a device such as
// /dev/zero has no end.
inline constexpr std::string_view kNotRegularMessage = "not a regular file";
// Far above any real ledger; a larger file would not fit the page's strings anyway.
inline constexpr std::uint64_t kMaxReadBytes = 512ULL * 1024 * 1024;
// The largest ledger the window loads: some 500,000 rows, a hundred times a lifetime of personal
// bookkeeping. Far larger ledgers loaded slowly without a sign of progress and their first change
// took minutes and gigabytes, or the window never answered again; such a ledger is answered like
// any document that cannot be read (empty, and never replaced), with its size in the message.
inline constexpr std::uint64_t kMaxLedgerBytes = 32ULL * 1024 * 1024;

std::string too_large_message(std::uint64_t size, std::uint64_t limit = kMaxReadBytes);

// All bytes of a regular file of at most `limit` bytes, or why not.
Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit = kMaxReadBytes);

// The same for a file that must be the regular file at that path itself: a symbolic link there
// is refused ("Too many levels of symbolic links (os error 40)") instead of followed.
Result<std::string> read_file_bytes_no_follow(const std::string& path);

// The file as UTF-8 text; bytes that are not UTF-8 fail with kNotUtf8Message.
Result<std::string> read_text_file(const std::string& path);

// Creates a folder and every missing folder above it (0777 reduced by the umask).
Status create_dir_all(const std::string& path);

// Writes the text to a temporary file beside the target, forces it to the device and renames it
// over the target, so that the target is never seen half written. After a failure the target is
// exactly as it was, and no temporary file is left. A target that exists and is not a regular
// file (or a link to one) is never replaced.
Status atomic_write(const std::string& target, std::string_view content);

// Writes a new file into an existing folder under `name`, or "-2", "-3", … inserted before the
// extension when that is taken, never replacing a file, also one that another process creates
// meanwhile. Gives the name written.
Result<std::string> write_new_file(const std::string& folder, const std::string& name,
                                   std::string_view content);

// Removes this program's temporary files (".cashlark….<nanoseconds>.tmp") that a write
// interrupted before `started_ns` left in the folder. Gives how many were removed.
int remove_stale_temporaries(const std::string& folder, std::uint64_t started_ns);

// Nanoseconds since 1970 (0 for a clock set before it).
std::uint64_t now_ns();

bool path_exists(const std::string& path);

// The folder a path names its file in, split the way the atomic write splits it ("." for a bare
// file name, "" when the path names no file).
std::string folder_of(std::string_view path);

}  // namespace cashlark
