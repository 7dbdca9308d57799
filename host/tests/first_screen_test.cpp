#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>

#include "first_screen.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::exists;
using testing::write_bytes;

class FirstScreenStamp : public testing::TempHome {};

// Sets a file's change time, as a synchronising client or another program writing it would.
void set_change_time(const std::string& path, std::time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(FirstScreenStamp, NamesEveryDocumentOfTheFolderAndNothingElse) {
  const std::string dir = data_dir();
  write_bytes(dir + "/cashlark.csv", "datum\n");
  write_bytes(dir + "/cashlark-config.json", "{}");
  write_bytes(dir + "/.cashlark.csv.123.tmp", "half written");  // a write under way
  write_bytes(backup_folder() + "/cashlark-20270105-101010.csv", "datum\n");
  ASSERT_EQ(::symlink("cashlark.csv", (dir + "/linked.csv").c_str()), 0);

  const std::string stamp = folder_stamp(dir);
  // One line a document, sorted by name, the link as the file it leads to.
  EXPECT_EQ(stamp.find("cashlark-config.json 2 "), 0u) << stamp;
  EXPECT_NE(stamp.find("\ncashlark.csv 6 "), std::string::npos) << stamp;
  EXPECT_NE(stamp.find("\nlinked.csv 6 "), std::string::npos) << stamp;
  EXPECT_EQ(stamp.find(".tmp"), std::string::npos) << stamp;
  EXPECT_EQ(stamp.find("20270105"), std::string::npos) << stamp;
  EXPECT_EQ(std::count(stamp.begin(), stamp.end(), '\n'), 3) << stamp;
  EXPECT_EQ(folder_stamp(home() + "/nowhere"), "no folder\n");
}

// Every change the page would read differently makes another stamp; a backup or a write under
// way makes none.
TEST_F(FirstScreenStamp, ChangesWithEveryChangeOfADocument) {
  const std::string dir = data_dir();
  const std::string ledger = dir + "/cashlark.csv";
  write_bytes(ledger, "datum\n2027-01-01\n");
  set_change_time(ledger, 1700000000);
  write_bytes(dir + "/cashlark-config.json", "{}");
  const std::string before = first_screen_stamp("0.9.0 abc", "2027-01-05", dir);
  EXPECT_EQ(first_screen_stamp("0.9.0 abc", "2027-01-05", dir), before);

  write_bytes(backup_folder() + "/cashlark-20270105-101010.csv", "datum\n");
  write_bytes(dir + "/.cashlark.csv.5.tmp", "x");
  EXPECT_EQ(first_screen_stamp("0.9.0 abc", "2027-01-05", dir), before);

  EXPECT_NE(first_screen_stamp("0.9.0 abd", "2027-01-05", dir), before);  // another build
  EXPECT_NE(first_screen_stamp("0.9.0 abc", "2027-01-06", dir), before);  // another day

  // The same size and content written again later: another change time.
  write_bytes(ledger, "datum\n2027-01-01\n");
  set_change_time(ledger, 1700000001);
  const std::string rewritten = first_screen_stamp("0.9.0 abc", "2027-01-05", dir);
  EXPECT_NE(rewritten, before);

  // Replaced by another file (as an atomic write does), even with the same size and time.
  write_bytes(dir + "/other", "datum\n2027-01-02\n");
  set_change_time(dir + "/other", 1700000001);
  ASSERT_EQ(::rename((dir + "/other").c_str(), ledger.c_str()), 0);
  EXPECT_NE(first_screen_stamp("0.9.0 abc", "2027-01-05", dir), rewritten);

  const std::string with_ledger = first_screen_stamp("0.9.0 abc", "2027-01-05", dir);
  write_bytes(dir + "/cashlark-work.csv", "datum\n");  // a profile added
  EXPECT_NE(first_screen_stamp("0.9.0 abc", "2027-01-05", dir), with_ledger);
  ASSERT_EQ(::unlink((dir + "/cashlark-work.csv").c_str()), 0);
  EXPECT_EQ(first_screen_stamp("0.9.0 abc", "2027-01-05", dir), with_ledger);
}

TEST_F(FirstScreenStamp, APictureIsGivenOnlyUnderItsOwnStamp) {
  const std::string cache = home() + "/cache/app";
  EXPECT_FALSE(kept_first_screen(cache, "stamp A").ok());  // nothing kept yet

  ASSERT_TRUE(keep_first_screen(cache, "stamp A", "picture A").ok());
  auto kept = kept_first_screen(cache, "stamp A");
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ(kept.value(), "picture A");
  EXPECT_FALSE(kept_first_screen(cache, "stamp B").ok());
  EXPECT_FALSE(kept_first_screen(cache, "stamp A\n").ok());

  ASSERT_TRUE(keep_first_screen(cache, "stamp B", "picture B").ok());
  EXPECT_FALSE(kept_first_screen(cache, "stamp A").ok());
  EXPECT_EQ(kept_first_screen(cache, "stamp B").value(), "picture B");

  forget_first_screen(cache);
  EXPECT_FALSE(kept_first_screen(cache, "stamp B").ok());
  EXPECT_FALSE(exists(first_screen_picture_path(cache)));
  EXPECT_FALSE(exists(first_screen_stamp_path(cache)));
  forget_first_screen(cache);  // nothing kept: no harm
}

// A new picture that could not be written whole (the disk full, a crash) is never taken for the
// picture kept before it: the old stamp is gone first.
TEST_F(FirstScreenStamp, TheOldStampNeverVouchesForANewPicture) {
  const std::string cache = home() + "/cache/app";
  ASSERT_TRUE(keep_first_screen(cache, "stamp A", "picture A").ok());
  // The picture's place taken by a folder: the new picture cannot be written.
  ASSERT_EQ(::unlink(first_screen_picture_path(cache).c_str()), 0);
  ASSERT_EQ(::mkdir(first_screen_picture_path(cache).c_str(), 0700), 0);
  EXPECT_FALSE(keep_first_screen(cache, "stamp B", "picture B").ok());
  EXPECT_FALSE(kept_first_screen(cache, "stamp A").ok());
  EXPECT_FALSE(kept_first_screen(cache, "stamp B").ok());
  EXPECT_FALSE(exists(first_screen_stamp_path(cache)));
}

TEST(FirstScreenCommands, OnlyTheSavesForgetThePicture) {
  for (const char* name : {"save_data", "patch_data", "save_config", "save_profiles"}) {
    EXPECT_TRUE(changes_documents(name)) << name;
  }
  for (const char* name : {"load_data", "load_config", "load_profiles", "backup_data", "read_file_at",
                           "write_file_at", "read_failure", "ledger_state", "read_data_copy", ""}) {
    EXPECT_FALSE(changes_documents(name)) << name;
  }
}

TEST(FirstScreenDay, IsTheLocalDateAsIsoText) {
  const std::string day = local_day();
  ASSERT_EQ(day.size(), 10u) << day;
  EXPECT_EQ(day[4], '-');
  EXPECT_EQ(day[7], '-');
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  EXPECT_EQ(std::stoi(day.substr(0, 4)), local.tm_year + 1900);
}

}  // namespace
}  // namespace cashlark
