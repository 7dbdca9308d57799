// Serves the embedded page files under the app's own URI scheme.
#pragma once

#include <webkit2/webkit2.h>

namespace cashlark {

// Registers the scheme with the context and marks it secure, so that the page has a stable,
// secure origin for its local storage.
void register_page_scheme(WebKitWebContext* context);

}  // namespace cashlark
