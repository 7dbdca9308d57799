#include "dispatch.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include <nlohmann/json.hpp>

#include "content_hash.hpp"
#include "temp_home.hpp"

namespace cashlark {
namespace {

using nlohmann::json;
using testing::exists;
using testing::read_bytes;
using testing::write_bytes;
using Kind = CommandReply::Kind;

using Dispatch = testing::TempHome;

TEST_F(Dispatch, RejectsUnknownCommandsByName) {
  for (const char* name : {"load_everything", "Load_data", "LOAD_DATA", "", "load_data "}) {
    CommandReply reply = dispatch_command(name, json::object());
    EXPECT_EQ(reply.kind, Kind::error) << name;
    EXPECT_EQ(reply.text, std::string("command `") + name + "` not found");
  }
}

TEST_F(Dispatch, RejectsMissingAndWronglyTypedArgumentsWithoutTouchingFiles) {
  write_bytes(data_dir() + "/cashlark.csv", "ledger");
  const struct {
    const char* command;
    json args;
    const char* message;
  } cases[] = {
      {"save_data", json::object(), "command `save_data` is missing required argument `content`"},
      {"save_data", {{"content", nullptr}}, "argument `content` of command `save_data` must be a text, not null"},
      {"save_data", {{"content", 5}}, "argument `content` of command `save_data` must be a text, not number"},
      {"save_data", {{"content", "x"}, {"profile", 7}}, "argument `profile` of command `save_data` must be a text, not number"},
      {"save_config", {{"profile", "a"}}, "command `save_config` is missing required argument `content`"},
      {"save_profiles", json::array(), "command `save_profiles` takes its arguments as an object, not array"},
      // Not an object: never read as "no arguments", which would act on the main profile.
      {"load_data", "work", "command `load_data` takes its arguments as an object, not string"},
      {"load_data", nullptr, "command `load_data` takes its arguments as an object, not null"},
      {"save_data", 7, "command `save_data` takes its arguments as an object, not number"},
      {"load_profiles", json::array({"x"}), "command `load_profiles` takes its arguments as an object, not array"},
      {"backup_data", {{"content", "x"}}, "command `backup_data` is missing required argument `name`"},
      {"backup_data", {{"name", "cashlark-20250101-120000.csv"}}, "command `backup_data` is missing required argument `content`"},
      {"read_file_at", {{"path", json::array()}}, "argument `path` of command `read_file_at` must be a text, not array"},
      {"write_file_at", {{"content", "x"}}, "command `write_file_at` is missing required argument `path`"},
      {"load_data", {{"profile", true}}, "argument `profile` of command `load_data` must be a text, not boolean"},
  };
  for (const auto& c : cases) {
    CommandReply reply = dispatch_command(c.command, c.args);
    EXPECT_EQ(reply.kind, Kind::error) << c.command << " " << c.args;
    EXPECT_EQ(reply.text, c.message) << c.command << " " << c.args;
  }
  EXPECT_EQ(read_bytes(data_dir() + "/cashlark.csv"), "ledger");
  EXPECT_FALSE(exists(backup_folder()));
}

TEST_F(Dispatch, LoadsAnswerEmptyTextAndCreateNothingWhenTheFileIsMissing) {
  for (const char* command : {"load_data", "load_config", "load_profiles"}) {
    CommandReply reply = dispatch_command(command, json::object());
    EXPECT_EQ(reply.kind, Kind::text) << command;
    EXPECT_EQ(reply.text, "") << command;
  }
  EXPECT_FALSE(exists(data_dir()));
}

TEST_F(Dispatch, SavesAndLoadsEachDocumentOfEachProfile) {
  EXPECT_EQ(dispatch_command("save_data", {{"content", "main"}}).kind, Kind::null);
  EXPECT_EQ(dispatch_command("save_data", {{"content", "trip"}, {"profile", "Work Trip"}}).kind, Kind::null);
  EXPECT_EQ(dispatch_command("save_config", {{"content", "{}"}, {"profile", "Work Trip"}, {"extra", 1}}).kind,
            Kind::null);
  EXPECT_EQ(dispatch_command("save_profiles", {{"content", "[]"}}).kind, Kind::null);

  EXPECT_EQ(read_bytes(data_dir() + "/cashlark.csv"), "main");
  EXPECT_EQ(read_bytes(data_dir() + "/cashlark-worktrip.csv"), "trip");
  EXPECT_EQ(read_bytes(data_dir() + "/cashlark-config-worktrip.json"), "{}");
  EXPECT_EQ(read_bytes(data_dir() + "/cashlark-profiles.json"), "[]");

  for (json args : {json::object(), json{{"profile", nullptr}}, json{{"profile", "default"}},
                    json{{"profile", "Default"}}}) {
    EXPECT_EQ(dispatch_command("load_data", args).text, "main") << args;
  }
  EXPECT_EQ(dispatch_command("load_data", {{"profile", "worktrip"}}).text, "trip");
  EXPECT_EQ(dispatch_command("load_config", {{"profile", "work trip"}}).text, "{}");
  EXPECT_EQ(dispatch_command("load_profiles", json::object()).text, "[]");
}

// A save that names the text it replaces writes only over that text: a file changed outside since
// is left exactly as it is, a deleted one is written again.
TEST_F(Dispatch, SaveWithAnExpectedTextWritesOnlyOverThatText) {
  const std::string path = data_dir() + "/cashlark.csv";
  write_bytes(path, "seen by the page");
  const std::string seen = content_hash("seen by the page");

  EXPECT_EQ(dispatch_command("save_data", {{"content", "first"}, {"expect", seen}}).kind, Kind::null);
  EXPECT_EQ(read_bytes(path), "first");

  // The page's next save expects its own text: the chain of quick saves goes through.
  EXPECT_EQ(dispatch_command("save_data", {{"content", "second"}, {"expect", content_hash("first")}}).kind,
            Kind::null);
  EXPECT_EQ(read_bytes(path), "second");

  write_bytes(path, "changed by a synchronisation client");
  CommandReply refused = dispatch_command("save_data", {{"content", "third"}, {"expect", content_hash("second")}});
  EXPECT_EQ(refused.kind, Kind::error);
  EXPECT_EQ(refused.text, "the file changed on disk since it was last read or written");
  EXPECT_EQ(read_bytes(path), "changed by a synchronisation client");
  EXPECT_EQ(testing::list_names(data_dir()), std::vector<std::string>{"cashlark.csv"});  // no leftovers

  std::remove(path.c_str());
  EXPECT_EQ(dispatch_command("save_data", {{"content", "again"}, {"expect", content_hash("second")}}).kind,
            Kind::null);
  EXPECT_EQ(read_bytes(path), "again");

  // Without an expectation (an older page) the save writes as before.
  EXPECT_EQ(dispatch_command("save_data", {{"content", "plain"}}).kind, Kind::null);
  EXPECT_EQ(read_bytes(path), "plain");
  EXPECT_EQ(dispatch_command("save_data", {{"content", "x"}, {"expect", 5}}).text,
            "argument `expect` of command `save_data` must be a text, not number");
}

// After a save, an edit travels as the rows it changed against the text this host wrote, named by
// its fingerprint; the file then holds the whole new text. A patch against any other text is
// refused and leaves the file alone, so the page sends the whole text instead.
TEST_F(Dispatch, PatchesTheLedgerItLastWroteAndRefusesAnyOther) {
  const std::string path = data_dir() + "/cashlark-work.csv";
  const std::string first = "datum,popis\n2026-01-01,a\n2026-01-02,b\n";
  auto patch = [](json base, json expect, json at, json remove, json records) {
    return dispatch_command("patch_data", {{"profile", "work"}, {"base", base}, {"expect", expect}, {"at", at},
                                           {"remove", remove}, {"records", records}});
  };

  // Nothing written yet by this host: refused, nothing created.
  CommandReply early = patch(content_hash(first), "", 0, 0, "2026-01-01,x\n");
  EXPECT_EQ(early.kind, Kind::error);
  EXPECT_EQ(early.text, "the ledger patch does not fit the text the host holds");
  EXPECT_FALSE(exists(path));

  ASSERT_EQ(dispatch_command("save_data", {{"profile", "work"}, {"content", first}}).kind, Kind::null);
  CommandReply done = patch(content_hash(first), content_hash(first), 1, 1, "2026-01-02,B\n2026-01-03,c\n");
  ASSERT_EQ(done.kind, Kind::text) << done.text;
  const std::string second = "datum,popis\n2026-01-01,a\n2026-01-02,B\n2026-01-03,c\n";
  EXPECT_EQ(read_bytes(path), second);
  EXPECT_EQ(done.text, content_hash(second));

  // Chained: the next patch names the text the last one made.
  ASSERT_EQ(patch(done.text, done.text, 0, 1, "").kind, Kind::text);
  const std::string third = "datum,popis\n2026-01-02,B\n2026-01-03,c\n";
  EXPECT_EQ(read_bytes(path), third);

  // A stale base (the page lost track), rows that do not fit: refused, the file as it was.
  EXPECT_EQ(patch(content_hash(first), content_hash(third), 0, 0, "x\n").text,
            "the ledger patch does not fit the text the host holds");
  EXPECT_EQ(patch(content_hash(third), content_hash(third), 5, 0, "x\n").text,
            "the ledger patch does not fit the text the host holds");
  EXPECT_EQ(read_bytes(path), third);

  // Changed on disk since: refused like a save, and the host forgets its text, so the page's
  // merged save goes out whole.
  write_bytes(path, "changed outside\n");
  EXPECT_EQ(patch(content_hash(third), content_hash(third), 0, 0, "2026-01-01,a\n").text,
            "the file changed on disk since it was last read or written");
  EXPECT_EQ(read_bytes(path), "changed outside\n");
  EXPECT_EQ(patch(content_hash(third), content_hash("changed outside\n"), 0, 0, "2026-01-01,a\n").text,
            "the ledger patch does not fit the text the host holds");

  // Another profile's file is another text.
  ASSERT_EQ(dispatch_command("save_data", {{"content", first}}).kind, Kind::null);
  EXPECT_EQ(patch(content_hash(first), "", 0, 0, "x\n").kind, Kind::error);

  const struct {
    json at, remove;
    const char* message;
  } wrong[] = {
      {-1, 0, "argument `at` of command `patch_data` must be a whole number from 0, not that number"},
      {"1", 0, "argument `at` of command `patch_data` must be a whole number from 0, not string"},
      {0, 1.5, "argument `remove` of command `patch_data` must be a whole number from 0, not that number"},
  };
  for (const auto& w : wrong) EXPECT_EQ(patch(content_hash(first), "", w.at, w.remove, "x\n").text, w.message);
}

// The page names each text it sends, so that quick saves can chain before the first is answered
// (the page never works out a fingerprint of its own ledger): a patch's base and any save's
// expectation may be that name while the host still holds the text. A name the host does not
// hold (its text was replaced or a write failed) fits nothing: the patch is refused, and a save
// expecting it is told the file changed, so the page looks at the file before writing over it.
TEST_F(Dispatch, TextsNamedByThePageChainPatchesAndExpectations) {
  const std::string path = data_dir() + "/cashlark.csv";
  const std::string first = "datum,popis\n2026-01-01,a\n";
  auto patch = [](json base, json expect, json at, json remove, json records, json id) {
    return dispatch_command("patch_data", {{"base", base}, {"expect", expect}, {"at", at}, {"remove", remove},
                                           {"records", records}, {"id", id}});
  };
  ASSERT_EQ(dispatch_command("save_data", {{"content", first}, {"id", "p.1"}}).kind, Kind::null);
  CommandReply second = patch("p.1", "p.1", 1, 0, "2026-01-02,b\n", "p.2");
  ASSERT_EQ(second.kind, Kind::text) << second.text;
  CommandReply third = patch("p.2", "p.2", 0, 1, "2026-01-01,A\n", "p.3");
  ASSERT_EQ(third.kind, Kind::text) << third.text;
  const std::string now = "datum,popis\n2026-01-01,A\n2026-01-02,b\n";
  EXPECT_EQ(read_bytes(path), now);
  EXPECT_EQ(third.text, content_hash(now));
  // The fingerprint names the same text as the id.
  ASSERT_EQ(patch(third.text, "p.3", 2, 0, "2026-01-03,c\n", "p.4").kind, Kind::text);
  const std::string fourth = now + "2026-01-03,c\n";
  EXPECT_EQ(read_bytes(path), fourth);

  // An older name is not the text held any more.
  EXPECT_EQ(patch("p.3", "p.4", 0, 0, "x\n", "p.5").text, "the ledger patch does not fit the text the host holds");
  EXPECT_EQ(read_bytes(path), fourth);
  // A whole save expecting the held text by its name goes through; one expecting an older name
  // does not, and the failed write drops the text held for patches, not the name of what the file
  // holds.
  EXPECT_EQ(dispatch_command("save_data", {{"content", "whole\n"}, {"expect", "p.4"}, {"id", "p.6"}}).kind,
            Kind::null);
  EXPECT_EQ(read_bytes(path), "whole\n");
  EXPECT_EQ(dispatch_command("save_data", {{"content", "late\n"}, {"expect", "p.2"}}).text,
            "the file changed on disk since it was last read or written");
  EXPECT_EQ(read_bytes(path), "whole\n");
  EXPECT_EQ(patch("p.6", "p.6", 0, 0, "x\n", "p.7").text, "the ledger patch does not fit the text the host holds");
  EXPECT_EQ(dispatch_command("save_data", {{"content", "whole again\n"}, {"expect", "p.6"}, {"id", "p.8"}}).kind,
            Kind::null);
  EXPECT_EQ(read_bytes(path), "whole again\n");

  // A ledger loaded under a name is held like one written: the first edit after a load patches
  // it. A load without a name (a look at the file) leaves the held text alone.
  write_bytes(path, "datum,popis\n2026-01-01,read\n");
  EXPECT_EQ(dispatch_command("load_data", {{"id", "p.9"}}).text, "datum,popis\n2026-01-01,read\n");
  EXPECT_EQ(dispatch_command("load_data", json::object()).kind, Kind::text);
  CommandReply first_edit = patch("p.9", "p.9", 1, 0, "2026-01-02,new\n", "p.10");
  ASSERT_EQ(first_edit.kind, Kind::text) << first_edit.text;
  EXPECT_EQ(read_bytes(path), "datum,popis\n2026-01-01,read\n2026-01-02,new\n");
  ASSERT_EQ(dispatch_command("save_data", {{"content", "whole again\n"}, {"expect", "p.10"}, {"id", "p.8"}}).kind,
            Kind::null);

  // Written outside meanwhile: the held text's name no longer matches the file.
  write_bytes(path, "outside\n");
  EXPECT_EQ(dispatch_command("save_data", {{"content", "mine\n"}, {"expect", "p.8"}}).text,
            "the file changed on disk since it was last read or written");
  EXPECT_EQ(read_bytes(path), "outside\n");
}

TEST_F(Dispatch, ReportsTheAtomicWriteMessage) {
  CommandReply reply = dispatch_command("write_file_at", {{"path", ""}, {"content", "x"}});
  EXPECT_EQ(reply.kind, Kind::error);
  EXPECT_EQ(reply.text, "no parent dir");
}

TEST_F(Dispatch, ReadsAndWritesFilesAtChosenPaths) {
  std::string path = home() + "/export/ledger.csv";
  write_bytes(path, "old old old");
  EXPECT_EQ(dispatch_command("write_file_at", {{"path", path}, {"content", "new"}}).kind, Kind::null);
  CommandReply read = dispatch_command("read_file_at", {{"path", path}});
  EXPECT_EQ(read.kind, Kind::text);
  EXPECT_EQ(read.text, "new");

  CommandReply missing = dispatch_command("read_file_at", {{"path", home() + "/none.csv"}});
  EXPECT_EQ(missing.kind, Kind::error);
  EXPECT_EQ(missing.text, "No such file or directory (os error 2)");

  write_bytes(home() + "/legacy.csv", "K\xE8 \xFA\xE8\x65t");
  CommandReply legacy = dispatch_command("read_file_at", {{"path", home() + "/legacy.csv"}});
  EXPECT_EQ(legacy.kind, Kind::error);
  EXPECT_EQ(legacy.text, "stream did not contain valid UTF-8");
}

TEST_F(Dispatch, ReadBytesAnswersAnyFileAsBase64) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* base64;
  };
  const Case cases[] = {
      {"empty.csv", "", ""},
      {"utf8.csv", "Kč;1", "S8SNOzE="},
      // "Kč úč" in Windows-1250: not UTF-8, so read_file_at refuses it.
      {"cp1250.csv", "K\xE8 \xFA\xE8", "S+gg+ug="},
      {"nul.bin", std::string("a\0b", 3), "YQBi"},
  };
  for (const auto& c : cases) {
    write_bytes(home() + "/" + c.name, c.bytes);
    CommandReply reply = dispatch_command("read_bytes_at", {{"path", home() + "/" + c.name}});
    EXPECT_EQ(reply.kind, Kind::text) << c.name;
    EXPECT_EQ(reply.text, c.base64) << c.name;
  }
  CommandReply missing = dispatch_command("read_bytes_at", {{"path", home() + "/none.csv"}});
  EXPECT_EQ(missing.kind, Kind::error);
  EXPECT_EQ(missing.text, "No such file or directory (os error 2)");
  CommandReply no_path = dispatch_command("read_bytes_at", json::object());
  EXPECT_EQ(no_path.text, "command `read_bytes_at` is missing required argument `path`");
}

