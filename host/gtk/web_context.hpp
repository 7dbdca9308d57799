// The web context: persistent website data under the user's data and cache directories, the
// page's scheme, and (only when asked for) control by WebKitWebDriver.
#pragma once

#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace cashlark {

GObjectPtr<WebKitWebContext> create_web_context(bool automation);

}  // namespace cashlark
