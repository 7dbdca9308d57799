#include "file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "os_error.hpp"
#include "paths.hpp"
#include "unique_fd.hpp"
#include "utf8.hpp"

namespace cashlark {

namespace {

struct TargetParts {
  std::string folder;  // "" means the working directory
  std::string file_name;
};

// Splits the target into folder and file name; no folder part for "" and "/".
bool split_target(std::string_view target, TargetParts& parts) {
  std::string_view trimmed = target;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed.empty() || trimmed == "/") return false;
  auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) {
    parts.folder.clear();
    parts.file_name = std::string(trimmed);
  } else {
    parts.folder = std::string(slash == 0 ? std::string_view("/") : trimmed.substr(0, slash));
    parts.file_name = std::string(trimmed.substr(slash + 1));
  }
  return true;
}

std::string temporary_name(const std::string& file_name) {
  std::string stem = file_name;
  if (stem.empty() || stem == "." || stem == ".." || !is_valid_utf8(stem)) stem = "data";
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  if (nanos < 0) nanos = 0;
  return "." + stem + "." + std::to_string(nanos) + ".tmp";
}

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status write_all(int fd, std::string_view content) {
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (n == 0) return Failure{"failed to write whole buffer"};
    p += n;
    left -= static_cast<size_t>(n);
  }
  return {};
}

void sync_folder(const std::string& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

Result<std::string> read_file_bytes(const std::string& path) {
  if (has_nul(path)) return Failure{std::string(kNulInPathMessage)};
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return last_os_error();
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (bytes.ok() && !is_valid_utf8(bytes.value())) return Failure{std::string(kNotUtf8Message)};
  return bytes;
}

Status create_dir_all(const std::string& path) {
  if (path.empty()) return {};
  if (has_nul(path)) return Failure{std::string(kNulInPathMessage)};
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  int error = errno;
  if (is_directory(path)) return {};
  if (error != ENOENT) return Failure{os_error_message(error)};
  // A missing parent is made first, unless it is the working directory or the root.
  TargetParts parts;
  if (!split_target(path, parts) || parts.folder.empty() || parts.folder == "/") {
    return Failure{os_error_message(error)};
  }
  if (Status parent = create_dir_all(parts.folder); !parent) return parent;
  if (::mkdir(path.c_str(), 0777) == 0 || is_directory(path)) return {};
  return last_os_error();
}

Status atomic_write(const std::string& target, std::string_view content) {
  TargetParts parts;
  if (!split_target(target, parts)) return Failure{std::string(kNoParentMessage)};
  if (has_nul(target)) return Failure{std::string(kNulInPathMessage)};
  if (Status made = create_dir_all(parts.folder); !made) return made;

  std::string temporary = join_path(parts.folder, temporary_name(parts.file_name));
  {
    UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (!file.valid()) return last_os_error();
    if (Status written = write_all(file.get(), content); !written) return written;
    if (::fsync(file.get()) != 0) return last_os_error();
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    Failure failure = last_os_error();
    ::unlink(temporary.c_str());
    return failure;
  }
  sync_folder(parts.folder);
  return {};
}

}  // namespace cashlark
