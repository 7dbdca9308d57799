/*
 * Recognises backups by their file names, deletes surplus ones and stores byte copies of documents
 * that are not readable text. parse_backup_name splits a name into profile, stamp and suffix;
 * apply_backup_retention groups and sorts the folder's files by these parts, so age comes from the
 * name and not from file times. Unreadable copies get a name the parser refuses, which keeps
 * retention away from them.
 */
#include "backups.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <regex>
#include <vector>

#include "file_io.hpp"
#include "paths.hpp"

namespace cashlark {

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

namespace {

// Expects digits only and at most four of them, which the pattern in parse_backup_name ensures; so
// the int cannot overflow.
int number(std::string_view digits) {
  int value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// YYYYMMDD-HHMMSS naming a moment that exists on the calendar and the clock.
bool is_real_stamp(std::string_view stamp) {
  static const int days_in[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int year = number(stamp.substr(0, 4)), month = number(stamp.substr(4, 2));
  int day = number(stamp.substr(6, 2));
  int hour = number(stamp.substr(9, 2)), minute = number(stamp.substr(11, 2));
  int second = number(stamp.substr(13, 2));
  // Must come before the table lookup: month 0 or 13 would index outside days_in.
  if (month < 1 || month > 12 || day < 1) return false;
  // 20240229 passes, since 28 + 1 = 29; 20230229 does not.
  int last = days_in[month - 1] + (month == 2 && is_leap_year(year) ? 1 : 0);
  return day <= last && hour < 24 && minute < 60 && second < 60;
}

}  // namespace

std::optional<BackupName> parse_backup_name(std::string_view name) {
  // The profile part is an identifier the page made: a-z, 0-9 and "-".
  static const std::regex pattern(
      R"(^cashlark-(?:([a-z0-9_-]+)-)?(\d{8}-\d{6})(?:-([1-9]\d{0,5}))?\.csv$)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(name.begin(), name.end(), match, pattern)) return std::nullopt;
  BackupName parsed;
  if (match[1].matched) parsed.profile = match[1].str();
  parsed.stamp = match[2].str();
  if (!is_real_stamp(parsed.stamp)) return std::nullopt;
  if (match[3].matched) parsed.suffix = static_cast<unsigned>(std::stoul(match[3].str()));
  return parsed;
}

void apply_backup_retention(const std::string& folder, const std::string& just_written,
                            std::size_t keep) {
  struct Entry {
    BackupName order;
    std::string name;
  };
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return;
  std::vector<Entry> backups;
  while (const dirent* entry = ::readdir(dir.get())) {
    auto parsed = parse_backup_name(entry->d_name);
    if (!parsed) continue;
    // Only regular files count: a folder or a link named like a backup cannot be one.
    struct stat st {};
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;
    backups.push_back({*parsed, entry->d_name});
  }
  // Suffixes compare as numbers, so -10 follows -9. A name without a suffix and one ending in -1
  // both carry 1, and the full name settles that tie.
  std::sort(backups.begin(), backups.end(), [](const Entry& a, const Entry& b) {
    if (a.order.profile != b.order.profile) return a.order.profile < b.order.profile;
    if (a.order.stamp != b.order.stamp) return a.order.stamp < b.order.stamp;
    if (a.order.suffix != b.order.suffix) return a.order.suffix < b.order.suffix;
    return a.name < b.name;
  });
  // Each profile's backups are one run of the sorted list, oldest first.
  for (std::size_t start = 0; start < backups.size();) {
    std::size_t end = start;
    while (end < backups.size() && backups[end].order.profile == backups[start].order.profile) ++end;
    // Compared before subtracting because the sizes are unsigned: 33 backups with keep 30 give 3,
    // while 5 give 0 instead of wrapping round.
    std::size_t excess = end - start > keep ? end - start - keep : 0;
    for (std::size_t i = start; i < end && excess > 0; ++i) {
      // The skipped file does not lower excess, so the next one in order is deleted in its place.
      if (backups[i].name == just_written) continue;
      ::unlink(join_path(folder, backups[i].name).c_str());
      // Counts down even when unlink fails, so a file that cannot be deleted does not cost a newer
      // one.
      --excess;
    }
    start = end;
  }
}

std::string unreadable_copy_name(std::string_view source_file_name, std::string_view bytes) {
  std::uint64_t hash = 0xcbf29ce484222325ULL;  // FNV-1a
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 0x100000001b3ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return "cashlark-unreadable-" + std::string(hex) + "-" + std::string(source_file_name) + ".txt";
}

bool keep_unreadable_copy(const std::string& source_path, std::string_view bytes) {
  auto slash = source_path.rfind('/');
  std::string file_name = slash == std::string::npos ? source_path : source_path.substr(slash + 1);
  std::string copy = join_path(backup_dir(), unreadable_copy_name(file_name, bytes));
  // The name holds the hash of the bytes, so an existing copy stands for this content and is not
  // written again.
  if (path_exists(copy)) return true;
  return static_cast<bool>(atomic_write(copy, bytes));
}

}  // namespace cashlark
