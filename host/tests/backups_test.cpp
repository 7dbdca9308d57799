#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backups.hpp"
#include "commands.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::exists;
using testing::list_names;
using testing::read_bytes;
using testing::write_bytes;

TEST(BackupName, RecognisesOnlyNamesShapedLikeBackups) {
  const struct {
    const char* name;
    const char* stamp;  // null: not a backup
    unsigned suffix;
  } cases[] = {
      {"cashlark-20250131-235959.csv", "20250131-235959", 1},
      {"cashlark-work-20240101-000000.csv", "20240101-000000", 1},
      {"cashlark-p1a2b-x-20240101-000000.csv", "20240101-000000", 1},
      {"cashlark-20250131-235959-2.csv", "20250131-235959", 2},
      {"cashlark-work-20250131-235959-13.csv", "20250131-235959", 13},
      {"cashlark-old.txt", nullptr, 0},
      {"notes.txt", nullptr, 0},
      {"cashlark-.csv", nullptr, 0},
      {"cashlark-2025013-235959.csv", nullptr, 0},
      {"cashlark-20250131-235959.csv.txt", nullptr, 0},
      {"cashlark-export-2025.csv", nullptr, 0},
      {"cashlark-unreadable-0123456789abcdef-cashlark.csv.txt", nullptr, 0},
      {"xcashlark-20250131-235959.csv", nullptr, 0},
      {"cashlark-20250131-235959-0.csv", nullptr, 0},
  };
  for (const auto& c : cases) {
    auto parsed = parse_backup_name(c.name);
    if (!c.stamp) {
      EXPECT_FALSE(parsed) << c.name;
      continue;
    }
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->stamp, c.stamp) << c.name;
    EXPECT_EQ(parsed->suffix, c.suffix) << c.name;
  }
}

TEST(BackupName, PlainFileNamesOnly) {
  for (std::string bad : {std::string(""), std::string("."), std::string(".."), std::string("a/b"),
                          std::string("/abs.csv"), std::string("a\0b.csv", 7)}) {
    EXPECT_FALSE(is_plain_file_name(bad)) << bad;
  }
  for (const char* good : {"cashlark-20250101-120000.csv", "...", "a b.csv"}) {
    EXPECT_TRUE(is_plain_file_name(good)) << good;
  }
}

// A backup of the main profile taken at noon on the given day of January 2025.
std::string main_backup(int day) {
  char name[64];
  std::snprintf(name, sizeof name, "cashlark-202501%02d-120000.csv", day);
  return name;
}

class Retention : public testing::TempHome {
 protected:
  std::string folder() const { return backup_folder(); }
  void touch(const std::string& name) { write_bytes(folder() + "/" + name, name); }
  static std::string work_backup(int month) {
    char name[64];
    std::snprintf(name, sizeof name, "cashlark-work-2024%02d01-080000.csv", month);
    return name;
  }
};

TEST_F(Retention, KeepsThirtyAndDeletesNothingAtOrBelowThirty) {
  for (int day = 1; day <= 30; ++day) touch(main_backup(day));
  apply_backup_retention(folder(), main_backup(30));
  EXPECT_EQ(list_names(folder()).size(), 30u);
  touch("cashlark-20250201-120000.csv");
  apply_backup_retention(folder(), "cashlark-20250201-120000.csv");
  auto names = list_names(folder());
  EXPECT_EQ(names.size(), 30u);
  EXPECT_FALSE(exists(folder() + "/" + main_backup(1)));
  EXPECT_TRUE(exists(folder() + "/" + main_backup(2)));
}

TEST_F(Retention, DeletesTheOldestByTimeStampAcrossProfiles) {
  // Year-old backups of profile "work" must go before this month's backups of the main profile,
  // although the main profile's names sort first.
  for (int month = 1; month <= 12; ++month) touch(work_backup(month));
  for (int day = 1; day <= 21; ++day) touch(main_backup(day));
  apply_backup_retention(folder(), main_backup(21));
  auto names = list_names(folder());
  ASSERT_EQ(names.size(), 30u);
  for (int month = 1; month <= 3; ++month) EXPECT_FALSE(exists(folder() + "/" + work_backup(month)));
  for (int month = 4; month <= 12; ++month) EXPECT_TRUE(exists(folder() + "/" + work_backup(month)));
  for (int day = 1; day <= 21; ++day) EXPECT_TRUE(exists(folder() + "/" + main_backup(day)));
}

TEST_F(Retention, NeverDeletesTheFileJustWrittenNorFilesThatAreNotBackups) {
  for (int day = 2; day <= 31; ++day) touch(main_backup(day));
  // A backup whose stamp is the oldest of all (a clock set back) was just written.
  std::string just_written = "cashlark-work-20200101-000000.csv";
  touch(just_written);
  const char* others[] = {"notes.txt", "cashlark-old.txt", "cashlark-export.csv",
                          "cashlark-unreadable-0123456789abcdef-cashlark.csv.txt"};
  for (const char* other : others) touch(other);
  apply_backup_retention(folder(), just_written);
  EXPECT_TRUE(exists(folder() + "/" + just_written));
  EXPECT_FALSE(exists(folder() + "/" + main_backup(2)));
  EXPECT_TRUE(exists(folder() + "/" + main_backup(3)));
  for (const char* other : others) EXPECT_TRUE(exists(folder() + "/" + other)) << other;
  EXPECT_EQ(list_names(folder()).size(), 30u + std::size(others));
}

