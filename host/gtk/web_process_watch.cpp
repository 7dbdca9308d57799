/*
 * Reacts to the end of the web view's process. The constructor connects the signal with a raw
 * `this`, so the object must outlive any emission from the view; the handler asks the budget
 * whether the start page may be loaded again. Once refused, it reports the reason, sets the exit
 * status and destroys the window.
 */
#include "web_process_watch.hpp"

#include <cstdio>

#include "app_info.hpp"

namespace cashlark {

namespace {

constexpr int kMaxReloads = 3;
constexpr std::int64_t kReloadWindowMs = 60'000;

const char* reason_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "ran out of memory";
    default: return "was ended";
  }
}

}  // namespace

WebProcessWatch::WebProcessWatch(WebKitWebView* view, GtkWindow* window)
    : window_(window), budget_(kMaxReloads, kReloadWindowMs) {
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_terminated), this);
}

void WebProcessWatch::on_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                    gpointer data) {
  auto* self = static_cast<WebProcessWatch*>(data);
  // g_get_monotonic_time counts microseconds while the budget's window is in milliseconds:
  // 5'000'000 becomes 5000.
  if (self->budget_.allow(g_get_monotonic_time() / 1000)) {
    webkit_web_view_load_uri(view, kStartUrl);
    return;
  }
  std::fprintf(stderr, "cashlark: fatal: the page's web process %s repeatedly\n", reason_text(reason));
  GtkWidget* box = gtk_message_dialog_new(
      self->window_, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
      "Cashlark se musí ukončit / Cashlark has to close");
  gtk_message_dialog_format_secondary_text(
      GTK_MESSAGE_DIALOG(box),
      "Stránka programu opakovaně spadla. Všechny změny byly uloženy.\n"
      "The program's page stopped working repeatedly (it %s). Every change was saved.",
      reason_text(reason));
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Set before the window is destroyed, so handlers run by the destruction already see 101.
  self->exit_status_ = 101;
  gtk_widget_destroy(GTK_WIDGET(self->window_));
}

}  // namespace cashlark
