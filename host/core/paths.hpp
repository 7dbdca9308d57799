// Where the data documents live: the data folder under HOME and the per-profile file names.
// Paths are built as text and passed on as they are: nothing is normalised, no link resolved.
#pragma once

#include <string>
#include <string_view>

namespace cashlark {

// Joins a folder and a relative part with "/"; an empty folder gives the part alone.
std::string join_path(std::string_view folder, std::string_view part);

// The profile key: ASCII letters, digits, "-" and "_" kept in order, lower-cased; the empty
// text stands for the main profile (also for any spelling of "default").
std::string profile_key(std::string_view profile);

// HOME joined with "Dropbox/Trovanek"; with HOME unset or not UTF-8 the relative folder.
std::string trovanek_dir();
std::string trovanek_dir_for_home(const char* home);

// The ledger and configuration documents of a profile ("" or missing = main profile).
std::string data_path_for(std::string_view profile);
std::string config_path_for(std::string_view profile);
std::string profiles_path();
std::string backup_dir();

}  // namespace cashlark
