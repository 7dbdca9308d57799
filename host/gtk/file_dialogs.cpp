/*
 * Shows a native file chooser without blocking: run_dialog builds it, applies the page's filters,
 * shows it and returns, while a heap-held DialogCall keeps the chooser and the unanswered reply
 * together. The response signal later hands that record back to on_response, which answers the
 * reply and frees both. The options are read only while the chooser is being built, so they need
 * not outlive the call.
 */
#include "file_dialogs.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "gobject_ptr.hpp"

namespace cashlark {

namespace {

struct DialogCall {
  GObjectPtr<GtkFileChooserNative> dialog;
  PageReply reply;
};

void add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
  auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    auto name = entry.find("name");
    if (name != entry.end() && name->is_string()) {
      gtk_file_filter_set_name(filter, name->get_ref<const std::string&>().c_str());
    }
    auto extensions = entry.find("extensions");
    if (extensions != entry.end() && extensions->is_array()) {
      for (const auto& extension : *extensions) {
        if (!extension.is_string()) continue;
        // Two spellings cover case-sensitive pattern matching: "Json" gives "*.json" and "*.JSON",
        // while "7" has no case and gives one pattern.
        std::string lower = extension.get<std::string>(), upper = lower;
        for (char& c : lower) c = static_cast<char>(g_ascii_tolower(c));
        for (char& c : upper) c = static_cast<char>(g_ascii_toupper(c));
        gtk_file_filter_add_pattern(filter, ("*." + lower).c_str());
        if (upper != lower) gtk_file_filter_add_pattern(filter, ("*." + upper).c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);  // takes the floating reference
  }
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Takes back ownership from the signal's data pointer. The record is released when the function
  // returns, so the dialog stays valid for the filename query and the destroy call below.
  std::unique_ptr<DialogCall> call(static_cast<DialogCall*>(data));
  if (response != GTK_RESPONSE_ACCEPT) {
    call->reply.null();
  } else {
    GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    // An accepted choice with no local filename is answered as null, just like a cancel.
    if (path) call->reply.text(path.get());
    else call->reply.null();
  }
  gtk_native_dialog_destroy(dialog);
}

void run_dialog(GtkWindow* parent, GtkFileChooserAction action, const char* title,
                const char* accept_label, const nlohmann::json& options, PageReply reply,
                void (*prepare)(GtkFileChooser*, const nlohmann::json&)) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title, parent, action, accept_label, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  add_filters(GTK_FILE_CHOOSER(dialog), options);
  if (prepare) prepare(GTK_FILE_CHOOSER(dialog), options);
  // From here the record owns the chooser's only reference made here. A native dialog is not kept
  // alive by the toolkit, so dropping that reference early would take the dialog away.
  auto* call = new DialogCall{GObjectPtr<GtkFileChooserNative>(dialog), std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void prepare_save(GtkFileChooser* chooser, const nlohmann::json& options) {
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  auto proposed = options.find("defaultPath");
  if (proposed == options.end() || !proposed->is_string()) return;
  const std::string& path = proposed->get_ref<const std::string&>();
  // For "/home/ann/budget.json" the slash is at 9, giving folder "/home/ann" and name
  // "budget.json". "/budget.json" gives folder "/", and a relative "docs/b.json" sets only the
  // name "b.json".
  auto slash = path.rfind('/');
  if (slash != std::string::npos && path.front() == '/') {
    gtk_file_chooser_set_current_folder(chooser, slash == 0 ? "/" : path.substr(0, slash).c_str());
  }
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A path ending in a slash leaves an empty name, so only the folder is proposed.
  if (!name.empty()) gtk_file_chooser_set_current_name(chooser, name.c_str());
}

}  // namespace

void run_open_dialog(GtkWindow* parent, const nlohmann::json& options, PageReply reply) {
  run_dialog(parent, GTK_FILE_CHOOSER_ACTION_OPEN, "Open", "_Open", options, std::move(reply), nullptr);
}

void run_save_dialog(GtkWindow* parent, const nlohmann::json& options, PageReply reply) {
  run_dialog(parent, GTK_FILE_CHOOSER_ACTION_SAVE, "Save", "_Save", options, std::move(reply), prepare_save);
}

}  // namespace cashlark
