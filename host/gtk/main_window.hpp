// The one window `main`: frameless, its whole client area the web view showing the page.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "bridge.hpp"
#include "data_watch.hpp"
#include "gobject_ptr.hpp"
#include "window_controls.hpp"

namespace cashlark {

class MainWindow {
 public:
  // Closing the window quits the main loop.
  explicit MainWindow(bool automation);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  void show_page();

 private:
  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  GtkWidget* window_;        // owned by GTK's toplevel list until destroyed
  WebKitWebView* view_;      // owned by the window
  std::unique_ptr<WindowControls> controls_;
  std::unique_ptr<Bridge> bridge_;
  std::unique_ptr<DataWatch> watch_;
};

}  // namespace cashlark
