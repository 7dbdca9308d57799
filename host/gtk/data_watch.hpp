// Watches the data folder and tells the page which of its documents changed, appeared or went
// away while the program runs (a synchronisation client, another machine, a spreadsheet), so the
// page can load or merge them instead of overwriting them at its next save. Reports are gathered
// for a short while, because synchronisation clients write a file in several steps.
#pragma once

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <set>
#include <string>

#include "gobject_ptr.hpp"

namespace cashlark {

class DataWatch {
 public:
  explicit DataWatch(WebKitWebView* view);
  ~DataWatch();
  DataWatch(const DataWatch&) = delete;
  DataWatch& operator=(const DataWatch&) = delete;

 private:
  static void on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_quiet(gpointer self);
  void note(GFile* file);
  void note_name(const std::string& name);
  void note_conflict_copies();
  void tell_page();
  bool is_regular_file(const std::string& name) const;

  WebKitWebView* view_;
  std::string folder_;
  GObjectPtr<GFileMonitor> monitor_;
  std::set<std::string> pending_;
  guint timer_ = 0;
  gulong load_handler_ = 0;
};

// Whether a name in the data folder is one of the program's documents or a synchronisation
// client's copy of one (not a temporary file of the atomic write, not a folder of backups).
bool is_reported_name(const std::string& name);

}  // namespace cashlark
