/*
 * Callers append jobs under mutex_, and one thread takes them from the front, running each work
 * and posting its answer outside the lock.
 */
#include "command_queue.hpp"

#include <utility>

namespace cashlark {

CommandQueue::CommandQueue(Post post) : post_(std::move(post)), thread_([this] { run(); }) {}

CommandQueue::~CommandQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommandQueue::send(Task work, Task answer) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(Job{std::move(work), std::move(answer)});
  }
  wake_.notify_one();
}

void CommandQueue::wait_idle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void CommandQueue::run() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // Stopping waits for the jobs already sent: they are saves the page counts on.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      // An empty deque here means stopping_ is set and every job sent has run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      // Set under the same lock as the pop, so wait_idle never takes a job in hand for an idle
      // queue.
      busy_ = true;
    }
    if (job.work) job.work();
    if (job.answer) post_(std::move(job.answer));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      busy_ = false;
    }
    idle_.notify_all();
  }
}

}  // namespace cashlark