TEST_F(Dispatch, ReadsSynchronisationCopiesOnlyAsRegularFilesInTheDataFolder) {
  const std::string copy = "cashlark (conflicted copy).csv";
  write_bytes(data_dir() + "/" + copy, "datum\n");
  CommandReply read = dispatch_command("read_data_copy", {{"name", copy}});
  EXPECT_EQ(read.kind, Kind::text);
  EXPECT_EQ(read.text, "datum\n");

  // A link named like a copy, to a ledger outside the folder, is not followed.
  write_bytes(home() + "/elsewhere.csv", "datum\nsecret\n");
  const std::string link = "cashlark (linked conflicted copy).csv";
  write_bytes(data_dir() + "/cashlark (folder conflicted copy).csv/x", "x");
  ASSERT_EQ(::symlink((home() + "/elsewhere.csv").c_str(), (data_dir() + "/" + link).c_str()), 0);
  const struct {
    const char* name;
    const char* error;
  } refused[] = {
      {"cashlark (linked conflicted copy).csv", "Too many levels of symbolic links (os error 40)"},
      {"../elsewhere.csv", "a copy is named by its file name in the data folder"},
      {"cashlark (folder conflicted copy).csv", "Is a directory (os error 21)"},
      {"cashlark (gone conflicted copy).csv", "No such file or directory (os error 2)"},
  };
  for (const auto& c : refused) {
    CommandReply reply = dispatch_command("read_data_copy", {{"name", c.name}});
    EXPECT_EQ(reply.kind, Kind::error) << c.name;
    EXPECT_EQ(reply.text, c.error) << c.name;
  }
}

