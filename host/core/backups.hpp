// The backup folder: which files are backups, how many are kept, names that never collide,
// and the safe copy of a document that could not be read as text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cashlark {

inline constexpr std::size_t kMaxBackups = 30;

// A name without folder parts: not empty, not "." or "..", no "/" and no NUL.
bool is_plain_file_name(std::string_view name);

// What orders a backup in time: "cashlark-" [profile "-"] YYYYMMDD-HHMMSS ["-" N] ".csv", the
// profile part of a-z, 0-9, "-" and "_", the stamp a real date and time.
struct BackupName {
  std::string profile;   // empty for the main profile
  std::string stamp;     // YYYYMMDD-HHMMSS
  unsigned suffix = 1;   // N of a "-N" added to avoid a collision; 1 without one
};
std::optional<BackupName> parse_backup_name(std::string_view name);

// Deletes the oldest backups of each profile in the folder until at most `keep` of that profile
// remain, never the file named `just_written`. Each profile counts apart, so one profile's daily
// backups never push out another's. Only regular files named like backups count and are touched; every failure is
// ignored.
void apply_backup_retention(const std::string& folder, const std::string& just_written,
                            std::size_t keep = kMaxBackups);

// The name under which an unreadable document's bytes are kept: the same bytes of the same
// document always give the same name, and the name never looks like a backup.
std::string unreadable_copy_name(std::string_view source_file_name, std::string_view bytes);

// Keeps a byte copy of a document that is not valid UTF-8 in the backup folder, once per
// distinct content, so that a later save cannot destroy the only copy. False when it could not
// be written.
bool keep_unreadable_copy(const std::string& source_path, std::string_view bytes);

}  // namespace cashlark