TEST_F(Retention, OrdersCollisionCopiesAfterTheirOriginal) {
  for (int day = 2; day <= 30; ++day) touch(main_backup(day));
  touch("cashlark-20250101-120000.csv");
  touch("cashlark-20250101-120000-2.csv");
  apply_backup_retention(folder(), main_backup(30));
  EXPECT_FALSE(exists(folder() + "/cashlark-20250101-120000.csv"));
  EXPECT_TRUE(exists(folder() + "/cashlark-20250101-120000-2.csv"));
}

TEST_F(Retention, IgnoresAMissingFolder) {
  apply_backup_retention(folder(), "cashlark-20250101-120000.csv");
  EXPECT_FALSE(exists(folder()));
}

using BackupCommand = testing::TempHome;

TEST_F(BackupCommand, RefusesNamesWithFolderPartsAndWritesNothing) {
  for (std::string bad : {std::string(""), std::string("."), std::string(".."),
                          std::string("../cashlark.csv"), std::string("sub/x.csv"),
                          std::string("x\0.csv", 6)}) {
    auto result = backup_data(bad, "content");
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error(), "backup name must be a plain file name without folders");
  }
  EXPECT_FALSE(exists(data_dir()));
}

TEST_F(BackupCommand, NeverReplacesAnExistingBackup) {
  std::string name = "cashlark-20250301-101010.csv";
  const char* expected[] = {"cashlark-20250301-101010.csv", "cashlark-20250301-101010-2.csv",
                            "cashlark-20250301-101010-3.csv"};
  for (int i = 0; i < 3; ++i) {
    auto written = backup_data(name, "v" + std::to_string(i));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), backup_folder() + "/" + expected[i]);
    EXPECT_EQ(read_bytes(written.value()), "v" + std::to_string(i));
  }
  EXPECT_EQ(read_bytes(backup_folder() + "/" + name), "v0");
}

TEST_F(BackupCommand, ResolvesToTheNewPathWhenTheThirtyFirstArrives) {
  for (int day = 1; day <= 30; ++day) write_bytes(backup_folder() + "/" + main_backup(day), "old");
  auto written = backup_data("cashlark-20250201-120000.csv", "new");
  ASSERT_TRUE(written);
  EXPECT_EQ(written.value(), backup_folder() + "/cashlark-20250201-120000.csv");
  EXPECT_EQ(list_names(backup_folder()).size(), 30u);
  EXPECT_FALSE(exists(backup_folder() + "/cashlark-20250101-120000.csv"));
}

TEST_F(BackupCommand, FailsWhenTheBackupFolderCannotBeCreated) {
  write_bytes(data_dir(), "a file where the data folder belongs");
  auto written = backup_data("cashlark-20250201-120000.csv", "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Not a directory (os error 20)");
}

using UnreadableDocument = testing::TempHome;

TEST_F(UnreadableDocument, IsKeptOnceBeforeLoadingAnswersEmpty) {
  const std::string latin2 = "datum;popis\n2025-01-01;P\xF8\xEDjem\n";
  write_bytes(data_dir() + "/cashlark-work.csv", latin2);
  write_bytes(data_dir() + "/cashlark-config.json", "{\"lang\":\"\xE8\"}");

  EXPECT_EQ(load_data("work"), "");
  EXPECT_EQ(load_data("Work"), "");  // a second start: still one copy
  EXPECT_EQ(load_config(""), "");

  auto names = list_names(backup_folder());
  ASSERT_EQ(names.size(), 2u);
  std::string ledger_copy = unreadable_copy_name("cashlark-work.csv", latin2);
  ASSERT_TRUE(std::find(names.begin(), names.end(), ledger_copy) != names.end());
  EXPECT_EQ(read_bytes(backup_folder() + "/" + ledger_copy), latin2);
  for (const auto& name : names) {
    EXPECT_EQ(name.rfind("cashlark", 0), 0u) << name;
    EXPECT_FALSE(parse_backup_name(name)) << name;  // retention never touches it
  }

  // Different bytes of the same document are kept as well.
  write_bytes(data_dir() + "/cashlark-work.csv", latin2 + "\xE1");
  EXPECT_EQ(load_data("work"), "");
  EXPECT_EQ(list_names(backup_folder()).size(), 3u);
}

TEST_F(UnreadableDocument, ValidOrMissingDocumentsLeaveNoCopy) {
  write_bytes(data_dir() + "/cashlark.csv", "datum\n\xC4\x8D\n");
  EXPECT_EQ(load_data(""), "datum\n\xC4\x8D\n");
  EXPECT_EQ(load_data("nobody"), "");
  EXPECT_FALSE(exists(backup_folder()));
}

}  // namespace
}  // namespace cashlark
