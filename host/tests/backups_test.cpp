/*
 * Checks the rules for backups: how a file name is parsed into profile, stamp and suffix, which
 * files retention deletes once a profile has more than thirty, how the backup command picks a free
 * name, and how an unreadable document is copied aside and guarded against being saved over. The
 * file tests use TempHome and compare real folder listings and bytes. In the last group the order
 * of calls matters, because the outcome of a load decides what later saves of the same document
 * may do.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "backups.hpp"
#include "commands.hpp"
#include "file_io.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using testing::exists;
using testing::list_names;
using testing::read_bytes;
using testing::write_bytes;

// A name without a trailing number counts as suffix 1, so the first collision copy is "-2" and a
// written "-0" is refused. The calendar cases go by real dates: 29 February passes for 2024 and
// fails for 2023.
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
      {"cashlark-20240229-120000.csv", "20240229-120000", 1},  // a leap day
      // A time stamp that names no real moment would sort as the newest for ever.
      {"cashlark-99999999-999999.csv", nullptr, 0},
      {"cashlark-20230229-120000.csv", nullptr, 0},
      {"cashlark-20250431-120000.csv", nullptr, 0},
      {"cashlark-20251301-120000.csv", nullptr, 0},
      {"cashlark-20250100-120000.csv", nullptr, 0},
      {"cashlark-20250101-240000.csv", nullptr, 0},
      {"cashlark-20250101-126000.csv", nullptr, 0},
      {"cashlark-20250101-120060.csv", nullptr, 0},
      // Profile parts are identifiers the page made: a-z, 0-9, "-" and "_".
      {"cashlark-Work-20250101-120000.csv", nullptr, 0},
      {"cashlark-my notes-20250101-120000.csv", nullptr, 0},
      {"cashlark-a.b-20250101-120000.csv", nullptr, 0},
      {"cashlark-pr\xC3\xA1" "ce-20250101-120000.csv", nullptr, 0},
  };
  for (const auto& c : cases) {
    auto parsed = parse_backup_name(c.name);
    // Stops here for rejected names, since the checks below would dereference an empty result.
    if (!c.stamp) {
      EXPECT_FALSE(parsed) << c.name;
      continue;
    }
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->stamp, c.stamp) << c.name;
    EXPECT_EQ(parsed->suffix, c.suffix) << c.name;
  }
}

// A profile may itself hold hyphens, so the name cannot be split at the first one:
// "cashlark-p1a2b-x-20240101-000000.csv" gives "p1a2b-x". The main profile is the empty string.
TEST(BackupName, TellsWhichProfileABackupBelongsTo) {
  const struct {
    const char* name;
    const char* profile;
  } cases[] = {
      {"cashlark-20250131-235959.csv", ""},
      {"cashlark-20250131-235959-2.csv", ""},
      {"cashlark-work-20250131-235959-13.csv", "work"},
      {"cashlark-p1a2b-x-20240101-000000.csv", "p1a2b-x"},
      {"cashlark-a_b-20240101-000000.csv", "a_b"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_backup_name(c.name);
    ASSERT_TRUE(parsed) << c.name;
    EXPECT_EQ(parsed->profile, c.profile) << c.name;
  }
}

TEST(BackupName, PlainFileNamesOnly) {
  // The explicit length 7 keeps the bytes after the NUL; without it the string would be just "a",
  // a valid name. Only "." and ".." are refused for their dots, so "..." passes below.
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
  // The padding yields the eight-digit date the parser needs: day 1 becomes
  // "cashlark-20250101-120000.csv".
  std::snprintf(name, sizeof name, "cashlark-202501%02d-120000.csv", day);
  return name;
}

// Fills the backup folder with files whose names carry the dates, so the tests can set any age
// without touching file times. Each file holds its own name as content.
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

// The limit is tested from both sides: thirty files all stay, and the thirty-first, dated 1
// February, pushes out the one of 1 January and no more.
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

TEST_F(Retention, CountsEachProfileApart) {
  // Thirty-one daily backups of the main profile delete its own oldest one only; the three older
  // backups of profile "work" (whose names sort after the main profile's) all stay.
  for (int month = 1; month <= 3; ++month) touch(work_backup(month));
  for (int day = 1; day <= 31; ++day) touch(main_backup(day));
  apply_backup_retention(folder(), main_backup(31));
  // Thirty of the main profile plus the three of "work".
  EXPECT_EQ(list_names(folder()).size(), 33u);
  for (int month = 1; month <= 3; ++month) EXPECT_TRUE(exists(folder() + "/" + work_backup(month)));
  EXPECT_FALSE(exists(folder() + "/" + main_backup(1)));
  for (int day = 2; day <= 31; ++day) EXPECT_TRUE(exists(folder() + "/" + main_backup(day)));
  // The other way round: profile "work" reaching 31 deletes only its own oldest.
  for (int month = 4; month <= 12; ++month) touch(work_backup(month));
  // Nineteen more months after the twelve of 2024 make 31. The division carries the year: month 12
  // gives 2025 and 12, month 13 gives 2026 and 01, month 19 gives 2026 and 07, the name passed to
  // retention below.
  for (int month = 1; month <= 19; ++month) {
    char name[64];
    std::snprintf(name, sizeof name, "cashlark-work-%d%02d01-080000.csv", 2025 + (month - 1) / 12,
                  (month - 1) % 12 + 1);
    touch(name);
  }
  apply_backup_retention(folder(), "cashlark-work-20260701-080000.csv");
  EXPECT_FALSE(exists(folder() + "/" + work_backup(1)));
  EXPECT_TRUE(exists(folder() + "/" + work_backup(2)));
  // Thirty backups for each of the two profiles.
  EXPECT_EQ(list_names(folder()).size(), 60u);
}

TEST_F(Retention, NeverDeletesTheFileJustWrittenNorFilesThatAreNotBackups) {
  // Thirty backups, so the one written next makes 31 and exactly one has to go.
  for (int day = 2; day <= 31; ++day) touch(main_backup(day));
  // A backup whose stamp is the oldest of all (a clock set back) was just written.
  std::string just_written = "cashlark-20200101-000000.csv";
  touch(just_written);
  const char* others[] = {"notes.txt", "cashlark-old.txt", "cashlark-export.csv",
                          "cashlark-unreadable-0123456789abcdef-cashlark.csv.txt"};
  for (const char* other : others) touch(other);
  apply_backup_retention(folder(), just_written);
  EXPECT_TRUE(exists(folder() + "/" + just_written));
  // The oldest stamp belongs to the protected file, so the next oldest, day 2, is deleted in its
  // place.
  EXPECT_FALSE(exists(folder() + "/" + main_backup(2)));
  EXPECT_TRUE(exists(folder() + "/" + main_backup(3)));
  for (const char* other : others) EXPECT_TRUE(exists(folder() + "/" + other)) << other;
  EXPECT_EQ(list_names(folder()).size(), 30u + std::size(others));
}

// Days 2 to 30 give 29 files, and the pair sharing one stamp makes 31. The suffix has to be
// compared as a number: sorting by plain names would put "-2.csv" before ".csv", because "-"
// precedes "." in ASCII, and the copy would be deleted instead of the original.
TEST_F(Retention, OrdersCollisionCopiesAfterTheirOriginal) {
  for (int day = 2; day <= 30; ++day) touch(main_backup(day));
  touch("cashlark-20250101-120000.csv");
  touch("cashlark-20250101-120000-2.csv");
  apply_backup_retention(folder(), main_backup(30));
  EXPECT_FALSE(exists(folder() + "/cashlark-20250101-120000.csv"));
  EXPECT_TRUE(exists(folder() + "/cashlark-20250101-120000-2.csv"));
}

TEST_F(Retention, CountsAndTouchesOnlyRegularFiles) {
  // Only 29 regular backups: were the folder and the link counted too, there would be 31 and
  // something would be deleted.
  for (int day = 2; day <= 30; ++day) touch(main_backup(day));
  // Named like the oldest backups, but a folder, which cannot be deleted, and a link.
  ASSERT_EQ(::mkdir((folder() + "/" + main_backup(1)).c_str(), 0755), 0);
  std::string link = folder() + "/cashlark-20241231-120000.csv";
  // The link points at a real backup, so following it would count that file twice or remove the
  // wrong one.
  ASSERT_EQ(::symlink((folder() + "/" + main_backup(2)).c_str(), link.c_str()), 0);
  apply_backup_retention(folder(), main_backup(30));
  EXPECT_EQ(list_names(folder()).size(), 31u);  // 29 backups, the folder and the link
  touch(main_backup(31));
  apply_backup_retention(folder(), main_backup(31));
  EXPECT_TRUE(exists(folder() + "/" + main_backup(1)));
  EXPECT_TRUE(exists(link));
  EXPECT_TRUE(exists(folder() + "/" + main_backup(2)));
  // Thirty regular backups, which is still within the limit, plus the folder and the link.
  EXPECT_EQ(list_names(folder()).size(), 32u);
}

// Retention neither fails on a missing folder nor creates it.
TEST_F(Retention, IgnoresAMissingFolder) {
  apply_backup_retention(folder(), "cashlark-20250101-120000.csv");
  EXPECT_FALSE(exists(folder()));
}

using BackupCommand = testing::TempHome;

TEST_F(BackupCommand, RefusesNamesWithFolderPartsAndWritesNothing) {
  // The length 6 again keeps what follows the NUL.
  for (std::string bad : {std::string(""), std::string("."), std::string(".."),
                          std::string("../cashlark.csv"), std::string("sub/x.csv"),
                          std::string("x\0.csv", 6)}) {
    auto result = backup_data(bad, "content");
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error(), "backup name must be a plain file name without folders");
  }
  // The name is refused before any folder is made, so not even the data folder appears.
  EXPECT_FALSE(exists(data_dir()));
}

TEST_F(BackupCommand, NeverReplacesAnExistingBackup) {
  std::string name = "cashlark-20250301-101010.csv";
  const char* expected[] = {"cashlark-20250301-101010.csv", "cashlark-20250301-101010-2.csv",
                            "cashlark-20250301-101010-3.csv"};
  for (int i = 0; i < 3; ++i) {
    // The text differs on every round; an identical one would be answered with the existing file,
    // as the next test shows.
    auto written = backup_data(name, "v" + std::to_string(i));
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(written.value(), backup_folder() + "/" + expected[i]);
    EXPECT_EQ(read_bytes(written.value()), "v" + std::to_string(i));
  }
  EXPECT_EQ(read_bytes(backup_folder() + "/" + name), "v0");
}

// Repeating a backup with the same name and text returns the path already there, without a
// numbered copy. For different text the number goes before the last extension only, hence
// ".csv-2.txt".
TEST_F(BackupCommand, TheSameTextUnderTheSameNameIsWrittenOnce) {
  std::string name = "cashlark-kept-0123456789abcd.csv.txt";
  for (int i = 0; i < 3; ++i) {
    auto written = backup_data(name, "same");
    ASSERT_TRUE(written);
    EXPECT_EQ(written.value(), backup_folder() + "/" + name);
  }
  auto other = backup_data(name, "different");
  ASSERT_TRUE(other);
  EXPECT_EQ(other.value(), backup_folder() + "/cashlark-kept-0123456789abcd.csv-2.txt");
  EXPECT_EQ(list_names(backup_folder()).size(), 2u);
}

// The command applies retention itself: thirty old files plus the new one make 31, so 1 January
// goes while the returned path still names the new file.
TEST_F(BackupCommand, ResolvesToTheNewPathWhenTheThirtyFirstArrives) {
  for (int day = 1; day <= 30; ++day) write_bytes(backup_folder() + "/" + main_backup(day), "old");
  auto written = backup_data("cashlark-20250201-120000.csv", "new");
  ASSERT_TRUE(written);
  EXPECT_EQ(written.value(), backup_folder() + "/cashlark-20250201-120000.csv");
  EXPECT_EQ(list_names(backup_folder()).size(), 30u);
  EXPECT_FALSE(exists(backup_folder() + "/cashlark-20250101-120000.csv"));
}

TEST_F(BackupCommand, FailsWhenTheBackupFolderCannotBeCreated) {
  // A regular file takes the place of the data folder, so the backup folder below it cannot be
  // made.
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
  // "Work" and "work" lead to the same document, and its unchanged bytes lead to the same copy
  // name.
  EXPECT_EQ(load_data("Work"), "");  // a second start: still one copy
  EXPECT_EQ(load_config(""), "");

  auto names = list_names(backup_folder());
  // One copy of the ledger and one of the config, although the ledger was loaded twice.
  ASSERT_EQ(names.size(), 2u);
  std::string ledger_copy = unreadable_copy_name("cashlark-work.csv", latin2);
  ASSERT_TRUE(std::find(names.begin(), names.end(), ledger_copy) != names.end());
  EXPECT_EQ(read_bytes(backup_folder() + "/" + ledger_copy), latin2);
  for (const auto& name : names) {
    // rfind with position 0 matches at the start only, so this tests for a prefix. The copy looks
    // like one of the program's files and yet does not parse as a backup.
    EXPECT_EQ(name.rfind("cashlark", 0), 0u) << name;
    EXPECT_FALSE(parse_backup_name(name)) << name;  // retention never touches it
  }

  // Different bytes of the same document are kept as well.
  write_bytes(data_dir() + "/cashlark-work.csv", latin2 + "\xE1");
  EXPECT_EQ(load_data("work"), "");
  EXPECT_EQ(list_names(backup_folder()).size(), 3u);
}

TEST_F(UnreadableDocument, ALedgerIsReadUpToItsOwnLimitOtherFilesUpToTheGeneralOne) {
  std::string ledger = data_dir() + "/cashlark-big.csv";
  write_bytes(ledger, "");
  // The grown part reads as zero bytes, which are valid UTF-8, so the size alone decides the
  // outcome.
  ASSERT_EQ(::truncate(ledger.c_str(), static_cast<off_t>(kMaxLedgerBytes)), 0);  // sparse
  EXPECT_EQ(load_data("big").size(), kMaxLedgerBytes);
  // This save succeeds because the load before it did, and it shrinks the ledger to 6 bytes; the
  // truncate below grows it again, now to one byte over the limit.
  EXPECT_TRUE(save_data("datum\n", "big"));
  ASSERT_EQ(::truncate(ledger.c_str(), static_cast<off_t>(kMaxLedgerBytes) + 1), 0);
  EXPECT_EQ(load_data("big"), "");
  // The save is refused with the reason the load met, although the new text itself is tiny.
  EXPECT_EQ(save_data("datum\n", "big").error(), "file too large: 33554433 bytes (the limit is 33554432 bytes)");
  // The same file chosen for an import is read: only the ledger the window holds has the lower limit.
  auto read = read_file_at(ledger);
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().size(), kMaxLedgerBytes + 1);
}

// The page takes the empty answer for "no data" and saves over it at the next change; a document
// that exists but could not be read must survive that until a load of it succeeds.
TEST_F(UnreadableDocument, IsNeverReplacedUntilALoadOfItSucceeds) {
  std::string ledger = data_dir() + "/cashlark.csv";
  write_bytes(ledger, "");
  ASSERT_EQ(::truncate(ledger.c_str(), static_cast<off_t>(kMaxLedgerBytes) + 10), 0);  // sparse
  std::string config = data_dir() + "/cashlark-config-work.json";
  ASSERT_EQ(::mkdir(data_dir().c_str(), 0755) == 0 || exists(data_dir()), true);
  // A plain open for reading would wait on a FIFO that has no writer, so the load must recognise
  // the file type without blocking.
  ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0);

  EXPECT_EQ(load_data(""), "");
  EXPECT_EQ(load_config("work"), "");
  // "default" stands for the same document as the empty name, so the failed load above also blocks
  // this save.
  Status saved = save_data("datum,typ\n", "default");
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error(), "file too large: 33554442 bytes (the limit is 33554432 bytes)");
  Status config_saved = save_config("{}", "work");
  ASSERT_FALSE(config_saved);
  EXPECT_EQ(config_saved.error(), "not a regular file");
  struct stat st {};
  ASSERT_EQ(::stat(ledger.c_str(), &st), 0);
  // The size is compared instead of the content: it is still the limit plus 10, so nothing was
  // written over the file.
  EXPECT_EQ(st.st_size, static_cast<off_t>(kMaxLedgerBytes) + 10);
  // Other documents are saved as usual.
  EXPECT_TRUE(save_data("other", "work"));

  // The user put a readable file in its place: once loaded, it is saved as usual.
  write_bytes(ledger, "datum\n");
  // A successful load lifts the refusal, again across spellings: loaded as "Default", saved under
  // the empty name.
  EXPECT_EQ(load_data("Default"), "datum\n");
  EXPECT_TRUE(save_data("datum,typ\n", ""));
  EXPECT_EQ(read_bytes(ledger), "datum,typ\n");
}

TEST_F(UnreadableDocument, WithoutPermissionIsAnsweredEmptyAndNotReplaced) {
  std::string ledger = data_dir() + "/cashlark.csv";
  write_bytes(ledger, "datum\n2025-01-01\n");
  ASSERT_EQ(::chmod(ledger.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(home().c_str(), 0755), 0);
  // The folders are opened wide on purpose. Replacing a file by rename needs write permission on
  // its folder only, so the child could replace the ledger despite its 0600 mode; what must stop
  // it is the failed load.
  ASSERT_EQ(::chmod((home() + "/Dropbox").c_str(), 0777), 0);
  ASSERT_EQ(::chmod(data_dir().c_str(), 0777), 0);
  // Root reads everything: the start and the save run in a child that gave up root.
  std::string report = testing::run_in_child([] {
    if (!testing::give_up_root()) return std::string("still root");
    std::string loaded = load_data("");
    Status saved = save_data("datum\n", "");
    // The brackets make an empty answer visible in the report: "[]" followed by the save's error.
    return "[" + loaded + "]" + (saved ? std::string("saved") : saved.error());
  });
  EXPECT_EQ(report, "[]Permission denied (os error 13)");
  EXPECT_EQ(read_bytes(ledger), "datum\n2025-01-01\n");
}

// A missing document also loads as empty, but there is nothing to keep, so the backup folder is
// not even created.
TEST_F(UnreadableDocument, ValidOrMissingDocumentsLeaveNoCopy) {
  write_bytes(data_dir() + "/cashlark.csv", "datum\n\xC4\x8D\n");
  EXPECT_EQ(load_data(""), "datum\n\xC4\x8D\n");
  EXPECT_EQ(load_data("nobody"), "");
  EXPECT_FALSE(exists(backup_folder()));
}

}  // namespace
}  // namespace cashlark
