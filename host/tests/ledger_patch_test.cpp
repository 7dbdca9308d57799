#include "ledger_patch.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cashlark {
namespace {

const std::string kText =
    "datum,popis\n"
    "2026-01-01,a\n"
    "2026-01-02,\"two\nlines, \"\"quoted\"\"\"\n"
    "2026-01-03,c\n";

TEST(LedgerPatch, ReplacesAndInsertsWholeRecordsAfterTheHeader) {
  const struct {
    std::size_t at, remove;
    const char* records;
    const char* expected;
  } cases[] = {
      // one row changed in the middle; the record before holds a quoted line feed
      {2, 1, "2026-01-03,C\n", "datum,popis\n2026-01-01,a\n2026-01-02,\"two\nlines, \"\"quoted\"\"\"\n2026-01-03,C\n"},
      // the record with the line feed itself replaced
      {1, 1, "2026-01-02,b\n", "datum,popis\n2026-01-01,a\n2026-01-02,b\n2026-01-03,c\n"},
      // a row added at the end, two at the start
      {3, 0, "2026-01-04,d\n", "datum,popis\n2026-01-01,a\n2026-01-02,\"two\nlines, \"\"quoted\"\"\"\n2026-01-03,c\n2026-01-04,d\n"},
      {0, 0, "2025-12-30,y\n2025-12-31,z\n",
       "datum,popis\n2025-12-30,y\n2025-12-31,z\n2026-01-01,a\n2026-01-02,\"two\nlines, \"\"quoted\"\"\"\n2026-01-03,c\n"},
      // rows removed, every row removed
      {0, 2, "", "datum,popis\n2026-01-03,c\n"},
      {0, 3, "", "datum,popis\n"},
      // nothing at all changes
      {1, 0, "", kText.c_str()},
  };
  for (const auto& c : cases) {
    auto out = apply_row_patch(kText, c.at, c.remove, c.records);
    ASSERT_TRUE(out) << c.at << "+" << c.remove << ": " << out.error();
    EXPECT_EQ(out.value(), c.expected) << c.at << "+" << c.remove;
  }
}

TEST(LedgerPatch, RefusesWhatDoesNotFitTheText) {
  const struct {
    const char* text;
    std::size_t at, remove;
    const char* records;
  } cases[] = {
      {kText.c_str(), 4, 0, "x\n"},         // past the last row
      {kText.c_str(), 2, 2, ""},            // the run reaches past the last row
      {kText.c_str(), 0, 0, "no line end"}, // not a whole record
      {kText.c_str(), 0, 0, "a,\"open\n"},  // a quote left open swallows the line feed
      {"", 0, 0, "x\n"},                    // no header
      {"datum,popis", 0, 0, "x\n"},         // a header without its line end
  };
  for (const auto& c : cases) {
    auto out = apply_row_patch(c.text, c.at, c.remove, c.records);
    ASSERT_FALSE(out) << c.at << "+" << c.remove << " " << c.records;
    EXPECT_EQ(out.error(), kPatchRefusedMessage);
  }
}

}  // namespace
}  // namespace cashlark
