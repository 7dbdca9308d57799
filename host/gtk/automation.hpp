// Control by WebKitWebDriver, enabled only by the --automation argument.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cashlark {

// Hands the driver's session the one existing view and lets the driver close the window.
void connect_automation(WebKitWebContext* context, WebKitWebView* view, GtkWidget* window);

}  // namespace cashlark
