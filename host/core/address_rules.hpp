// Which addresses the page may hand to the desktop opener, and which it may show itself.
#pragma once

#include <string_view>

namespace cashlark {

// Web (http, https), mail and telephone addresses that the desktop's default handler may open.
bool is_permitted_external_address(std::string_view address);

// Addresses of the app's own origin: the only ones the web view may show.
bool is_own_page_address(std::string_view address);

}  // namespace cashlark
