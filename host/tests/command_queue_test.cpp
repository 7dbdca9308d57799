#include "command_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace cashlark {
namespace {

// The owner's side of a queue: answers are collected as they are posted and run on request, as a
// main loop would run them.
struct Owner {
  std::mutex mutex;
  std::vector<CommandQueue::Task> posted;

  CommandQueue::Post poster() {
    return [this](CommandQueue::Task t) {
      std::lock_guard<std::mutex> lock(mutex);
      posted.push_back(std::move(t));
    };
  }
  void run_posted() {
    std::vector<CommandQueue::Task> tasks;
    {
      std::lock_guard<std::mutex> lock(mutex);
      tasks.swap(posted);
    }
    for (auto& t : tasks) t();
  }
};

TEST(CommandQueue, RunsCommandsInOrderOffTheCallersThreadAndAnswersInOrder) {
  Owner owner;
  std::vector<int> ran;       // touched only by the queue's thread
  std::vector<int> answered;  // touched only here
  std::atomic<bool> on_caller{false};
  const auto caller = std::this_thread::get_id();
  {
    CommandQueue queue(owner.poster());
    for (int i = 0; i < 50; ++i) {
      queue.send([&, i] {
        if (std::this_thread::get_id() == caller) on_caller = true;
        ran.push_back(i);
      }, [&, i] { answered.push_back(i); });
    }
    queue.wait_idle();
    owner.run_posted();
  }
  std::vector<int> expected;
  for (int i = 0; i < 50; ++i) expected.push_back(i);
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(answered, expected);
  EXPECT_FALSE(on_caller);
}

TEST(CommandQueue, SendingDoesNotWaitForACommandUnderWay) {
  Owner owner;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::atomic<int> done{0};
  CommandQueue queue(owner.poster());
  queue.send([released] { released.wait(); }, {});
  // The first command is blocked; sending more returns at once, and they wait their turn.
  queue.send([&] { done = 1; }, {});
  EXPECT_EQ(done.load(), 0);
  release.set_value();
  queue.wait_idle();
  EXPECT_EQ(done.load(), 1);
}

TEST(CommandQueue, DestroyingTheQueueFinishesEveryCommandAlreadySent) {
  Owner owner;
  std::atomic<int> finished{0};
  {
    CommandQueue queue(owner.poster());
    for (int i = 0; i < 5; ++i) {
      queue.send([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++finished;
      }, [] {});
    }
  }  // destroyed at once, with the commands still queued
  EXPECT_EQ(finished.load(), 5);
  // Every answer was handed over too, though nobody ran them yet.
  EXPECT_EQ(owner.posted.size(), 5u);
}

}  // namespace
}  // namespace cashlark
