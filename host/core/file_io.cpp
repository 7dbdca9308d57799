/*
 * Reads whole files and stores documents so that a reader finds the old or the new content, not a
 * mixture. Both writers build a complete temporary file in the destination folder, then move it to
 * its name and sync the folder; atomic_write replaces what is there, write_new_file tries numbered
 * names until one is free. A temporary's name carries the time it was made, which
 * remove_stale_temporaries compares with a given start time. Later system calls may overwrite
 * errno, so it is turned into a Failure before any cleanup.
 */
#include "file_io.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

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
  // "a/b//" is split as "a/b", while a lone "/" is kept for the next check to refuse.
  std::string_view trimmed = target;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed.empty() || trimmed == "/") return false;
  auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) {
    parts.folder.clear();
    parts.file_name = std::string(trimmed);
  } else {
    // "/x" needs "/" here: the text before its slash is empty, which would mean the working
    // directory.
    parts.folder = std::string(slash == 0 ? std::string_view("/") : trimmed.substr(0, slash));
    parts.file_name = std::string(trimmed.substr(slash + 1));
  }
  return true;
}

// "cashlark.csv" gives ".cashlark.csv.<nanoseconds>.tmp". temporary_stamp parses this form, so the
// two must change together.
std::string temporary_name(const std::string& file_name) {
  std::string stem = file_name;
  if (stem.empty() || stem == "." || stem == ".." || !is_valid_utf8(stem)) stem = "data";
  return "." + stem + "." + std::to_string(now_ns()) + ".tmp";
}

bool has_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take only part of the buffer: if 4 of 10 bytes are accepted, the next call offers the
// other 6. An interrupted call is repeated from the same place, and empty content succeeds without
// a call.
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

// A rename changes the folder, so the folder is synced too, to let the new name survive a power
// loss. Failure is not reported, as the file is already in place.
void sync_folder(const std::string& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

bool path_exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

namespace {

// The type and size are taken from the open descriptor, not the path, so the file checked is the
// file read even if the path is replaced meanwhile.
Result<std::string> read_bytes(const std::string& path, int extra_flags, std::uint64_t limit) {
  if (has_nul(path)) return Failure{std::string(kNulInPathMessage)};
  // Without blocking: opening a FIFO for reading would otherwise wait for a writer forever.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags));
  if (!fd.valid()) return last_os_error();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return last_os_error();
  if (S_ISDIR(st.st_mode)) return os_failure(EISDIR);
  // A device or a pipe has no end to read to (/dev/zero) or blocks the window.
  if (!S_ISREG(st.st_mode)) return Failure{std::string(kNotRegularMessage)};
  if (static_cast<std::uint64_t>(st.st_size) > limit) {
    return Failure{too_large_message(static_cast<std::uint64_t>(st.st_size), limit)};
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_os_error();
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    // The file grew while it was read.
    if (bytes.size() > limit) return Failure{too_large_message(bytes.size(), limit)};
  }
  return bytes;
}

}  // namespace

Result<std::string> read_file_bytes(const std::string& path, std::uint64_t limit) {
  return read_bytes(path, 0, limit);
}

Result<std::string> read_file_bytes_no_follow(const std::string& path) {
  return read_bytes(path, O_NOFOLLOW, kMaxReadBytes);
}

std::string too_large_message(std::uint64_t size, std::uint64_t limit) {
  return "file too large: " + std::to_string(size) + " bytes (the limit is " + std::to_string(limit) +
         " bytes)";
}

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (bytes.ok() && !is_valid_utf8(bytes.value())) return Failure{std::string(kNotUtf8Message)};
  return bytes;
}

// Climbs only on ENOENT: for "a/b/c" with only "a" present, the first mkdir fails, the recursive
// call makes "a/b", and the second mkdir makes "c".
Status create_dir_all(const std::string& path) {
  if (path.empty()) return {};
  if (has_nul(path)) return Failure{std::string(kNulInPathMessage)};
  if (::mkdir(path.c_str(), 0777) == 0) return {};
  // Kept because the stat in is_directory may overwrite errno.
  int error = errno;
  if (is_directory(path)) return {};
  if (error != ENOENT) return os_failure(error);
  // A missing parent is made first, unless it is the working directory or the root.
  TargetParts parts;
  if (!split_target(path, parts) || parts.folder.empty() || parts.folder == "/") {
    return os_failure(error);
  }
  if (Status parent = create_dir_all(parts.folder); !parent) return parent;
  // Another process may have made the folder since the first attempt, which counts as success.
  if (::mkdir(path.c_str(), 0777) == 0 || is_directory(path)) return {};
  return last_os_error();
}

