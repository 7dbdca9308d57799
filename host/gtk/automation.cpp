/*
 * Lets a WebDriver session drive the window already on screen: once the context reports a session,
 * the handler names the application to it and answers its request for a web view with the existing
 * one.
 */
#include "automation.hpp"

#include "app_info.hpp"

namespace cashlark {

namespace {

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer view) {
  return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, kProductName);
  webkit_application_info_set_version(info, 0, 9, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), view);
}

void on_view_close(WebKitWebView*, gpointer window) { gtk_widget_destroy(GTK_WIDGET(window)); }

}  // namespace

// Connecting takes no reference on the view or the window, so both must live as long as these
// handlers can run.
void connect_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window) {
  g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
}

}  // namespace cashlark
