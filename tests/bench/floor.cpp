// The benchmark's floor: the least a window costs with the engine and settings Cashlark uses. A
// GTK 3 window with the same window, web view and web context settings, serving a trivial page
// from a custom scheme. The page's script sends one message with a reply, as Cashlark's page does
// with its first command, and on it the host reads the file named by the only argument: the
// benchmark watches that read the way it watches Cashlark reading its profile list.
// Its start-up times go to standard error as Cashlark's do under automation (startup_times.hpp),
// the same steps under the same names, and the page's navigation start, which its message carries,
// so the benchmark can lay the two timelines side by side.
//
// Usage: cashlark-floor <file to read when the page's first script arrives>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>

#include "app_info.hpp"
#include "engine_settings.hpp"
#include "painting.hpp"
#include "startup_times.hpp"

namespace {

constexpr char kPage[] =
    "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body><h1>Floor</h1><p>The engine alone.</p>"
    "<script>webkit.messageHandlers.floor.postMessage(String(performance.timeOrigin));</script></body></html>";

void serve(WebKitURISchemeRequest* request, gpointer) {
  GInputStream* stream = g_memory_input_stream_new_from_data(kPage, sizeof kPage - 1, nullptr);
  webkit_uri_scheme_request_finish(request, stream, sizeof kPage - 1, "text/html");
  g_object_unref(stream);
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer path) {
  cashlark::note_step("first-script");
  gchar* origin = jsc_value_to_string(message);
  cashlark::note_step_at("navigation-start", std::strtod(origin ? origin : "0", nullptr));
  g_free(origin);
  gchar* text = nullptr;
  g_file_get_contents(static_cast<const char*>(path), &text, nullptr, nullptr);
  g_free(text);
  JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
  webkit_script_message_reply_return_value(reply, answer);
  g_object_unref(answer);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cashlark;
  note_process_start();
  if (argc != 2) {
    std::fprintf(stderr, "usage: cashlark-floor <file to read on the first script>\n");
    return 2;
  }
  g_set_prgname(kAppId);
  g_set_application_name(kProductName);
  choose_painting();  // as the program does, so the floor paints the same way
  if (!gtk_init_check(nullptr, nullptr)) return 101;
  note_step("gtk-ready");

  GObjectPtr<WebKitWebContext> context = new_persistent_web_context();
  webkit_web_context_register_uri_scheme(context.get(), "floor", serve, nullptr, nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context.get()),
                                                        "floor");
  GObjectPtr<WebKitUserContentManager> manager(webkit_user_content_manager_new());
  g_signal_connect(manager.get(), "script-message-with-reply-received::floor", G_CALLBACK(on_message), argv[1]);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager.get(), "floor", nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_window_settings(GTK_WINDOW(window));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  WebKitSettings* settings = new_page_settings();
  GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context.get(),
                                            "user-content-manager", manager.get(), "settings", settings,
                                            nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  note_step("web-view-created");
  watch_startup(window, WEBKIT_WEB_VIEW(view));
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "floor://app/index.html");
  note_step("load-started");
  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_widget_grab_focus(view);
  note_step("window-shown");
  gtk_main();
  return 0;
}
