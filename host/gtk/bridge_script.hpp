// The script that the host places in its own page before any page script runs.
#pragma once

namespace cashlark {

// Defines window.__HOST__ and the drag-region and external-link handling.
extern const char* const kBridgeScript;

// Name of the script message handler the bridge talks through.
inline constexpr const char* kBridgeHandlerName = "cashlark";

}  // namespace cashlark
