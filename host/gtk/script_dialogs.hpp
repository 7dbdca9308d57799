// The page's alert and confirm shown as the program's own GTK message boxes: titled "Cashlark",
// buttons in the page's language, and in a question the way out (not the action) the default.
// Under WebDriver automation the web view keeps its own dialogs, which the driver can answer; a
// GTK box there would wait for a person.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace cashlark {

class ScriptDialogs {
 public:
  ScriptDialogs(WebKitWebView* view, GtkWindow* window, bool automation);
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // The page's language, as the page last told it ("cs" or "en").
  void set_language(std::string language) { language_ = std::move(language); }

 private:
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);

  GtkWindow* window_;
  std::string language_ = "cs";
};

}  // namespace cashlark
