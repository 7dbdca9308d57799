#include "guarded_write.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "content_hash.hpp"
#include "file_io.hpp"
#include "unique_fd.hpp"

namespace cashlark {

namespace {

// An exclusive lock on the document's folder for the check and the write together, so that two
// windows of the program (two profiles of one user, or a second start) can never both find the
// text they expect and then write one over the other. The folder is locked, not the file: the
// write replaces the file. A folder that does not exist yet holds no document to guard.
UniqueFd lock_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return fd;
  while (::flock(fd.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return UniqueFd();
  }
  return fd;
}

}  // namespace

Status write_if_unchanged(const std::string& path, std::string_view content, std::string_view expect) {
  if (expect.empty()) return atomic_write(path, content);
  UniqueFd lock = lock_folder(folder_of(path));
  auto now = read_file_bytes(path);
  if (now) {
    if (content_hash(now.value()) != expect) return Failure{std::string(kChangedOnDiskMessage)};
  } else if (path_exists(path)) {
    return Failure{now.error()};
  }
  return atomic_write(path, content);
}

}  // namespace cashlark
