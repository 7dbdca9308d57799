// Carries the page's calls of __HOST__ to the host: the storage commands, the file dialogs,
// the desktop opener, the window operations and the page's language for the message boxes;
// every other operation is refused. The storage commands run in order on a thread of their own
// (CommandQueue), their answers come back on the main loop; the bridge's end waits for the
// commands already sent, so a save under way when the window closes is still written.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json_fwd.hpp>
#include <string>

#include "command_queue.hpp"

#include "first_screen_view.hpp"
#include "page_reply.hpp"
#include "script_dialogs.hpp"
#include "window_controls.hpp"

namespace cashlark {

class Bridge {
 public:
  Bridge(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window,
         WindowControls& controls, ScriptDialogs& dialogs, FirstScreenView& first_screen);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

 private:
  static gboolean on_message(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self);
  void handle(const nlohmann::json& message, PageReply reply);
  void handle_window(const std::string& operation, PageReply reply);

  WebKitWebView* view_;
  GtkWindow* window_;
  WindowControls& controls_;
  ScriptDialogs& dialogs_;
  FirstScreenView& first_screen_;
  const std::string key_;  // carried by every message of the host's own page script
  CommandQueue commands_;
  static constexpr int kTimedCommands = 4;  // the boot's commands, noted under a timed start
  int timed_commands_ = 0;
};

}  // namespace cashlark
