#include "commands.hpp"

#include "backups.hpp"
#include "file_io.hpp"
#include "guarded_write.hpp"
#include "paths.hpp"
#include "utf8.hpp"

namespace cashlark {

namespace {

// A document that exists but is not UTF-8 is still answered with the empty text, which the
// page treats as "no data"; its bytes are kept first, because the page's next save replaces it.
std::string load_document(const std::string& path, bool keep_unreadable) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return {};
  if (!is_valid_utf8(bytes.value())) {
    if (keep_unreadable) keep_unreadable_copy(path, bytes.value());
    return {};
  }
  return std::move(bytes.value());
}

}  // namespace

std::string load_data(std::string_view profile) { return load_document(data_path_for(profile), true); }

std::string load_config(std::string_view profile) {
  return load_document(config_path_for(profile), true);
}

std::string load_profiles() { return load_document(profiles_path(), false); }

Status save_data(std::string_view content, std::string_view profile, std::string_view expect) {
  return write_if_unchanged(data_path_for(profile), content, expect);
}

Status save_config(std::string_view content, std::string_view profile) {
  return atomic_write(config_path_for(profile), content);
}

Status save_profiles(std::string_view content) { return atomic_write(profiles_path(), content); }

Result<std::string> backup_data(std::string_view name, std::string_view content) {
  if (!is_plain_file_name(name)) {
    return Failure{"backup name must be a plain file name without folders"};
  }
  std::string folder = backup_dir();
  if (Status made = create_dir_all(folder); !made) return Failure{made.error()};
  std::string written = free_file_name(folder, std::string(name));
  std::string path = join_path(folder, written);
  if (Status saved = atomic_write(path, content); !saved) return Failure{saved.error()};
  apply_backup_retention(folder, written);
  return path;
}

Result<std::string> read_file_at(const std::string& path) { return read_text_file(path); }

Status write_file_at(const std::string& path, std::string_view content) {
  return atomic_write(path, content);
}

}  // namespace cashlark
