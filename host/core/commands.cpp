#include "commands.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <glib.h>

#include <map>

#include "backups.hpp"
#include "file_io.hpp"
#include "content_hash.hpp"
#include "guarded_write.hpp"
#include "ledger_patch.hpp"
#include "paths.hpp"
#include "utf8.hpp"

namespace cashlark {

namespace {

// Documents whose last load failed for another reason than being missing (no permission, an I/O
// error, too large, not a regular file), with that failure's message. The page took the empty
// answer for "no data", so its next save would replace data it never saw: saves to such a
// document are refused until a load of it succeeds. The one thing the host remembers.
std::map<std::string, std::string>& unread_documents() {
  static std::map<std::string, std::string> unread;
  return unread;
}

// A document that exists but is not UTF-8 is still answered with the empty text, which the
// page treats as "no data"; its bytes are kept first, because the page's next save replaces it.
std::string load_document(const std::string& path, bool keep_unreadable,
                          std::uint64_t limit = kMaxReadBytes) {
  auto& unread = unread_documents();
  auto bytes = read_file_bytes(path, limit);
  if (!bytes) {
    if (bytes.os_error() == ENOENT) unread.erase(path);
    else unread[path] = bytes.error();
    return {};
  }
  if (!is_valid_utf8(bytes.value())) {
    if (!keep_unreadable || !keep_unreadable_copy(path, bytes.value())) {
      unread[path] = std::string(kNotUtf8Message);
      return {};
    }
    unread.erase(path);
    return {};
  }
  unread.erase(path);
  return std::move(bytes.value());
}

// The ledger text the host last wrote to each path, with its fingerprint: a patch from the page
// names this text by its fingerprint and changes only its rows, so the page never sends, and the
// host never parses, a whole ledger for one edited row.
struct WrittenLedger {
  std::string text;
  std::string hash;
  std::string id;  // the page's own name for the text; may be empty
};
std::map<std::string, WrittenLedger>& written_ledgers() {
  static std::map<std::string, WrittenLedger> written;
  return written;
}

// Whether `name` (a fingerprint, or the page's id of a text) names the text kept for a path.
bool names_kept(const WrittenLedger& kept, std::string_view name) {
  return !name.empty() && (name == kept.hash || (!kept.id.empty() && name == kept.id));
}

// The page's id and the fingerprint of the text last written to each path. Kept also when the
// text itself is dropped after a failed write: the file still holds that text, and the page's
// next save may name it.
struct TextName {
  std::string id;
  std::string hash;
};
std::map<std::string, TextName>& last_written_names() {
  static std::map<std::string, TextName> names;
  return names;
}

void remember_written(const std::string& path, WrittenLedger text) {
  last_written_names()[path] = TextName{text.id, text.hash};
  written_ledgers()[path] = std::move(text);
}

// The fingerprint a save expects the file to hold: the id of the text last written to the path
// stands for that text's fingerprint. Any other name is compared as it stands (an id this host
// does not know matches no file, and the page is told the file changed).
std::string expected_hash(const std::string& path, std::string_view expect) {
  auto& names = last_written_names();
  auto last = names.find(path);
  if (last != names.end() && !last->second.id.empty() && expect == last->second.id) return last->second.hash;
  return std::string(expect);
}

Status refuse_unread(const std::string& path) {
  auto& unread = unread_documents();
  if (auto it = unread.find(path); it != unread.end()) return Failure{it->second};
  return {};
}

Status save_document(const std::string& path, std::string_view content) {
  if (Status readable = refuse_unread(path); !readable) return readable;
  return atomic_write(path, content);
}

}  // namespace

std::string load_data(std::string_view profile, std::string_view id) {
  std::string path = data_path_for(profile);
  std::string text = load_document(path, true, kMaxLedgerBytes);
  if (!id.empty() && !text.empty()) {
    std::string hash = content_hash(text);
    remember_written(path, WrittenLedger{text, std::move(hash), std::string(id)});
  }
  return text;
}

std::string load_config(std::string_view profile) {
  return load_document(config_path_for(profile), true);
}

std::string load_profiles() { return load_document(profiles_path(), false); }

Result<std::optional<ReadFailure>> read_failure(std::string_view document, std::string_view profile) {
  std::string path;
  if (document == "data") path = data_path_for(profile);
  else if (document == "config") path = config_path_for(profile);
  else return Failure{"unknown document `" + std::string(document) + "` (data or config)"};
  auto& unread = unread_documents();
  auto it = unread.find(path);
  if (it == unread.end()) return std::optional<ReadFailure>{};
  return std::optional<ReadFailure>{ReadFailure{path, it->second}};
}

Status save_data(std::string_view content, std::string_view profile, std::string_view expect,
                 std::string_view id) {
  std::string path = data_path_for(profile);
  if (Status readable = refuse_unread(path); !readable) return readable;
  Status written = write_if_unchanged(path, content, expected_hash(path, expect));
  if (written) remember_written(path, WrittenLedger{std::string(content), content_hash(content), std::string(id)});
  else written_ledgers().erase(path);
  return written;
}

Result<std::string> patch_data(std::string_view profile, std::string_view base, std::string_view expect,
                               std::size_t at, std::size_t remove, std::string_view records,
                               std::string_view id) {
  std::string path = data_path_for(profile);
  if (Status readable = refuse_unread(path); !readable) return Failure{readable.error()};
  auto& written = written_ledgers();
  auto kept = written.find(path);
  if (kept == written.end() || !names_kept(kept->second, base)) return Failure{std::string(kPatchRefusedMessage)};
  auto text = apply_row_patch(kept->second.text, at, remove, records);
  if (!text) return Failure{text.error()};
  std::string hash = content_hash(text.value());
  Status done = write_if_unchanged(path, text.value(), expected_hash(path, expect));
  // A write that failed may have been refused before or after the file changed: the page falls
  // back to the whole text, which this host then keeps again.
  if (!done) {
    written.erase(path);
    return Failure{done.error()};
  }
  remember_written(path, WrittenLedger{std::move(text.value()), hash, std::string(id)});
  return hash;
}

Status save_config(std::string_view content, std::string_view profile) {
  return save_document(config_path_for(profile), content);
}

Status save_profiles(std::string_view content) { return save_document(profiles_path(), content); }

Result<std::string> backup_data(std::string_view name, std::string_view content) {
  if (!is_plain_file_name(name)) {
    return Failure{"backup name must be a plain file name without folders"};
  }
  std::string folder = backup_dir();
  if (Status made = create_dir_all(folder); !made) return Failure{made.error()};
  // The same text under the same name is there already (a copy kept at an earlier start).
  std::string existing = join_path(folder, name);
  if (auto there = read_file_bytes(existing); there && there.value() == content) return existing;
  auto written = write_new_file(folder, std::string(name), content);
  if (!written) return Failure{written.error()};
  apply_backup_retention(folder, written.value());
  return join_path(folder, written.value());
}

Result<std::string> read_file_at(const std::string& path) { return read_text_file(path); }

Result<std::string> read_bytes_at(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return Failure{bytes.error()};
  const std::string& b = bytes.value();
  gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(b.data()), b.size());
  std::string text(encoded);
  g_free(encoded);
  return text;
}

Result<std::string> read_data_copy(std::string_view name) {
  if (!is_plain_file_name(name)) return Failure{"a copy is named by its file name in the data folder"};
  auto bytes = read_file_bytes_no_follow(join_path(trovanek_dir(), std::string(name)));
  if (bytes && !is_valid_utf8(bytes.value())) return Failure{std::string(kNotUtf8Message)};
  return bytes;
}

std::string ledger_state(std::string_view profile) {
  struct stat st {};
  if (::stat(data_path_for(profile).c_str(), &st) != 0) return {};
  auto ns = [](const timespec& t) {
    return std::to_string(static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
  };
  return std::to_string(static_cast<long long>(st.st_size)) + " " + ns(st.st_mtim) + " " + ns(st.st_ctim) +
         " " + std::to_string(static_cast<unsigned long long>(st.st_ino));
}

Status write_file_at(const std::string& path, std::string_view content) {
  return atomic_write(path, content);
}

void forget_unread_documents() {
  unread_documents().clear();
  written_ledgers().clear();
  last_written_names().clear();
}

}  // namespace cashlark
