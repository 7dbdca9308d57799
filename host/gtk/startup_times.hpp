// Start-up times of the host, written to standard error under automation only, so the
// benchmark can lay them beside the page's own marks: every line is
// "cashlark-startup <event> <milliseconds since the epoch>", the clock the page's
// performance.timeOrigin counts from.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cashlark {

// Notes the process's start (from the kernel's record of it, to 10 ms) and the entry of main.
void note_process_start();

// Notes when the window is first mapped and drawn, and when the page's load is committed and
// finished.
void watch_startup(GtkWidget* window, WebKitWebView* view);

}  // namespace cashlark
