#include "bridge.hpp"

#include <sys/random.h>

#include <cerrno>
#include <memory>

#include <nlohmann/json.hpp>
#include <string>

#include "address_rules.hpp"
#include "app_info.hpp"
#include "bridge_script.hpp"
#include "desktop_opener.hpp"
#include "dispatch.hpp"
#include "file_dialogs.hpp"
#include "gobject_ptr.hpp"
#include "main_loop.hpp"
#include "startup_times.hpp"
#include "utf8.hpp"

namespace cashlark {

namespace {

// A fresh secret per run, known only to the host and to the script it places in its own page.
std::string random_key() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    // The call may deliver fewer bytes than asked for or be interrupted by a signal; the loop then
    // goes on from `filled`.
    ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) {
      filled += static_cast<std::size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      for (; filled < sizeof bytes; ++filled) bytes[filled] = static_cast<unsigned char>(g_random_int());
    }
  }
  static const char digits[] = "0123456789abcdef";
  std::string key;
  for (unsigned char b : bytes) {
    // High half first: 0xA7 becomes "a7". Sixteen bytes give 32 characters, none of which needs
    // escaping inside the script's quoted literal.
    key += digits[b >> 4];
    key += digits[b & 15];
  }
  return key;
}

void install_script(WebKitUserContentManager* manager, const std::string& key) {
  const std::string own_pages = std::string(kPageOrigin) + "/*";
  const char* const allow[] = {own_pages.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(bridge_script(key).c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

// A missing member and one of another type both give an empty text, so callers need no type check
// of their own.
std::string text_member(const nlohmann::json& message, const char* name) {
  auto it = message.find(name);
  return it != message.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The result refers into `message`, or to a shared null when the member is missing, so it must not
// be kept longer than the message.
const nlohmann::json& member(const nlohmann::json& message, const char* name) {
  static const nlohmann::json none;
  auto it = message.find(name);
  return it != message.end() ? *it : none;
}

void answer(PageReply& reply, const CommandReply& result) {
  switch (result.kind) {
    case CommandReply::Kind::text: reply.text(result.text); break;
    case CommandReply::Kind::null: reply.null(); break;
    case CommandReply::Kind::error: reply.error(result.text); break;
  }
}

}  // namespace

Bridge::Bridge(WebKitUserContentManager* manager, WebKitWebView* view, GtkWindow* window,
               WindowControls& controls, ScriptDialogs& dialogs, FirstScreenView& first_screen)
    : view_(view),
      window_(window),
      controls_(controls),
      dialogs_(dialogs),
      first_screen_(first_screen),
      key_(random_key()),
      // The command thread's answers run on the main loop, ahead of idle work such as drawing.
      commands_([](CommandQueue::Task task) { post_to_main_loop(std::move(task)); }) {
  install_script(manager, key_);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kBridgeHandlerName,
                                                                         nullptr);
  std::string signal = std::string("script-message-with-reply-received::") + kBridgeHandlerName;
  g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_message), this);
  // The kept first screen's files are written and forgotten in the order of the commands.
  first_screen_.set_in_order([this](std::function<void()> work) { commands_.send(std::move(work), {}); });
}

// The command thread finishes what was sent; nothing new is sent to it from here on.
Bridge::~Bridge() { first_screen_.set_in_order({}); }

gboolean Bridge::on_message(WebKitUserContentManager*, JSCValue* message,
                            WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<Bridge*>(data);
  PageReply answer(reply, jsc_value_get_context(message));
  // Only the app's own page may use the bridge: the view must show the app's origin, and the
  // message must come from the host's script in its top frame (the only holder of the key);
  // any other frame reaching the handler directly is refused.
  const char* shown = webkit_web_view_get_uri(self->view_);
  GCharPtr json(jsc_value_to_json(message, 0));
  // With exceptions turned off, text that cannot be parsed gives a discarded value, which is not
  // an object and so ends in the malformed answer below.
  auto parsed = nlohmann::json::parse(replace_lone_surrogates(json ? json.get() : ""), nullptr, false);
  // Worked out before the parse result is judged, so only the app's own page hears of a malformed
  // call; another page gets the refusal whatever it sent.
  bool own_view = shown && is_own_page_address(shown);
  if (own_view && !parsed.is_object()) {
    answer.error("the host received a malformed call");
    return TRUE;
  }
  if (!own_view || text_member(parsed, "key") != self->key_) {
    answer.error("the bridge is not available to this page");
    return TRUE;
  }
  self->handle(parsed, std::move(answer));
  return TRUE;
}

