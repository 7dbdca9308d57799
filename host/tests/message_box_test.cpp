/*
 * Looks up the words for five language codes: only "en" yields "Cancel", and the match is exact,
 * so "EN", "de" and an empty code all get the Czech word, while title and accept stay the same.
 */
#include "message_box.hpp"

#include <gtest/gtest.h>

#include <string>

namespace cashlark {
namespace {

TEST(MessageBoxWords, FollowThePageLanguageAndFallBackToCzech) {
  struct Case {
    const char* language;
    const char* cancel;
  };
  const Case cases[] = {{"cs", "Zrušit"}, {"en", "Cancel"}, {"", "Zrušit"}, {"de", "Zrušit"}, {"EN", "Zrušit"}};
  for (const auto& c : cases) {
    const MessageBoxWords words = message_box_words(c.language);
    EXPECT_EQ(std::string(words.title), "Cashlark") << c.language;
    EXPECT_EQ(std::string(words.cancel), c.cancel) << c.language;
    EXPECT_EQ(std::string(words.accept), "OK") << c.language;
  }
}

}  // namespace
}  // namespace cashlark
