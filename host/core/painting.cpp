/*
 * Decides from the environment and the device folder whether the page is painted on the CPU, and
 * passes the decision on through environment variables. choose_painting ties the parts together:
 * it sets the first variable if needed, then reads it back to decide whether a thread count is
 * needed.
 */
#include "painting.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

namespace cashlark {

namespace {

bool has_render_node(const std::string& dri_dir) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dri_dir, ec);
  if (ec) return false;
  for (const auto& entry : it) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

bool truthy(const std::optional<std::string>& value) {
  return value && !value->empty() && *value != "0" && *value != "false";
}

}  // namespace

bool prefer_cpu_painting(const std::string& dri_dir,
                         const std::function<std::optional<std::string>(const char*)>& getenv) {
  if (getenv(kCpuPaintingVariable)) return false;
  if (truthy(getenv("LIBGL_ALWAYS_SOFTWARE"))) return true;
  return !has_render_node(dri_dir);
}

bool painting_on_cpu() {
  const char* value = std::getenv(kCpuPaintingVariable);
  return truthy(value ? std::optional<std::string>(value) : std::nullopt);
}

// The lower bound is 1 for zero or one core and 2 otherwise: 0 gives 1, 2 and 3 give 2, 8 gives 4,
// and 32 is capped at 8.
unsigned cpu_painting_threads(unsigned cores) {
  const unsigned at_least = std::min(std::max(cores, 1u), 2u);
  return std::clamp(cores / 2, at_least, 8u);
}

void choose_painting() {
  auto lookup = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
  if (prefer_cpu_painting("/dev/dri", lookup)) setenv(kCpuPaintingVariable, "1", 0);
  // Read after the setenv above, so a user's own setting and the one just made both count.
  if (painting_on_cpu()) {
    const std::string threads = std::to_string(cpu_painting_threads(std::thread::hardware_concurrency()));
    setenv(kCpuPaintingThreadsVariable, threads.c_str(), 0);
  }
}

}  // namespace cashlark
