#include "web_context.hpp"

#include "app_info.hpp"
#include "page_scheme.hpp"

namespace cashlark {

GObjectPtr<WebKitWebContext> create_web_context(bool automation) {
  // g_get_user_data_dir honours XDG_DATA_HOME (default ~/.local/share), likewise for the cache.
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), kAppId, nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), kAppId, nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  register_page_scheme(context.get());
  if (automation) webkit_web_context_set_automation_allowed(context.get(), TRUE);
  return context;
}

}  // namespace cashlark
