/*
 * Only the exact text "en" gives English buttons; even "EN" gives Czech.
 */
#include "message_box.hpp"

#include "app_info.hpp"

namespace cashlark {

MessageBoxWords message_box_words(std::string_view language) {
  if (language == "en") return {kProductName, "Cancel", "OK"};
  return {kProductName, "Zrušit", "OK"};
}

}  // namespace cashlark
