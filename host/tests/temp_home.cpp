/*
 * Gives each test its own HOME and supplies the file and process helpers the tests share. SetUp
 * must run before any path is derived from HOME, and TearDown restores the variable before
 * deleting the folder.
 */
#include "temp_home.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands.hpp"

namespace fs = std::filesystem;

namespace cashlark::testing {

void TempHome::SetUp() {
  // mkdtemp overwrites the X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string pattern = (fs::temp_directory_path() / "cashlark-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  home_ = pattern;
  if (const char* old = std::getenv("HOME")) saved_home_ = old;
  ::setenv("HOME", home_.c_str(), 1);
  forget_unread_documents();
}

void TempHome::TearDown() {
  if (saved_home_) ::setenv("HOME", saved_home_->c_str(), 1);
  else ::unsetenv("HOME");
  std::error_code ignored;
  // A test may have taken away the owner's rights on the home folder, and without them its
  // contents could not be removed.
  fs::permissions(home_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(home_, ignored);
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> list_names(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With an error code given, a folder that cannot be opened yields an empty range instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

bool exists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::symlink_status(path, error).type() != fs::file_type::not_found;
}

std::string run_in_child(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "child failed";
  pid_t child = ::fork();
  if (child < 0) return "child failed";
  if (child == 0) {
    ::close(fds[0]);
    std::string message = body();
    ssize_t ignored = ::write(fds[1], message.data(), message.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string message;
  char buffer[256];
  // Reading until end of file comes before waitpid: a child whose message fills the pipe would
  // block in write and never exit. The end arrives only because the parent has closed its own
  // write end.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !message.empty() ? message : "child failed";
}

// The group goes first, because after setuid the process no longer has the right to change it.
bool give_up_root() { return ::geteuid() != 0 || (::setgid(65534) == 0 && ::setuid(65534) == 0); }

}  // namespace cashlark::testing
