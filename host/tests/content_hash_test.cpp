#include <gtest/gtest.h>

#include "content_hash.hpp"

namespace cashlark {
namespace {

// The same vectors as the page's own test, so both sides agree on every text.
TEST(ContentHash, MatchesThePagesFingerprint) {
  const struct {
    const char* text;
    const char* hash;
  } cases[] = {
      {"", "cbf29ce484222325"},
      {"a", "af63dc4c8601ec8c"},
      {"foobar", "85944171f73967e8"},
      {"N\xc3\xa1jem \xc5\x99 \xc5\xbe \xf0\x9f\x92\xb6", "8a5cb6fd77e1bd1f"},  // "Nájem ř ž 💶"
  };
  for (const auto& c : cases) EXPECT_EQ(content_hash(c.text), c.hash) << c.text;
}

TEST(ContentHash, TellsApartTextsThatDifferInOneByte) {
  EXPECT_NE(content_hash("2026-01-01,pohyb,-100.00\n"), content_hash("2026-01-01,pohyb,-100.01\n"));
  EXPECT_NE(content_hash(std::string_view("a\0b", 3)), content_hash(std::string_view("a\0c", 3)));
}

}  // namespace
}  // namespace cashlark
