#include "backups.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <regex>
#include <vector>

#include "file_io.hpp"
#include "paths.hpp"
#include "utf8.hpp"

namespace cashlark {

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::optional<BackupName> parse_backup_name(std::string_view name) {
  static const std::regex pattern(R"(^cashlark-(?:[^/]+-)?(\d{8}-\d{6})(?:-([1-9]\d{0,5}))?\.csv$)");
  if (!is_valid_utf8(name)) return std::nullopt;
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(name.begin(), name.end(), match, pattern)) return std::nullopt;
  BackupName parsed;
  parsed.stamp = match[1].str();
  if (match[2].matched) parsed.suffix = static_cast<unsigned>(std::stoul(match[2].str()));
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
    if (auto parsed = parse_backup_name(entry->d_name)) backups.push_back({*parsed, entry->d_name});
  }
  if (backups.size() <= keep) return;
  std::sort(backups.begin(), backups.end(), [](const Entry& a, const Entry& b) {
    if (a.order.stamp != b.order.stamp) return a.order.stamp < b.order.stamp;
    if (a.order.suffix != b.order.suffix) return a.order.suffix < b.order.suffix;
    return a.name < b.name;
  });
  std::size_t excess = backups.size() - keep;
  for (const Entry& entry : backups) {
    if (excess == 0) break;
    if (entry.name == just_written) continue;
    ::unlink(join_path(folder, entry.name).c_str());
    --excess;
  }
}

std::string free_file_name(const std::string& folder, const std::string& name) {
  if (!path_exists(join_path(folder, name))) return name;
  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  for (unsigned n = 2;; ++n) {
    std::string candidate = name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
    if (!path_exists(join_path(folder, candidate))) return candidate;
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

void keep_unreadable_copy(const std::string& source_path, std::string_view bytes) {
  auto slash = source_path.rfind('/');
  std::string file_name = slash == std::string::npos ? source_path : source_path.substr(slash + 1);
  std::string copy = join_path(backup_dir(), unreadable_copy_name(file_name, bytes));
  if (path_exists(copy)) return;
  (void)atomic_write(copy, bytes);
}

}  // namespace cashlark
