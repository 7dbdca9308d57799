// How often the page may be started again after its web process died: a few times in a row,
// then the program gives up instead of reloading a page that keeps dying.
#pragma once

#include <cstdint>
#include <deque>

namespace cashlark {

class RestartBudget {
 public:
  // At most `max_restarts` reloads within any `window_ms` milliseconds.
  RestartBudget(int max_restarts, std::int64_t window_ms)
      : max_restarts_(max_restarts), window_ms_(window_ms) {}

  // Records a termination at `now_ms` (a monotonic clock); true when one more reload is allowed.
  bool allow(std::int64_t now_ms) {
    while (!recent_.empty() && now_ms - recent_.front() >= window_ms_) recent_.pop_front();
    recent_.push_back(now_ms);
    return static_cast<int>(recent_.size()) <= max_restarts_;
  }

 private:
  int max_restarts_;
  std::int64_t window_ms_;
  std::deque<std::int64_t> recent_;
};

}  // namespace cashlark