namespace {

// Needed because rename by itself would replace a FIFO or a device without an error.
Status check_replaceable(const std::string& target) {
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return {};  // nothing there yet
  if (S_ISLNK(st.st_mode) && ::stat(target.c_str(), &st) != 0) return {};  // a dangling link
  if (S_ISDIR(st.st_mode)) return os_failure(EISDIR);
  if (!S_ISREG(st.st_mode)) return Failure{std::string(kNotRegularMessage)};
  return {};
}

// Gives the path of a complete, closed file that the caller must rename or unlink. It lies in the
// destination folder because rename does not work across file systems.
Result<std::string> write_temporary(const std::string& folder, const std::string& file_name,
                                    std::string_view content) {
  std::string temporary = join_path(folder, temporary_name(file_name));
  UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!file.valid()) return last_os_error();
  // A partly written temporary file must not stay behind in the synchronised folder.
  auto discard = [&](Failure failure) {
    file.reset();
    ::unlink(temporary.c_str());
    return failure;
  };
  if (Status written = write_all(file.get(), content); !written) {
    return discard(Failure{written.error()});
  }
  // The data must reach the device before the rename, or a crash could leave the target's name on
  // an incomplete file.
  if (::fsync(file.get()) != 0) return discard(last_os_error());
  // Called directly because close can report a late write error; release gives the descriptor up
  // so that it is not closed twice.
  if (::close(file.release()) != 0) return discard(last_os_error());
  return temporary;
}

}  // namespace

Status atomic_write(const std::string& target, std::string_view content) {
  TargetParts parts;
  if (!split_target(target, parts)) return Failure{std::string(kNoParentMessage)};
  if (has_nul(target)) return Failure{std::string(kNulInPathMessage)};
  if (Status replaceable = check_replaceable(target); !replaceable) return replaceable;
  if (Status made = create_dir_all(parts.folder); !made) return made;

  auto temporary = write_temporary(parts.folder, parts.file_name, content);
  if (!temporary) return Failure{temporary.error()};
  if (::rename(temporary.value().c_str(), target.c_str()) != 0) {
    Failure failure = last_os_error();
    ::unlink(temporary.value().c_str());
    return failure;
  }
  sync_folder(parts.folder);
  return {};
}

namespace {

// Puts the temporary file at `name` unless something of that name exists, without a moment in
// which another writer's file could be replaced. Gives false with errno EEXIST when taken.
bool rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // These two errors mean that the flag or the call is unsupported. After any other, such as
  // EEXIST, errno is left for the caller to read.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link also refuses an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// "a.csv" with 2 gives "a-2.csv". A leading dot starts no extension, so ".notes" gives ".notes-2".
std::string numbered_name(const std::string& name, unsigned n) {
  if (n < 2) return name;
  auto dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  return name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
}

}  // namespace

Result<std::string> write_new_file(const std::string& folder, const std::string& name,
                                   std::string_view content) {
  if (has_nul(folder) || has_nul(name)) return Failure{std::string(kNulInPathMessage)};
  auto temporary = write_temporary(folder, name, content);
  if (!temporary) return Failure{temporary.error()};
  // The content is written once and only the name varies. EEXIST from rename_no_replace leads to
  // the next number; any other error removes the temporary and ends the loop.
  for (unsigned n = 1;; ++n) {
    std::string candidate = numbered_name(name, n);
    if (rename_no_replace(temporary.value(), join_path(folder, candidate))) {
      sync_folder(folder);
      return candidate;
    }
    if (errno != EEXIST) {
      Failure failure = last_os_error();
      ::unlink(temporary.value().c_str());
      return failure;
    }
  }
}

namespace {

// ".<file name>.<nanoseconds>.tmp" of a document this program stores (all begin with "cashlark").
std::optional<std::uint64_t> temporary_stamp(std::string_view name) {
  constexpr std::string_view suffix = ".tmp";
  // The shortest match is ".cashlark.5.tmp" with 15 characters; checking the length first keeps
  // the substr calls in range.
  if (name.size() < 1 + 8 + 1 + 1 + suffix.size() || name.front() != '.' ||
      name.substr(1, 8) != "cashlark" || name.substr(name.size() - suffix.size()) != suffix) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(0, name.size() - suffix.size());
  auto dot = rest.rfind('.');
  // ".cashlark.csv.123.tmp" leaves ".cashlark.csv.123" in `rest`, so the digits are "123". A last
  // dot at the front means there is no stamp.
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return std::nullopt;
  std::string_view digits = rest.substr(dot + 1);
  // Nineteen digits reach at most 9999999999999999999, which fits 64 bits, so the sum below cannot
  // overflow. Leading zeros are refused because to_string writes none.
  if (digits.size() > 19 || (digits.size() > 1 && digits.front() == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

}  // namespace

int remove_stale_temporaries(const std::string& folder, std::uint64_t started_ns) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
  if (!dir) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    auto stamp = temporary_stamp(entry->d_name);
    if (!stamp || *stamp >= started_ns) continue;
    struct stat st {};
    // Links are not followed, so one with a matching name fails the regular-file test and stays.
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;
    std::uint64_t modified = static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1000000000ULL +
                             static_cast<std::uint64_t>(st.st_mtim.tv_nsec);
    // The name's stamp and the modification time must both predate the start, which spares a file
    // that a running write has touched since.
    if (modified >= started_ns) continue;
    if (::unlinkat(::dirfd(dir.get()), entry->d_name, 0) == 0) ++removed;
  }
  return removed;
}

std::uint64_t now_ns() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  return nanos < 0 ? 0 : static_cast<std::uint64_t>(nanos);
}

std::string folder_of(std::string_view path) {
  TargetParts parts;
  if (!split_target(path, parts)) return {};
  return parts.folder.empty() ? std::string(".") : parts.folder;
}

}  // namespace cashlark
