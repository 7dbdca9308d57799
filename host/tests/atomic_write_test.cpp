/*
 * Pins down how atomic_write and read_text_file behave on a real file system: bytes kept
 * unchanged, whole replacement, exact error texts and no temporary file left behind. The tests
 * work below the folder given by TempHome and compare contents and folder listings afterwards.
 * Those that change process-wide state, the umask or the working directory, put it back before
 * asserting on the result.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "file_io.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::exists;
using testing::list_names;
using testing::read_bytes;
using testing::write_bytes;

using AtomicWrite = testing::TempHome;

TEST_F(AtomicWrite, CreatesMissingFoldersAndWritesTheBytesUnchanged) {
  std::string target = home() + "/a/b/c/doc.csv";
  std::string content = "datum;typ\r\n\xC4\x8D\xC3\xA1stka\n";  // no BOM added, line ends kept
  ASSERT_TRUE(atomic_write(target, content));
  EXPECT_EQ(read_bytes(target), content);
  EXPECT_EQ(list_names(home() + "/a/b/c"), std::vector<std::string>{"doc.csv"});  // no temporary left
}

TEST_F(AtomicWrite, ReplacesAnExistingFileWhole) {
  std::string target = home() + "/doc.csv";
  // The old content is longer than the new: writing in place without truncating would leave 4995
  // of the 5000 bytes behind "short".
  write_bytes(target, std::string(5000, 'x'));
  ASSERT_TRUE(atomic_write(target, "short"));
  EXPECT_EQ(read_bytes(target), "short");
}

TEST_F(AtomicWrite, FailsWithoutAFolderPart) {
  for (const char* target : {"", "/", "//"}) {
    Status status = atomic_write(target, "x");
    ASSERT_FALSE(status) << '"' << target << '"';
    EXPECT_EQ(status.error(), "no parent dir");
  }
}

TEST_F(AtomicWrite, ReportsSystemErrorsAndLeavesTheTargetAsItWas) {
  write_bytes(home() + "/plain-file", "not a folder");
  std::string directory_target = home() + "/existing-dir";
  ASSERT_EQ(::mkdir(directory_target.c_str(), 0755), 0);
  write_bytes(directory_target + "/inside.txt", "kept");

  // Three different obstacles: the direct parent is a file (17), a file stands further up the path
  // (20), and the target itself is a folder (21).
  const struct {
    std::string target;
    const char* message;
  } cases[] = {
      {home() + "/plain-file/doc.csv", "File exists (os error 17)"},
      {home() + "/plain-file/sub/doc.csv", "Not a directory (os error 20)"},
      {directory_target, "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    Status status = atomic_write(c.target, "new");
    ASSERT_FALSE(status) << c.target;
    EXPECT_EQ(status.error(), c.message) << c.target;
  }
  EXPECT_EQ(read_bytes(home() + "/plain-file"), "not a folder");
  EXPECT_EQ(read_bytes(directory_target + "/inside.txt"), "kept");
  // The failed rename removed its temporary file.
  EXPECT_EQ(list_names(home()), (std::vector<std::string>{"existing-dir", "plain-file"}));
}

// The process runs as root in CI, where permission bits do not stop it; the write then runs in
// a child that has given up root.
TEST_F(AtomicWrite, ReportsPermissionDeniedForAnUnwritableFolder) {
  std::string folder = home() + "/locked";
  std::string target = folder + "/doc.csv";
  write_bytes(target, "old");
  // Without write permission on the folder no new file can be created in it, even though doc.csv
  // itself may be writable.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  // The child runs as another user and must be able to pass through the home folder, or the error
  // would come from there and not from the locked folder.
  ASSERT_EQ(::chmod(home().c_str(), 0755), 0);

  // The child's outcome comes back as text and is judged here, so failing to give up root shows up
  // as a mismatch instead of passing unnoticed.
  std::string message = testing::run_in_child([&] {
    if (!testing::give_up_root()) return std::string("still root");
    Status status = atomic_write(target, "new");
    return status ? std::string("ok") : status.error();
  });
  EXPECT_EQ(message, "Permission denied (os error 13)");
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(list_names(folder), std::vector<std::string>{"doc.csv"});
}

// The system would act on the part before the NUL: another file than the one asked for.
TEST_F(AtomicWrite, RefusesPathsHoldingANulCharacter) {
  using namespace std::string_literals;
  std::string existing = home() + "/doc.csv";
  write_bytes(existing, "old");
  // The `s` suffix keeps the bytes after the NUL; a plain literal would end there, and the first
  // target would simply be the existing file.
  for (const std::string& target : {existing + "\0.txt"s, home() + "/new\0/doc.csv"s}) {
    Status written = atomic_write(target, "new");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "file name contained an unexpected NUL byte");
    auto read = read_text_file(target);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), "file name contained an unexpected NUL byte");
  }
  EXPECT_EQ(read_bytes(existing), "old");
  EXPECT_EQ(list_names(home()), std::vector<std::string>{"doc.csv"});
}

TEST_F(AtomicWrite, ReplacesASymbolicLinkWithARegularFile) {
  std::string pointee = home() + "/real.csv";
  std::string link = home() + "/link.csv";
  write_bytes(pointee, "pointee");
  ASSERT_EQ(::symlink(pointee.c_str(), link.c_str()), 0);
  ASSERT_TRUE(atomic_write(link, "new"));
  struct stat st {};
  // lstat looks at the entry itself; stat would follow a link that was still there and report a
  // regular file either way.
  ASSERT_EQ(::lstat(link.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_bytes(link), "new");
  EXPECT_EQ(read_bytes(pointee), "pointee");
}

TEST_F(AtomicWrite, GivesTheNewFileDefaultPermissionsNotThoseOfTheOldOne) {
  std::string target = home() + "/doc.csv";
  write_bytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // The expected mode is 0666 less the mask: 022 gives 0644, 077 gives 0600 and 002 gives 0664.
  // The first round starts from a 0600 file, so a copied mode would be noticed.
  for (mode_t mask : {mode_t{022}, mode_t{077}, mode_t{002}}) {
    // The umask belongs to the whole process, and a failing ASSERT leaves the function at once, so
    // the mask is restored before the status is checked.
    mode_t previous = ::umask(mask);
    Status status = atomic_write(target, "new");
    ::umask(previous);
    ASSERT_TRUE(status);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << "umask " << mask;
  }
}

TEST_F(AtomicWrite, WritesARelativeTargetIntoTheWorkingDirectory) {
  char previous[4096];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(::chdir(home().c_str()), 0);
  Status status = atomic_write("Dropbox/Trovanek/cashlark.csv", "rel");
  // Back to the old directory before the status is checked, since a failed ASSERT would leave
  // later tests in the temporary folder.
  ASSERT_EQ(::chdir(previous), 0);
  ASSERT_TRUE(status);
  EXPECT_EQ(read_bytes(home() + "/Dropbox/Trovanek/cashlark.csv"), "rel");
}

TEST_F(AtomicWrite, ReadingTextReportsMissingFilesAndForeignEncodings) {
  // The byte 0xF8 cannot occur anywhere in UTF-8, so this text is invalid however it is split.
  write_bytes(home() + "/latin2.csv", "P\xF8\xEDjem");  // windows-1250
  auto missing = read_text_file(home() + "/none.csv");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  auto foreign = read_text_file(home() + "/latin2.csv");
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error(), "stream did not contain valid UTF-8");
  auto folder = read_text_file(home());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
}

}  // namespace
}  // namespace cashlark
