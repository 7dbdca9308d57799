// Work handed from another thread to the main loop, where the window, the web view and the page's
// replies live.
#pragma once

#include <glib.h>

#include <functional>

namespace cashlark {

// Runs `task` on the main loop at `priority` (by default ahead of idle work such as drawing).
void post_to_main_loop(std::function<void()> task, int priority = G_PRIORITY_DEFAULT);

}  // namespace cashlark
