// What the host refuses to read or replace, and what it leaves behind after a failure: pipes and
// devices, files over the size limit, partly written temporary files, and the leftovers of a
// write that a kill cut short.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "file_io.hpp"
#include "os_error.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::exists;
using testing::list_names;
using testing::read_bytes;
using testing::write_bytes;

using FileKinds = testing::TempHome;

TEST_F(FileKinds, ReadsOnlyRegularFilesAndNeverBlocksOnAPipe) {
  std::string fifo = home() + "/cashlark.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string link_to_zero = home() + "/zero.csv";
  ASSERT_EQ(::symlink("/dev/zero", link_to_zero.c_str()), 0);
  for (const std::string& path : {fifo, link_to_zero, std::string("/dev/zero"), std::string("/dev/null")}) {
    auto read = read_text_file(path);
    ASSERT_FALSE(read) << path;
    EXPECT_EQ(read.error(), "not a regular file") << path;
  }
}

TEST_F(FileKinds, NeverReplacesAnythingButARegularFile) {
  std::string fifo = home() + "/pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string link_to_null = home() + "/null.csv";
  ASSERT_EQ(::symlink("/dev/null", link_to_null.c_str()), 0);
  std::string link_to_dir = home() + "/dir.csv";
  ASSERT_EQ(::symlink(home().c_str(), link_to_dir.c_str()), 0);
  const struct {
    std::string target;
    const char* message;
  } cases[] = {
      {fifo, "not a regular file"},
      {link_to_null, "not a regular file"},
      {link_to_dir, "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    Status written = atomic_write(c.target, "new");
    ASSERT_FALSE(written) << c.target;
    EXPECT_EQ(written.error(), c.message) << c.target;
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(link_to_null.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(list_names(home()), (std::vector<std::string>{"dir.csv", "null.csv", "pipe.csv"}));

  // A link to a regular file, or one that points nowhere, is replaced by the new file.
  std::string dangling = home() + "/dangling.csv";
  ASSERT_EQ(::symlink((home() + "/nowhere").c_str(), dangling.c_str()), 0);
  EXPECT_TRUE(atomic_write(dangling, "new"));
  EXPECT_EQ(read_bytes(dangling), "new");
}

TEST_F(FileKinds, AnswersAFileOverTheLimitAsTooLargeWithItsSize) {
  std::string big = home() + "/big.csv";
  write_bytes(big, "");
  const off_t size = static_cast<off_t>(kMaxReadBytes) + 1;
  ASSERT_EQ(::truncate(big.c_str(), size), 0);  // sparse: costs no disk
  auto read = read_text_file(big);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error(), "file too large: 536870913 bytes (the limit is 536870912 bytes)");
}

TEST_F(FileKinds, AFailedWriteLeavesNoTemporaryFile) {
  std::string folder = home() + "/data";
  std::string target = folder + "/cashlark.csv";
  write_bytes(target, "old");
  // A file-size limit makes the write fail part-way, as a full disk would.
  std::string message = testing::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Status written = atomic_write(target, std::string(5000, 'x'));
    return written ? std::string("ok") : written.error();
  });
  EXPECT_EQ(message, "File too large (os error 27)");
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(list_names(folder), std::vector<std::string>{"cashlark.csv"});
}

TEST_F(FileKinds, RemovesOnlyItsOwnTemporaryFilesOlderThanTheStart) {
  std::string folder = data_dir();
  const std::string later = std::to_string(now_ns() + 1000ULL * 1000000000ULL);
  const struct {
    std::string name;
    bool removed;
  } cases[] = {
      {".cashlark.csv.1765700000000000000.tmp", true},
      {".cashlark-config-work.json.1.tmp", true},
      {".cashlark-20250101-120000.csv.1765700000000000000.tmp", true},
      {".cashlark.csv." + later + ".tmp", false},  // a write of a newer instance
      {".notes.txt.1765700000000000000.tmp", false},
      {"cashlark.csv.1765700000000000000.tmp", false},
      {".cashlark.csv.17657x0000.tmp", false},
      {".cashlark.csv.1765700000000000000.tmp.txt", false},
      {".cashlark.csv..tmp", false},
      {"cashlark.csv", false},
  };
  for (const auto& c : cases) write_bytes(folder + "/" + c.name, "partial");
  ::usleep(20000);  // file times are not finer than the clock's tick
  std::uint64_t started = now_ns();
  // A folder and a file written after the start, named like leftovers, stay too.
  ASSERT_EQ(::mkdir((folder + "/.cashlark.csv.2.tmp").c_str(), 0755), 0);
  write_bytes(folder + "/.cashlark.csv.3.tmp", "being written");
  struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(started / 1000000000ULL + 5), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder + "/.cashlark.csv.3.tmp").c_str(), times, 0), 0);

  EXPECT_EQ(remove_stale_temporaries(folder, started), 3);
  for (const auto& c : cases) EXPECT_EQ(exists(folder + "/" + c.name), !c.removed) << c.name;
  EXPECT_TRUE(exists(folder + "/.cashlark.csv.2.tmp"));
  EXPECT_TRUE(exists(folder + "/.cashlark.csv.3.tmp"));
  EXPECT_EQ(remove_stale_temporaries(home() + "/missing", started), 0);
}

TEST_F(FileKinds, NewFilesNeverReplaceOneThatExists) {
  std::string folder = home();
  write_bytes(folder + "/b.csv", "first");
  write_bytes(folder + "/b-2.csv", "second");
  auto written = write_new_file(folder, "b.csv", "third");
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(written.value(), "b-3.csv");
  EXPECT_EQ(read_bytes(folder + "/b.csv"), "first");
  EXPECT_EQ(read_bytes(folder + "/b-2.csv"), "second");
  EXPECT_EQ(read_bytes(folder + "/b-3.csv"), "third");
  EXPECT_EQ(list_names(folder), (std::vector<std::string>{"b-2.csv", "b-3.csv", "b.csv"}));
}

// GTK sets the locale from the desktop; the texts the page shows must stay the C library's
// English ones whatever the desktop's language.
TEST(OsErrorText, IsEnglishWhateverTheDesktopLanguage) {
  const char* saved_language = std::getenv("LANGUAGE");
  std::string saved = saved_language ? saved_language : "";
  ::setenv("LANGUAGE", "cs", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  std::string translated = std::strerror(ENOENT);
  std::string message = os_error_message(ENOENT);
  std::setlocale(LC_ALL, "C");
  if (saved_language) ::setenv("LANGUAGE", saved.c_str(), 1);
  else ::unsetenv("LANGUAGE");
  // The desktop's language is really in force (the Czech message catalogue is installed).
  ASSERT_NE(translated, "No such file or directory");
  EXPECT_EQ(message, "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_message(13), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace cashlark
