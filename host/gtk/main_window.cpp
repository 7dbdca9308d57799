/*
 * Builds the window and its web view, then starts the page. The constructor wires every helper to
 * the view without loading anything; show_page then starts the load, so the navigation lock and
 * the bridge are in place before the page runs.
 */
#include "main_window.hpp"

#include "app_info.hpp"
#include "automation.hpp"
#include "engine_settings.hpp"
#include "navigation_lock.hpp"
#include "startup_times.hpp"
#include "web_context.hpp"

namespace cashlark {

MainWindow::MainWindow(bool automation, std::future<KeptFirstScreen> first_screen)
    : context_(create_web_context(automation)),
      content_manager_(webkit_user_content_manager_new()),
      window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  note_step("web-context-ready");
  GtkWindow* window = GTK_WINDOW(window_);
  apply_window_settings(window);
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  WebKitSettings* settings = new_page_settings();
  // The context, content manager and automation flag are construct-only properties, so they cannot
  // be set on the view later.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_.get(),
                                       "user-content-manager", content_manager_.get(), "settings",
                                       settings, "is-controlled-by-automation", automation, nullptr));
  // The view keeps its own reference to the settings.
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  note_step("web-view-created");

  install_navigation_lock(view_);
  first_screen_ = std::make_unique<FirstScreenView>(view_, window_, std::move(first_screen));
  controls_ = std::make_unique<WindowControls>(window, GTK_WIDGET(view_));
  dialogs_ = std::make_unique<ScriptDialogs>(view_, window, automation);
  // Dereferences three helpers, so they must be created first; declared before the bridge, they
  // are also destroyed after it.
  bridge_ = std::make_unique<Bridge>(content_manager_.get(), view_, window, *controls_, *dialogs_, *first_screen_);
  watch_ = std::make_unique<DataWatch>(view_);
  process_watch_ = std::make_unique<WebProcessWatch>(view_, window);
  if (automation) connect_automation(context_.get(), view_, window_);
  if (timing_startup()) watch_startup(window_, view_);
}

MainWindow::~MainWindow() = default;

void MainWindow::show_page() {
  // Loading is asynchronous: this returns at once and the load proceeds while the window is shown.
  webkit_web_view_load_uri(view_, kStartUrl);
  note_step("load-started");
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(GTK_WIDGET(view_));
  note_step("window-shown");
}

}  // namespace cashlark
