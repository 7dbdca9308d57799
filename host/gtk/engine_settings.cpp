#include "engine_settings.hpp"

#include "app_info.hpp"

namespace cashlark {

WebKitSettings* new_page_settings() {
  return webkit_settings_new_with_settings("enable-javascript", TRUE,
                                           "javascript-can-open-windows-automatically", FALSE,
                                           "enable-developer-extras", FALSE, nullptr);
}

GObjectPtr<WebKitWebContext> new_persistent_web_context() {
  // g_get_user_data_dir honours XDG_DATA_HOME (default ~/.local/share), likewise for the cache.
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), kAppId, nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), kAppId, nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  return GObjectPtr<WebKitWebContext>(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
}

void apply_window_settings(GtkWindow* window) {
  gtk_widget_set_name(GTK_WIDGET(window), "main");
  gtk_window_set_title(window, kProductName);
  gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, TRUE);
}

}  // namespace cashlark
