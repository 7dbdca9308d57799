// The script that the host places in its own page before any page script runs.
#pragma once

#include <string>
#include <string_view>

namespace cashlark {

// Defines window.__HOST__ and the drag-region and external-link handling. Every message it
// sends carries `key`, which only this script knows: the message handler itself is reachable
// from every frame of the web view, the script only from the top frame of the app's origin.
std::string bridge_script(std::string_view key);

// Name of the script message handler the bridge talks through.
inline constexpr const char* kBridgeHandlerName = "cashlark";

}  // namespace cashlark
