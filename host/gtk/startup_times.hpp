// Start-up times of the host, written to standard error under automation, or when the
// environment sets CASHLARK_STARTUP_TIMES (the benchmark's start without a driver), so the
// benchmark can lay them beside the page's own marks: every line is
// "cashlark-startup <event> <milliseconds since the epoch>[ <detail>]", the clock the page's
// performance.timeOrigin counts from. Nothing is written unless note_process_start was called.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cashlark {

// Notes the process's start (from the kernel's record of it, to 10 ms) and the entry of main.
void note_process_start();

// Notes a step of the host's start (an event name without spaces) at the present time, with an
// optional detail; nothing when the start is not being timed.
void note_step(const char* event, const char* detail = nullptr);

// Notes a step that happened at `epoch_ms` (as the page's clock tells it); nothing when the start
// is not being timed.
void note_step_at(const char* event, double epoch_ms);

// Whether the start is being timed (note_process_start was called).
bool timing_startup();

// Notes when the window is first mapped and drawn, and when the page's load is committed and
// finished.
void watch_startup(GtkWidget* window, WebKitWebView* view);

}  // namespace cashlark
