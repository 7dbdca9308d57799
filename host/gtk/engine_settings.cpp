#include "engine_settings.hpp"

#include <algorithm>

#include "app_info.hpp"
#include "painting.hpp"

namespace cashlark {

namespace {

// The page draws the whole title bar, so the window has no system one. Giving it an empty title
// bar that is never shown turns on GTK's own (client-side) decorations without drawing any of
// them: the window keeps the theme's shadow and can be resized by its edges and corners, which
// a plainly undecorated window cannot.
void use_page_title_bar(GtkWindow* window) {
  GtkWidget* no_title_bar = gtk_event_box_new();
  gtk_widget_set_no_show_all(no_title_bar, TRUE);
  gtk_window_set_titlebar(window, no_title_bar);

  // The theme's frame is drawn for a light title bar with round top corners. Here it frames the
  // page's dark, square-cornered one: square corners, and where no shadow can be drawn the resize
  // border in the title bar's near-black with a hairline outside.
  static constexpr const char* kFrameCss =
      "window#main decoration { border-radius: 0; }"
      "window#main.solid-csd decoration { background-color: #090909; border-color: #2a2a2a;"
      "  box-shadow: none; }";
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kFrameCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gtk_widget_get_screen(GTK_WIDGET(window)),
                                            GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

// The default size is a wish: on a smaller screen it is cut to the work area (the screen less
// panels and docks) of the monitor the window most likely opens on, the one under the pointer.
// The window manager still chooses the position.
void fit_default_size(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkMonitor* monitor = nullptr;
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    if (GdkDevice* pointer = gdk_seat_get_pointer(seat)) {
      gint x = 0, y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      monitor = gdk_display_get_monitor_at_point(display, x, y);
    }
  }
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) {
    gtk_window_set_default_size(window, kDefaultWidth, kDefaultHeight);
    return;
  }
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  const gint width = std::min(kDefaultWidth, area.width);
  const gint height = std::min(kDefaultHeight, area.height);
  gtk_window_set_default_size(window, width, height);

  // GTK draws its decorations around the default size. Where it can draw a shadow (a compositor
  // and a window manager that takes the shadow out of the frame) they are invisible and may reach
  // past the screen; it then gives the window an alpha visual. Otherwise they are a visible resize
  // border that must fit too: realising the window gives its full size, and from it the border.
  if (gtk_widget_get_visual(widget) == gdk_screen_get_rgba_visual(gtk_widget_get_screen(widget))) return;
  gtk_widget_realize(widget);
  GdkWindow* surface = gtk_widget_get_window(widget);
  if (!surface) return;
  const gint border_w = std::max(0, gdk_window_get_width(surface) - width);
  const gint border_h = std::max(0, gdk_window_get_height(surface) - height);
  if (border_w || border_h) {
    gtk_window_set_default_size(window, std::max(1, width - border_w), std::max(1, height - border_h));
  }
}

// Where the page is painted on the CPU, the main area scrolls within the page's own layer. As a
// layer of its own (the engine's default), the scrolled content was painted and kept far beyond
// the window: a busy Month list held about 40 MiB more, and a continuous scroll through it took
// 46-48 ms a frame instead of 37-39.
void scroll_overflow_in_place(WebKitSettings* settings) {
  WebKitFeatureList* features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); i++) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "AsyncOverflowScrolling") == 0) {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
  webkit_feature_list_unref(features);
}

// Elements a render takes off the page are freed only when the script engine collects their
// script objects, and those are small: the engine's collector does not count the elements behind
// them. With the engine's default limit (on a machine of 24 GiB) the web process never released
// any, and a session of switching tabs and months grew it by about 0.7 MiB a render without end
// (the benchmark's interactions for 10 minutes: the program's processes 374 -> 804 MiB; now they
// stay between 490 and 600 MiB). Above kStrictMiB of its own memory (about its anonymous memory
// and allocator heap) it now collects and drops its caches; at rest it holds about 120 MiB with
// 20,000 rows and 180 MiB with 100,000, so ordinary work stays below that. Above kConservativeMiB
// it lets go of caches it can rebuild cheaply, which alone frees none of it. The thresholds are
// fractions of the limit; no process is ever killed.
constexpr guint kMemoryLimitMiB = 1024;
constexpr double kConservativeMiB = 256;
constexpr double kStrictMiB = 360;
constexpr double kPollSeconds = 5;

WebKitMemoryPressureSettings* new_memory_pressure_settings() {
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kMemoryLimitMiB);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeMiB / kMemoryLimitMiB);
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictMiB / kMemoryLimitMiB);
  webkit_memory_pressure_settings_set_kill_threshold(settings, 0);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  return settings;
}

}  // namespace

WebKitSettings* new_page_settings() {
  WebKitSettings* settings = webkit_settings_new_with_settings("enable-javascript", TRUE,
                                                               "javascript-can-open-windows-automatically", FALSE,
                                                               "enable-developer-extras", FALSE, nullptr);
  if (painting_on_cpu()) scroll_overflow_in_place(settings);
  return settings;
}

GObjectPtr<WebKitWebContext> new_persistent_web_context() {
  // g_get_user_data_dir honours XDG_DATA_HOME (default ~/.local/share), likewise for the cache.
  GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), kAppId, nullptr));
  GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), kAppId, nullptr));
  GObjectPtr<WebKitWebsiteDataManager> data_manager(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  WebKitMemoryPressureSettings* pressure = new_memory_pressure_settings();
  GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(),
                   "memory-pressure-settings", pressure, nullptr)));
  webkit_memory_pressure_settings_free(pressure);
  // One local page and no browsing: the smallest memory and disk caches, no back-forward cache.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

void apply_window_settings(GtkWindow* window) {
  gtk_widget_set_name(GTK_WIDGET(window), "main");
  gtk_window_set_title(window, kProductName);
  gtk_window_set_icon_name(window, kAppId);
  use_page_title_bar(window);
  gtk_window_set_resizable(window, TRUE);
  fit_default_size(window);  // last: it may realise the window, which needs the frame settled
}

}  // namespace cashlark
