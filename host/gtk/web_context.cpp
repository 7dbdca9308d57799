/*
 * Builds the web context in order: persistent storage first, then the page's scheme, then
 * automation, which is left alone unless requested.
 */
#include "web_context.hpp"

#include "engine_settings.hpp"
#include "page_scheme.hpp"

namespace cashlark {

GObjectPtr<WebKitWebContext> create_web_context(bool automation) {
  GObjectPtr<WebKitWebContext> context = new_persistent_web_context();
  register_page_scheme(context.get());
  if (automation) webkit_web_context_set_automation_allowed(context.get(), TRUE);
  return context;
}

}  // namespace cashlark
