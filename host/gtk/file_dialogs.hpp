// The native open and save dialogs. Each answers its reply when it closes: the chosen absolute
// path, or null when the user cancels.
#pragma once

#include <gtk/gtk.h>

#include <nlohmann/json_fwd.hpp>

#include "page_reply.hpp"

namespace cashlark {

// options: {filters:[{name, extensions:[...]}]}
void run_open_dialog(GtkWindow* parent, const nlohmann::json& options, PageReply reply);

// options: {defaultPath, filters:[...]}; an existing file is replaced only after the user agrees.
void run_save_dialog(GtkWindow* parent, const nlohmann::json& options, PageReply reply);

}  // namespace cashlark
