/*
 * Keeps a picture and a text stamp as two files in a cache folder, and gives the picture back only
 * while the stamp passed in equals the kept one byte for byte. The stamp file decides: a picture
 * without one counts as nothing kept, which is why it goes first when the pair is replaced or
 * forgotten. Nothing is held in memory between calls, so both sides must build their stamp the
 * same way.
 */
#include "first_screen.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "file_io.hpp"
#include "paths.hpp"

namespace cashlark {

namespace {

constexpr std::string_view kPictureName = "cashlark-first-screen.png";
constexpr std::string_view kStampName = "cashlark-first-screen.stamp";
// No real stamp comes near this; a larger file is not a stamp of ours.
constexpr std::uint64_t kMaxStampBytes = 1024 * 1024;
// A picture of a screen of 8K by 8K compresses to far less.
constexpr std::uint64_t kMaxPictureBytes = 64ULL * 1024 * 1024;

// The temporary files of an atomic write begin with a dot and are no documents yet.
bool is_document_name(std::string_view name) { return !name.empty() && name.front() != '.'; }

}  // namespace

std::string folder_stamp(const std::string& folder) {
  DIR* dir = ::opendir(folder.c_str());
  // Differs from the empty text that a folder without documents gives, so creating the folder
  // changes the stamp too.
  if (!dir) return "no folder\n";
  std::vector<std::string> lines;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (!is_document_name(name)) continue;
    struct stat st {};
    // An entry deleted since readdir named it fails here and is left out instead of failing the
    // whole stamp.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // A link is stamped as the file it leads to, as the page reads that file.
    if (S_ISLNK(st.st_mode) && ::fstatat(::dirfd(dir), entry->d_name, &st, 0) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;
    const long long change_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    lines.push_back(std::string(name) + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(change_ns) +
                    ' ' + std::to_string(st.st_ino) + '\n');
  }
  ::closedir(dir);
  // readdir promises no order; unsorted, an unchanged folder could give two different stamps.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line;
  return out;
}

std::string first_screen_stamp(std::string_view build, std::string_view day, const std::string& data_folder) {
  std::string out = "build ";
  out += build;
  out += "\nday ";
  out += day;
  out += '\n';
  out += folder_stamp(data_folder);
  return out;
}

std::string local_day() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The ten characters of a date such as 2027-01-05 and the closing NUL fit in 16.
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string first_screen_picture_path(const std::string& cache_folder) {
  return join_path(cache_folder, kPictureName);
}

std::string first_screen_stamp_path(const std::string& cache_folder) {
  return join_path(cache_folder, kStampName);
}

Result<std::string> kept_first_screen(const std::string& cache_folder, std::string_view stamp) {
  auto kept = read_file_bytes(first_screen_stamp_path(cache_folder), kMaxStampBytes);
  // The system error number travels along, so a caller can tell a missing stamp from an unreadable
  // one.
  if (!kept) return Failure{kept.error(), kept.os_error()};
  if (kept.value() != stamp) return Failure{"the kept first screen is of another state"};
  return read_file_bytes(first_screen_picture_path(cache_folder), kMaxPictureBytes);
}

Status keep_first_screen(const std::string& cache_folder, std::string_view stamp, std::string_view picture) {
  ::unlink(first_screen_stamp_path(cache_folder).c_str());
  // From here on a failure returns with the old stamp already unlinked, so the next start draws
  // without a picture.
  if (Status made = create_dir_all(cache_folder); !made.ok()) return made;
  if (Status written = atomic_write(first_screen_picture_path(cache_folder), picture); !written.ok()) return written;
  return atomic_write(first_screen_stamp_path(cache_folder), stamp);
}

void forget_first_screen(const std::string& cache_folder) {
  ::unlink(first_screen_stamp_path(cache_folder).c_str());
  ::unlink(first_screen_picture_path(cache_folder).c_str());
}

// A new command that writes one of these documents has to be added here by its exact name.
bool changes_documents(std::string_view command) {
  return command == "save_data" || command == "patch_data" || command == "save_config" ||
         command == "save_profiles";
}

}  // namespace cashlark