TEST_F(Dispatch, LedgerStateChangesWithEveryWriteAndIsEmptyWithoutAFile) {
  EXPECT_EQ(dispatch_command("ledger_state", {{"profile", "b"}}).text, "");
  write_bytes(data_dir() + "/cashlark-b.csv", "datum\n");
  std::string first = dispatch_command("ledger_state", {{"profile", "b"}}).text;
  EXPECT_EQ(first.rfind("6 ", 0), 0u) << first;
  EXPECT_EQ(dispatch_command("ledger_state", {{"profile", "b"}}).text, first);
  write_bytes(data_dir() + "/cashlark-b.csv", "datum\nx\n");
  EXPECT_NE(dispatch_command("ledger_state", {{"profile", "b"}}).text, first);
  EXPECT_EQ(dispatch_command("ledger_state", json::object()).text, "");  // the main profile has none
}

TEST_F(Dispatch, BackupResolvesToThePathWritten) {
  CommandReply reply =
      dispatch_command("backup_data", {{"name", "cashlark-work-20250101-120000.csv"}, {"content", "b"}});
  EXPECT_EQ(reply.kind, Kind::text);
  EXPECT_EQ(reply.text, backup_folder() + "/cashlark-work-20250101-120000.csv");
  CommandReply refused = dispatch_command("backup_data", {{"name", "a/b.csv"}, {"content", "b"}});
  EXPECT_EQ(refused.kind, Kind::error);
}

