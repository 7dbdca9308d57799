#include <gtest/gtest.h>

#include <string>

#include "address_rules.hpp"

namespace cashlark {
namespace {

TEST(ExternalAddress, AllowsWebMailAndPhoneAddressesOnly) {
  const struct {
    const char* address;
    bool permitted;
  } cases[] = {
      {"https://example.com", true},
      {"http://example.com/a?b=c", true},
      {"mailto:jana@example.com", true},
      {"tel:123456789", true},
      {"ftp://example.com/file", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"https://", false},
      {"https://x", false},  // the pattern wants at least one character after the first word one
      {"HTTPS://example.com", false},
      {"mailto:", false},
      {"cashlark://app/index.html", false},
      {"", false},
      {"https://a/", true},
      {"tel:+420123", false},          // the first character after the scheme must be a word one
      {"https://-x.cz", false},
      {"https://\xC4\x8Dsob.cz", false},  // \w is ASCII letters, digits and "_"
      {"https://a\n", false},          // `.` does not take a line end
      {"https://a\rb", false},
      {"https://ab\n", true},
      {"javascript:alert(1)//\nhttps://a.com", false},  // ^ anchors at the start only
      {" https://example.com", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_permitted_external_address(c.address), c.permitted) << c.address;
}

TEST(ExternalAddress, LongAddressesAreJudgedWithoutExhaustingTheStack) {
  EXPECT_TRUE(is_permitted_external_address("mailto:a?body=" + std::string(2'000'000, 'x')));
  EXPECT_FALSE(is_permitted_external_address("ftp://a/" + std::string(2'000'000, 'x')));
}

TEST(OwnPageAddress, AcceptsOnlyTheAppOrigin) {
  const struct {
    const char* address;
    bool own;
  } cases[] = {
      {"cashlark://app/index.html", true},
      {"cashlark://app/", true},
      {"cashlark://app", true},
      {"cashlark://app/assets/fonts.css?x", true},
      {"cashlark://apple/", false},
      {"cashlark://app.evil/", false},
      {"https://example.com/", false},
      {"about:blank", false},
      {"file:///tmp/a.html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_own_page_address(c.address), c.own) << c.address;
}

}  // namespace
}  // namespace cashlark
