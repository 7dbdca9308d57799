#include "address_rules.hpp"

#include <regex>
#include <string>

#include "app_info.hpp"

namespace cashlark {

bool is_permitted_external_address(std::string_view address) {
  static const std::regex pattern(R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)");
  return std::regex_search(address.begin(), address.end(), pattern);
}

bool is_own_page_address(std::string_view address) {
  std::string origin(kPageOrigin);
  if (address == origin) return true;
  return address.size() > origin.size() && address.substr(0, origin.size()) == origin &&
         address[origin.size()] == '/';
}

}  // namespace cashlark
