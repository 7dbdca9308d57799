/*
 * Builds the document paths from HOME and a profile name as plain text, without touching the disk.
 * A profile name first passes through profile_key, which drops slashes and dots, so it cannot lead
 * out of the data folder; the main profile's empty key selects the file names without a suffix.
 */
#include "paths.hpp"

#include <cstdlib>

#include "utf8.hpp"

namespace cashlark {

namespace {
constexpr std::string_view kDataFolder = "Dropbox/Trovanek";
constexpr std::string_view kBackupFolder = "z\xC3\xA1lohy";  // "zálohy"
}  // namespace

std::string join_path(std::string_view folder, std::string_view part) {
  std::string joined(folder);
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += part;
  return joined;
}

// "My Home!" gives "myhome", so different names can share a key and thus the same files. "default"
// is compared after filtering, so "De.Fault" also means the main profile.
std::string profile_key(std::string_view profile) {
  std::string key;
  for (char c : profile) {
    if (c >= 'A' && c <= 'Z') {
      key += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      key += c;
    }
  }
  if (key == "default") key.clear();
  return key;
}

std::string trovanek_dir_for_home(const char* home) {
  std::string_view base = home && is_valid_utf8(home) ? std::string_view(home) : std::string_view();
  return join_path(base, kDataFolder);
}

std::string trovanek_dir() { return trovanek_dir_for_home(std::getenv("HOME")); }

std::string data_path_for(std::string_view profile) {
  std::string key = profile_key(profile);
  return join_path(trovanek_dir(), key.empty() ? "cashlark.csv" : "cashlark-" + key + ".csv");
}

std::string config_path_for(std::string_view profile) {
  std::string key = profile_key(profile);
  return join_path(trovanek_dir(),
                   key.empty() ? "cashlark-config.json" : "cashlark-config-" + key + ".json");
}

std::string profiles_path() { return join_path(trovanek_dir(), "cashlark-profiles.json"); }

std::string backup_dir() { return join_path(trovanek_dir(), kBackupFolder); }

}  // namespace cashlark
