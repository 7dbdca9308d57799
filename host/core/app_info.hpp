// Fixed settings of the application, the same at every start.
#pragma once

namespace cashlark {

inline constexpr const char* kProductName = "Cashlark";
inline constexpr const char* kVersion = "0.9.0";
inline constexpr const char* kDescription = "Personal budget planner";
// Names the folder of the web view's persistent data (local storage) under the XDG data home.
inline constexpr const char* kAppId = "app.cashlark.Cashlark";

// The page's origin must never change between runs: its local storage belongs to it.
inline constexpr const char* kPageScheme = "cashlark";
inline constexpr const char* kPageOrigin = "cashlark://app";
inline constexpr const char* kStartUrl = "cashlark://app/index.html";

inline constexpr int kDefaultWidth = 1920;
inline constexpr int kDefaultHeight = 1800;

}  // namespace cashlark
