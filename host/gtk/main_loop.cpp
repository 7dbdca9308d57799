/*
 * Hands a heap-held task from any thread to GLib's default main context.
 */
#include "main_loop.hpp"

namespace cashlark {

void post_to_main_loop(std::function<void()> task, int priority) {
  auto* held = new std::function<void()>(std::move(task));
  // On a thread that already owns the context, the task runs before this returns, whatever the
  // priority.
  g_main_context_invoke_full(
      nullptr, priority,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace cashlark
