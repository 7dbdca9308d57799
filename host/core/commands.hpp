// The storage commands of the page. Each is a plain function of its arguments: it builds
// one path, reads or writes one document and returns; remembered between calls are which
// documents could not be read and the ledger text last written to each path (for patches).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

// Loads answer the empty text on any failure to read, as for an empty file. After a failure other
// than a missing file, saves of that document fail with the load's message until a load of it
// succeeds: a file that could not be read is never replaced.
// With `id` (the page's name for the text it loads), a ledger read whole is also held as the
// text a later patch may name: the page's first edit after a load then travels as its rows.
std::string load_data(std::string_view profile, std::string_view id = {});
std::string load_config(std::string_view profile);
std::string load_profiles();

// Why the last load of the ledger ("data") or the configuration ("config") of a profile was
// answered with the empty text although the file exists: {path, message}, or nothing when that
// load read the file (or found none). The page asks after an empty answer, to tell the user that
// their file is there but unread instead of showing an empty budget.
struct ReadFailure {
  std::string path;
  std::string message;
};
Result<std::optional<ReadFailure>> read_failure(std::string_view document, std::string_view profile);

// With `expect` (the fingerprint of the text the page last saw), the ledger is replaced only while
// it still holds that text. The page may name the text it sends (`id`, its own name, unique within
// one page): later saves can then name it as their `base` or `expect` before this one is answered,
// without the page working out its fingerprint. An `expect` that names such a text stands for that
// text's fingerprint while the host still holds it.
Status save_data(std::string_view content, std::string_view profile, std::string_view expect = {},
                 std::string_view id = {});
// A save of the ledger as the rows that changed: rows [at, at + remove) of the text this host last
// wrote for the profile (named by its fingerprint or its id, `base`) replaced by `records` (whole
// records); written like save_data with `expect`. Answers the new text's fingerprint. Refused with
// kPatchRefusedMessage when the host holds no text of that name or the rows do not fit it; the
// page then sends the whole text with save_data.
Result<std::string> patch_data(std::string_view profile, std::string_view base, std::string_view expect,
                               std::size_t at, std::size_t remove, std::string_view records,
                               std::string_view id = {});
Status save_config(std::string_view content, std::string_view profile);
Status save_profiles(std::string_view content);

// Writes a new backup (never over an existing one) and resolves to the path written; a file of
// that name holding the same text already counts as written.
Result<std::string> backup_data(std::string_view name, std::string_view content);

Result<std::string> read_file_at(const std::string& path);
// The file's bytes as base64 text, whatever their encoding: a bank statement in a single-byte code
// page reaches the page undecoded, so the user can choose how to read it.
Result<std::string> read_bytes_at(const std::string& path);

// A synchronisation client's copy of a document, by its name in the data folder: only a regular
// file directly inside the folder is read, never a link (it may point anywhere) or a folder part.
Result<std::string> read_data_copy(std::string_view name);

// What tells whether the profile's ledger is still being written: "<size> <modified ns> <changed
// ns> <inode>" of the file, or the empty text when there is none. Cheap enough to ask repeatedly.
std::string ledger_state(std::string_view profile);
Status write_file_at(const std::string& path, std::string_view content);

// Tests start each case with nothing remembered (unread documents, ledger texts written).
void forget_unread_documents();

}  // namespace cashlark
