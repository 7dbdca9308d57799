// Texts the page sends that a strict JSON reader would refuse, and how often a dead page is
// started again.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "restart_budget.hpp"
#include "utf8.hpp"

namespace cashlark {
namespace {

TEST(LoneSurrogates, BecomeTheReplacementCharacterAndNothingElseChanges) {
  const struct {
    const char* json;
    const char* repaired;
  } cases[] = {
      {R"({"content":"a\ud800b"})", R"({"content":"a\ufffdb"})"},
      {R"({"content":"\udc00"})", R"({"content":"\ufffd"})"},
      {R"({"content":"\uD83D"})", R"({"content":"\ufffd"})"},
      {R"({"content":"\ud800\ud800\udc00"})", R"({"content":"\ufffd\ud800\udc00"})"},
      {R"({"content":"\ud83d\ude00 pair"})", R"({"content":"\ud83d\ude00 pair"})"},
      {R"({"content":"\\ud800 is text"})", R"({"content":"\\ud800 is text"})"},
      {R"({"content":"\\\ud800"})", R"({"content":"\\\ufffd"})"},
      {R"({"content":"\u00e1 \" \n"})", R"({"content":"\u00e1 \" \n"})"},
      {"{\"content\":\"a\xED\xA0\x80z\"}", "{\"content\":\"a\xEF\xBF\xBDz\"}"},
      {"{\"content\":\"\xC4\x8D\"}", "{\"content\":\"\xC4\x8D\"}"},
  };
  for (const auto& c : cases) {
    std::string repaired = replace_lone_surrogates(c.json);
    EXPECT_EQ(repaired, c.repaired) << c.json;
    // With exceptions off, a failed parse returns a discarded value, so the failing case is named.
    EXPECT_FALSE(nlohmann::json::parse(repaired, nullptr, false).is_discarded()) << c.json;
  }
  auto value = nlohmann::json::parse(replace_lone_surrogates(R"({"content":"x\ud800"})"));
  EXPECT_EQ(value["content"], "x\xEF\xBF\xBD");
}

TEST(RestartBudget, AllowsAFewReloadsInARowThenGivesUp) {
  RestartBudget budget(3, 60'000);
  EXPECT_TRUE(budget.allow(1'000));
  EXPECT_TRUE(budget.allow(2'000));
  EXPECT_TRUE(budget.allow(3'000));
  // The first call, at 1'000, is still within 60'000, so three are already counted.
  EXPECT_FALSE(budget.allow(4'000));

  // Deaths far apart are each reloaded.
  RestartBudget spread(3, 60'000);
  // Ten calls pass a limit of three because each gap exceeds the window.
  for (std::int64_t t = 0; t < 10 * 61'000; t += 61'000) EXPECT_TRUE(spread.allow(t)) << t;
  const std::int64_t later = 10 * 61'000;
  // The last call was at 549'000, over 60'000 ago, so the full three are available again.
  EXPECT_TRUE(spread.allow(later + 1));
  EXPECT_TRUE(spread.allow(later + 2));
  EXPECT_TRUE(spread.allow(later + 3));
  EXPECT_FALSE(spread.allow(later + 4));
}

}  // namespace
}  // namespace cashlark
