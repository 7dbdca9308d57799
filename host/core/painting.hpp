// Where the engine paints the page. WebKit paints through the GPU by default; on a machine
// without one, Mesa emulates GL on the CPU, and painting through that emulation is several
// times slower than the engine's own CPU painting (a full repaint of the Month tab: about
// 150-300 ms against 40-50 ms under Xvfb). The choice is made through the engine's environment,
// before the toolkit starts, and is inherited by the web process.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace cashlark {

// The environment variable the engine reads to paint on the CPU.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// True when the page should be painted on the CPU: `dri_dir` (normally /dev/dri) has no GPU
// render node, or Mesa is told to render in software. `getenv` looks a variable up (empty
// optional when unset). A value the user set for kCpuPaintingVariable is left to the engine:
// the answer is then false, so nothing is overridden.
bool prefer_cpu_painting(const std::string& dri_dir,
                         const std::function<std::optional<std::string>(const char*)>& getenv);

// True when the engine of this process paints on the CPU: kCpuPaintingVariable is set to a value
// other than empty, "0" or "false" (by choose_painting, or by the user).
bool painting_on_cpu();

// The environment variable for the number of threads the engine paints tiles with on the CPU.
inline constexpr const char* kCpuPaintingThreadsVariable = "WEBKIT_SKIA_CPU_PAINTING_THREADS";

// The painting threads for a machine with `cores` processor cores: the engine's own choice (half
// the cores, at most 8), but two where there are two or three cores. The engine's one thread on a
// 2-core machine left the other core idle while a frame was painted; two painted a tab switch of
// the Month tab 15-25 ms sooner there.
unsigned cpu_painting_threads(unsigned cores);

// Sets kCpuPaintingVariable for this process (and so its web process) when prefer_cpu_painting
// says so for the real /dev/dri and environment; when the page is then painted on the CPU, also
// sets kCpuPaintingThreadsVariable to cpu_painting_threads, unless the user set it.
void choose_painting();

}  // namespace cashlark
