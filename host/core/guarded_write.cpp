#include "guarded_write.hpp"

#include "content_hash.hpp"
#include "file_io.hpp"

namespace cashlark {

Status write_if_unchanged(const std::string& path, std::string_view content, std::string_view expect) {
  if (!expect.empty()) {
    auto now = read_file_bytes(path);
    if (now) {
      if (content_hash(now.value()) != expect) return Failure{std::string(kChangedOnDiskMessage)};
    } else if (path_exists(path)) {
      return Failure{now.error()};
    }
  }
  return atomic_write(path, content);
}

}  // namespace cashlark
