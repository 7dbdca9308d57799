// The window, web view and web context settings the program runs with. The benchmark's floor
// program (tests/bench/floor.cpp) builds its window from the same functions, so that it always
// measures the engine exactly as configured here.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gobject_ptr.hpp"

namespace cashlark {

// The page is painted on the CPU where the machine has no GPU: choose_painting (painting.hpp),
// called by both programs before the toolkit starts.

// A new settings object for the page's web view (the caller owns the reference).
WebKitSettings* new_page_settings();

// A web context whose website data (local storage) persists under the XDG data home, and whose
// cache lives under the XDG cache home, both in a folder named after the application; cached as a
// local document viewer.
GObjectPtr<WebKitWebContext> new_persistent_web_context();

// Title, icon, size and frame of the one window.
void apply_window_settings(GtkWindow* window);

}  // namespace cashlark
