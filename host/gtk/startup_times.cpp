/*
 * Writes timestamped start-up events to standard error. note_process_start turns on the shared
 * timing flag, which the note_step functions check before writing. The signal handlers write
 * without checking it, so watch_startup should be called only when timing_startup is true. Each
 * handler disconnects itself once its last event is noted, so later redraws and loads add no
 * lines.
 */
#include "startup_times.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace cashlark {

namespace {

bool timing = false;

void note(const char* event, double epoch_ms, const char* detail = nullptr) {
  if (detail) {
    std::fprintf(stderr, "cashlark-startup %s %.3f %s\n", event, epoch_ms, detail);
  } else {
    std::fprintf(stderr, "cashlark-startup %s %.3f\n", event, epoch_ms);
  }
  std::fflush(stderr);
}

// GLib gives microseconds since the epoch; dividing by 1000 keeps the fraction of a millisecond.
double now_ms() { return static_cast<double>(g_get_real_time()) / 1000.0; }

// The time the kernel started this process: its start in clock ticks since boot (the 22nd field
// of /proc/self/stat) plus the boot time (btime of /proc/stat). Zero when either is unreadable.
double exec_epoch_ms() {
  std::ifstream stat_file("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
  // The command name stands in parentheses and may itself hold spaces or ")", so the fields are
  // counted from the last one. Skipping two characters passes the parenthesis and the space after
  // it.
  auto close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  // Fields after the command name start at the 3rd (state); the start time is the 22nd.
  for (int i = 3; i <= 22 && fields >> field; ++i) {}
  double ticks = std::strtod(field.c_str(), nullptr);
  std::ifstream proc_stat("/proc/stat");
  std::string key;
  double btime = 0;
  while (proc_stat >> key) {
    if (key == "btime") {
      proc_stat >> btime;
      break;
    }
  }
  long hz = sysconf(_SC_CLK_TCK);
  if (btime <= 0 || hz <= 0) return 0;
  // With btime 1700000000, 250000 ticks and 100 ticks a second, the start is 1700002500 s,
  // returned as 1700002500000 ms.
  return (btime + ticks / static_cast<double>(hz)) * 1000.0;
}

gboolean on_map(GtkWidget* widget, GdkEvent*, gpointer) {
  note("window-mapped", now_ms());
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_map), nullptr);
  return FALSE;
}

gboolean on_draw(GtkWidget* widget, cairo_t*, gpointer) {
  note("window-drawn", now_ms());
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_draw), nullptr);
  // FALSE lets the event go on to other handlers, so timing does not change how the window draws.
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_COMMITTED) note("load-committed", now_ms());
  if (event != WEBKIT_LOAD_FINISHED) return;
  note("load-finished", now_ms());
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), nullptr);
}

}  // namespace

void note_process_start() {
  // Sampled before /proc is read, so that reading does not delay the time reported for main.
  double main_ms = now_ms();
  timing = true;
  double exec_ms = exec_epoch_ms();
  if (exec_ms > 0) note("exec", exec_ms);
  note("main", main_ms);
}

void note_step(const char* event, const char* detail) {
  if (timing) note(event, now_ms(), detail);
}

void note_step_at(const char* event, double epoch_ms) {
  if (timing) note(event, epoch_ms);
}

bool timing_startup() { return timing; }

void watch_startup(GtkWidget* window, WebKitWebView* view) {
  g_signal_connect(window, "map-event", G_CALLBACK(on_map), nullptr);
  // Connected after the default handler, so the time is taken once the window and its children
  // have drawn.
  g_signal_connect_after(window, "draw", G_CALLBACK(on_draw), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace cashlark