// A document answered empty because it could not be read is told apart from a missing or empty
// one by asking why, until a load of it reads it.
TEST_F(Dispatch, ReadFailureSaysWhyALoadWasAnsweredEmpty) {
  const std::string ledger = data_dir() + "/cashlark.csv";
  const std::string config = data_dir() + "/cashlark-config-work.json";
  ASSERT_EQ(::mkdir((home() + "/Dropbox").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(data_dir().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(ledger.c_str(), 0755), 0);  // a folder where the ledger should be
  write_bytes(config, "");
  ASSERT_EQ(::truncate(config.c_str(), 600LL * 1024 * 1024), 0);  // sparse: costs no disk
  write_bytes(data_dir() + "/cashlark-trip.csv", "");              // empty, but read

  EXPECT_EQ(dispatch_command("load_data", json::object()).text, "");
  EXPECT_EQ(dispatch_command("load_config", {{"profile", "work"}}).text, "");
  EXPECT_EQ(dispatch_command("load_data", {{"profile", "trip"}}).text, "");
  EXPECT_EQ(dispatch_command("load_config", json::object()).text, "");  // missing

  const struct {
    json args;
    Kind kind;
    const char* text;
  } cases[] = {
      {{{"document", "data"}}, Kind::text, nullptr},
      {{{"document", "config"}, {"profile", "Work"}}, Kind::text, nullptr},
      {{{"document", "data"}, {"profile", "trip"}}, Kind::null, ""},
      {{{"document", "config"}}, Kind::null, ""},
      {{{"document", "profiles"}}, Kind::error, "unknown document `profiles` (data or config)"},
      {json::object(), Kind::error, "command `read_failure` is missing required argument `document`"},
  };
  for (const auto& c : cases) {
    CommandReply reply = dispatch_command("read_failure", c.args);
    EXPECT_EQ(reply.kind, c.kind) << c.args;
    if (c.text) {
      EXPECT_EQ(reply.text, c.text) << c.args;
    }
  }
  EXPECT_EQ(json::parse(dispatch_command("read_failure", {{"document", "data"}}).text),
            (json{{"path", ledger}, {"message", "Is a directory (os error 21)"}}));
  EXPECT_EQ(json::parse(dispatch_command("read_failure", {{"document", "config"}, {"profile", "work"}}).text),
            (json{{"path", config}, {"message", "file too large: 629145600 bytes (the limit is 536870912 bytes)"}}));

  // The folder gives way to a readable file: once loaded, nothing is left to say.
  ASSERT_EQ(::rmdir(ledger.c_str()), 0);
  write_bytes(ledger, "datum\n");
  EXPECT_EQ(dispatch_command("read_failure", {{"document", "data"}}).kind, Kind::text);
  EXPECT_EQ(dispatch_command("load_data", json::object()).text, "datum\n");
  EXPECT_EQ(dispatch_command("read_failure", {{"document", "data"}}).kind, Kind::null);
}

}  // namespace
}  // namespace cashlark
