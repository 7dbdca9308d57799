// The one window `main`: frameless, its whole client area the web view showing the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "bridge.hpp"
#include "data_watch.hpp"
#include "first_screen_view.hpp"
#include "gobject_ptr.hpp"
#include "script_dialogs.hpp"
#include "web_process_watch.hpp"
#include "window_controls.hpp"

namespace cashlark {

class MainWindow {
 public:
  // Closing the window quits the main loop.
  MainWindow(bool automation, std::future<KeptFirstScreen> first_screen);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void show_page();

  // The process's exit status once the main loop has ended: 0, or 101 after a fatal failure.
  int exit_status() const { return process_watch_->exit_status(); }

 private:
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GtkWidget* window_;        // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_;      // owned by the window
  std::unique_ptr<FirstScreenView> first_screen_;
  std::unique_ptr<WindowControls> controls_;
  std::unique_ptr<ScriptDialogs> dialogs_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<DataWatch> watch_;
  std::unique_ptr<WebProcessWatch> process_watch_;
};

}  // namespace cashlark
