#include "address_rules.hpp"

#include <array>

#include "app_info.hpp"

namespace cashlark {

namespace {

bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool is_line_end(char c) { return c == '\n' || c == '\r'; }

}  // namespace

// Matches ^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+ without a regular-expression engine:
// std::regex backtracks recursively per character and overflows the stack on long addresses.
// After the scheme the pattern needs one word character and then any character that does not
// end a line (the word run may end after its first character, and `.` takes the rest).
bool is_permitted_external_address(std::string_view address) {
  static constexpr std::array<std::string_view, 4> kSchemes = {"mailto:", "tel:", "http://", "https://"};
  for (std::string_view scheme : kSchemes) {
    if (!address.starts_with(scheme)) continue;
    std::string_view rest = address.substr(scheme.size());
    return rest.size() >= 2 && is_word_char(rest[0]) && !is_line_end(rest[1]);
  }
  return false;
}

bool is_own_page_address(std::string_view address) {
  std::string_view origin = kPageOrigin;
  if (!address.starts_with(origin)) return false;
  return address.size() == origin.size() || address[origin.size()] == '/';
}

}  // namespace cashlark
