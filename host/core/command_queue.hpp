// Runs the page's storage commands one after another on a thread of their own, so that reading,
// fingerprinting and writing a ledger (with its two flushes to disk) never holds up the window's
// main loop, which draws the page and carries its input. Commands still take effect strictly in
// the order the page sent them: a load sent after a save reads what the save wrote.
//
// Each command's answer goes back to the owner's thread through the `post` function given at
// construction (the window posts it to its main loop), in the order the commands were sent.
// Destroying the queue finishes every command already sent before it returns: a window that
// closes while a save is under way still writes it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace cashlark {

class CommandQueue {
 public:
  using Task = std::function<void()>;
  // Hands a task to the owner's thread; called on the queue's thread.
  using Post = std::function<void(Task)>;

  explicit CommandQueue(Post post);
  ~CommandQueue();
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Runs `work` on the queue's thread after everything sent before it; `answer` (may be empty)
  // is then posted to the owner's thread.
  void send(Task work, Task answer);

  // Blocks until every command sent so far has run (its answer posted, not necessarily run).
  void wait_idle();

 private:
  struct Job {
    Task work;
    Task answer;
  };
  void run();

  Post post_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once everything above exists
};

}  // namespace cashlark
