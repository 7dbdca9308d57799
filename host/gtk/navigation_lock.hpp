// Keeps the web view on the app's own page: no navigation to another origin, no new windows,
// no downloads. A link the user clicks to a web, mail or phone address goes to the desktop.
#pragma once

#include <webkit2/webkit2.h>

namespace cashlark {

void install_navigation_lock(WebKitWebView* view);

}  // namespace cashlark