void Bridge::handle(const nlohmann::json& message, PageReply reply) {
  std::string operation = text_member(message, "op");
  if (operation == "invoke") {
    const auto& name = member(message, "name");
    if (!name.is_string()) {
      reply.error("command name must be a text");
      return;
    }
    // The reply is answered, and released, on the main loop only; the command thread holds the
    // command and its result.
    auto result = std::make_shared<CommandReply>();
    auto pending = std::make_shared<PageReply>(std::move(reply));
    // A timed start notes its boot commands: when each reached the host and was answered.
    std::string timed;
    if (timing_startup() && timed_commands_ < kTimedCommands) {
      ++timed_commands_;
      timed = name.get<std::string>();
      note_step(("command-asked:" + timed).c_str());
    }
    first_screen_.before_command(name.get<std::string>());
    commands_.send(
        [result, command = name.get<std::string>(), args = member(message, "args")] {
          *result = dispatch_command(command, args);
        },
        [result, pending, timed] {
          answer(*pending, *result);
          if (!timed.empty()) note_step(("command-answered:" + timed).c_str());
        });
  } else if (operation == "dialog.open" || operation == "dialog.save") {
    const auto& options = member(message, "options");
    static const nlohmann::json no_options = nlohmann::json::object();
    const auto& given = options.is_object() ? options : no_options;
    if (operation == "dialog.open") run_open_dialog(window_, given, std::move(reply));
    else run_save_dialog(window_, given, std::move(reply));
  } else if (operation == "shell.open") {
    open_external_address(text_member(message, "url"), std::move(reply));
  } else if (operation == "window.setLanguage") {
    const std::string language = text_member(message, "language");
    if (language != "cs" && language != "en") {
      reply.error("language must be cs or en");
      return;
    }
    dialogs_.set_language(language);
    reply.null();
  } else if (operation == "page.shown" || operation == "page.settled") {
    // The host's own script says the page has shown its first frame, or has settled after it
    // (see bridge_script.cpp).
    if (operation == "page.shown") {
      first_screen_.page_shown();
    } else {
      const auto& keep = member(message, "keep");
      first_screen_.page_settled(keep.is_boolean() && keep.get<bool>());
    }
    reply.null();
  } else if (operation.rfind("window.", 0) == 0) {
    handle_window(operation, std::move(reply));
  } else {
    reply.error("operation " + operation + " is not allowed");
  }
}

// Operations that run through the chain share the null answer at the end; the branches that return
// have answered already, so no path answers twice.
void Bridge::handle_window(const std::string& operation, PageReply reply) {
  if (operation == "window.isMaximized") {
    reply.boolean(controls_.is_maximized());
    return;
  }
  if (operation == "window.minimize") controls_.minimize();
  else if (operation == "window.maximize") controls_.maximize();
  else if (operation == "window.unmaximize") controls_.unmaximize();
  else if (operation == "window.startDragging") controls_.start_dragging();
  else if (operation == "window.close") {
    // Answer first: closing the window ends the process.
    reply.null();
    // The close waits for an idle turn of the main loop. Only the address of the controls is
    // passed, so they must still exist then.
    g_idle_add_once([](gpointer controls) { static_cast<WindowControls*>(controls)->close(); },
                    &controls_);
    return;
  } else {
    reply.error("operation " + operation + " is not allowed");
    return;
  }
  reply.null();
}

}  // namespace cashlark
