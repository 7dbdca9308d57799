// When the web process dies (killed, out of memory) the frameless window would stay blank with
// no way to close it, since the page draws the window buttons. The page is loaded again: it boots
// from the ledger file and its local mirror, so nothing is lost. After a few deaths in a row the
// program says so in a native message box and ends with status 101.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "restart_budget.hpp"

namespace cashlark {

class WebProcessWatch {
 public:
  WebProcessWatch(WebKitWebView* view, GtkWindow* window);
  WebProcessWatch(const WebProcessWatch&) = delete;
  WebProcessWatch& operator=(const WebProcessWatch&) = delete;

  // 0, or 101 once the program gave up.
  int exit_status() const { return exit_status_; }

 private:
  static void on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);

  GtkWindow* window_;
  RestartBudget budget_;
  int exit_status_ = 0;
};

}  // namespace cashlark
