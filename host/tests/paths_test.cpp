/*
 * Checks how profile names become file names and how the data folder is derived from HOME. A
 * profile is first reduced to a key; an empty key selects the plain document names, any other key
 * is added after a hyphen. The tests build on each other in that order, ending with full paths
 * inside a temporary home.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "paths.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

struct KeyCase {
  const char* profile;
  const char* key;
};

TEST(ProfileKey, KeepsOnlyAsciiLettersDigitsHyphenUnderscoreInLowerCase) {
  // The comparison with "default" comes after the reduction: "de fault" loses its space and gives
  // an empty key, while "de-fault" keeps its hyphen and stays distinct. The literal "Pr\xC3\xA1"
  // "ce" is split because c and e are hex digits and would otherwise join the escape.
  const KeyCase cases[] = {
      {"", ""},
      {"default", ""},
      {"Default", ""},
      {"DEFAULT", ""},
      {"de fault", ""},
      {"de-fault", "de-fault"},
      {"Work Trip", "worktrip"},
      {"Pr\xC3\xA1" "ce", "prce"},
      {"../../x", "x"},
      {"a/b\\c.d", "abcd"},
      {"Snake_Case-9", "snake_case-9"},
      {"\xC4\x8D\xC5\xA1", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_key(c.profile), c.key) << "profile: " << c.profile;
}

// An empty, unset or non-UTF-8 home gives a path relative to the working directory; a final slash
// on the home is not doubled.
TEST(TrovanekDir, JoinsHomeWithTheDataFolder) {
  const struct {
    const char* home;
    const char* dir;
  } cases[] = {
      {"/home/jana", "/home/jana/Dropbox/Trovanek"},
      {"/home/jana/", "/home/jana/Dropbox/Trovanek"},
      {"", "Dropbox/Trovanek"},
      {nullptr, "Dropbox/Trovanek"},
      {"/home/\xFF\xFE", "Dropbox/Trovanek"},  // not UTF-8
      {"/home/j\xC3\xA1na", "/home/j\xC3\xA1na/Dropbox/Trovanek"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trovanek_dir_for_home(c.home), c.dir) << (c.home ? c.home : "(unset)");
  }
}

TEST(TrovanekDir, ReadsHomeFromTheEnvironment) {
  const char* old = std::getenv("HOME");
  // A copy, since the pointer from getenv may not survive the changes to HOME below.
  std::string saved = old ? old : "";
  ::unsetenv("HOME");
  EXPECT_EQ(trovanek_dir(), "Dropbox/Trovanek");
  EXPECT_EQ(data_path_for(""), "Dropbox/Trovanek/cashlark.csv");
  ::setenv("HOME", "/home/petr", 1);
  EXPECT_EQ(trovanek_dir(), "/home/petr/Dropbox/Trovanek");
  if (old) ::setenv("HOME", saved.c_str(), 1);
  else ::unsetenv("HOME");
}

using DocumentPaths = testing::TempHome;

TEST_F(DocumentPaths, NameTheDocumentsOfEachProfile) {
  const struct {
    const char* profile;
    const char* ledger;
    const char* config;
  } cases[] = {
      {"", "cashlark.csv", "cashlark-config.json"},
      {"default", "cashlark.csv", "cashlark-config.json"},
      {"Default", "cashlark.csv", "cashlark-config.json"},
      {"Work Trip", "cashlark-worktrip.csv", "cashlark-config-worktrip.json"},
      {"../../x", "cashlark-x.csv", "cashlark-config-x.json"},
  };
  // "../../x" ends as cashlark-x.csv, so a profile name cannot lead out of the data folder.
  for (const auto& c : cases) {
    EXPECT_EQ(data_path_for(c.profile), data_dir() + "/" + c.ledger) << c.profile;
    EXPECT_EQ(config_path_for(c.profile), data_dir() + "/" + c.config) << c.profile;
  }
  EXPECT_EQ(profiles_path(), data_dir() + "/cashlark-profiles.json");
  EXPECT_EQ(backup_dir(), backup_folder());
}

}  // namespace
}  // namespace cashlark
