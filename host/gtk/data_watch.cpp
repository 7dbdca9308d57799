#include "data_watch.hpp"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

#include "paths.hpp"

namespace cashlark {

namespace {

constexpr guint kQuietMs = 400;

bool ends_with(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool mentions_conflict(const std::string& name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find("conflict") != std::string::npos || lower.find("konflikt") != std::string::npos;
}

std::string base_name(GFile* file) {
  if (!file) return {};
  GCharPtr name(g_file_get_basename(file));
  return name ? std::string(name.get()) : std::string();
}

}  // namespace

bool is_reported_name(const std::string& name) {
  if (name.rfind("cashlark", 0) != 0) return false;
  return ends_with(name, ".csv") || ends_with(name, ".json");
}

DataWatch::DataWatch(WebKitWebView* view) : view_(view), folder_(trovanek_dir()) {
  GObjectPtr<GFile> folder(g_file_new_for_path(folder_.c_str()));
  GError* error = nullptr;
  monitor_.reset(g_file_monitor_directory(folder.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &error));
  if (error) g_error_free(error);  // without a watch the page still guards every save
  if (monitor_) g_signal_connect(monitor_.get(), "changed", G_CALLBACK(on_changed), this);
  // Copies a synchronisation client left while the program was closed are reported once the page
  // has loaded (the page holds back reports until it has read its ledger).
  load_handler_ = g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
}

DataWatch::~DataWatch() {
  if (timer_) g_source_remove(timer_);
  if (load_handler_) g_signal_handler_disconnect(view_, load_handler_);
  if (monitor_) {
    g_signal_handlers_disconnect_by_data(monitor_.get(), this);
    g_file_monitor_cancel(monitor_.get());
  }
}

void DataWatch::on_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event, gpointer self) {
  auto* watch = static_cast<DataWatch*>(self);
  switch (event) {
    case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
    case G_FILE_MONITOR_EVENT_CREATED:
    case G_FILE_MONITOR_EVENT_DELETED:
    case G_FILE_MONITOR_EVENT_MOVED_IN:
    case G_FILE_MONITOR_EVENT_MOVED_OUT:
      watch->note(file);
      break;
    case G_FILE_MONITOR_EVENT_RENAMED:
      // An atomic write renames its temporary file over the document: the new name counts.
      watch->note(file);
      watch->note(other);
      break;
    default:
      break;
  }
}

void DataWatch::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) static_cast<DataWatch*>(self)->note_conflict_copies();
}

void DataWatch::note(GFile* file) { note_name(base_name(file)); }

void DataWatch::note_name(const std::string& name) {
  if (!is_reported_name(name)) return;
  pending_.insert(name);
  // Every new report starts the quiet time again.
  if (timer_) g_source_remove(timer_);
  timer_ = g_timeout_add(kQuietMs, on_quiet, this);
}

void DataWatch::note_conflict_copies() {
  GDir* dir = g_dir_open(folder_.c_str(), 0, nullptr);
  if (!dir) return;
  while (const char* entry = g_dir_read_name(dir)) {
    std::string name(entry);
    if (mentions_conflict(name)) note_name(name);
  }
  g_dir_close(dir);
}

bool DataWatch::is_regular_file(const std::string& name) const {
  struct stat st {};
  return ::lstat(join_path(folder_, name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

gboolean DataWatch::on_quiet(gpointer self) {
  auto* watch = static_cast<DataWatch*>(self);
  watch->timer_ = 0;
  watch->tell_page();
  return G_SOURCE_REMOVE;
}

void DataWatch::tell_page() {
  std::string script;
  for (const auto& name : pending_) {
    // A copy is offered only while it is a regular file in the folder itself: a link could bring
    // in a ledger from anywhere. The documents themselves are reported whatever they are, also
    // when they are gone.
    if (mentions_conflict(name) && !is_regular_file(name)) continue;
    nlohmann::json detail = {{"name", name}, {"path", join_path(folder_, name)}};
    // ASCII-only JSON is a valid script literal whatever the names hold.
    script += "window.dispatchEvent(new CustomEvent('cashlark-file', {detail: " +
              detail.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) + "}));\n";
  }
  pending_.clear();
  if (script.empty()) return;
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

}  // namespace cashlark
