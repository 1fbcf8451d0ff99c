/*
 * Drives CommandWorker through a hand-run task queue that plays the main loop. The worker is given
 * a post function and runs submitted jobs off the test thread; each reply is posted back and runs
 * only when MainLoop::run takes it. The tests check that replies keep submission order and that
 * throwing jobs are answered with an error. They also check that jobs run one at a time off the
 * test thread, that submit does not wait for its job, and where queued replies are released when
 * the worker is destroyed.
 */
#include "src/shell/command_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace traceloom::shell {
namespace {

// Stands in for the GTK main loop: tasks posted from the worker wait here
// until the test thread runs them.
class MainLoop {
 public:
  // Called from the worker's thread; the lock guards the deque, and the notify wakes a run waiting
  // for a task.
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mu_);
      tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
  }
  // Runs posted tasks on the calling thread until `count` have run.
  void run(std::size_t count) {
    for (std::size_t done = 0; done < count; ++done) {
      std::function<void()> task;
      {
        std::unique_lock lock(mu_);
        // The wait is capped at ten seconds, so a reply never posted fails the test rather than
        // hanging it; an ASSERT here only returns from run.
        ASSERT_TRUE(wake_.wait_for(lock, std::chrono::seconds(10), [this] { return !tasks_.empty(); }));
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // The task runs after the lock is released, so a task that posts again does not deadlock on
      // mu_.
      task();
    }
  }

 private:
  std::mutex mu_;
  std::deque<std::function<void()>> tasks_;  // guarded by mu_
  std::condition_variable wake_;
};

TEST(CommandWorker, AnswersInSubmissionOrderOnTheMainThread) {
  MainLoop loop;
  // Every reply goes to post, so it runs only when loop.run runs it on this thread.
  CommandWorker worker([&](std::function<void()> task) { loop.post(std::move(task)); });
  std::vector<std::string> answers;
  std::vector<std::thread::id> reply_threads;
  for (int i = 0; i < 50; ++i) {
    worker.submit(
        [i]() -> Result<std::string> {
          // Early jobs take longer: order must still hold.
          if (i < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          // Every seventh job, counting from 0, fails, so errors are checked to keep their place
          // in the order too.
          if (i % 7 == 0) return Error("command nope not found");
          return std::to_string(i);
        },
        [&](Result<std::string> result) {
          // Replies are recorded as text, with errors prefixed, so one comparison checks both
          // kinds.
          answers.push_back(result ? *result : "error: " + result.error().message());
          reply_threads.push_back(std::this_thread::get_id());
        });
  }
  loop.run(50);
  ASSERT_EQ(answers.size(), 50u);
  for (int i = 0; i < 50; ++i) {
    // Answer i must be job i's even though jobs 0 to 2 sleep first, and every reply must have run
    // on the test thread.
    EXPECT_EQ(answers[i], i % 7 == 0 ? "error: command nope not found" : std::to_string(i));
    EXPECT_EQ(reply_threads[i], std::this_thread::get_id());
  }
}

TEST(CommandWorker, AJobThatThrowsIsAnsweredAndTheNextStillRuns) {
  MainLoop loop;
  CommandWorker worker([&](std::function<void()> task) { loop.post(std::move(task)); });
  std::vector<std::string> answers;
  const auto record = [&](Result<std::string> result) {
    answers.push_back(result ? *result : "error: " + result.error().message());
  };
  // Thrown exceptions become error results after command failed: bad_alloc reads as out of memory,
  // and a runtime_error gives its own text.
  worker.submit([]() -> Result<std::string> { throw std::bad_alloc(); }, record);
  worker.submit([]() -> Result<std::string> { throw std::runtime_error("invalid UTF-8 byte"); }, record);
  worker.submit([]() -> Result<std::string> { return std::string("null"); }, record);
  loop.run(3);
  EXPECT_EQ(answers, (std::vector<std::string>{"error: command failed: out of memory",
                                               "error: command failed: invalid UTF-8 byte", "null"}));
}

TEST(CommandWorker, JobsRunOneAtATimeOffTheMainThread) {
  MainLoop loop;
  CommandWorker worker([&](std::function<void()> task) { loop.post(std::move(task)); });
  std::atomic<int> running = 0;
  std::atomic<int> most_at_once = 0;
  std::atomic<bool> ran_on_main = false;
  const auto main_thread = std::this_thread::get_id();
  for (int i = 0; i < 10; ++i) {
    worker.submit(
        [&]() -> Result<std::string> {
          // Two jobs inside at once would raise most_at_once above 1.
          most_at_once = std::max(most_at_once.load(), ++running);
          if (std::this_thread::get_id() == main_thread) ran_on_main = true;
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
          --running;
          return std::string("null");
        },
        [](Result<std::string>) {});
  }
  loop.run(10);
  EXPECT_EQ(most_at_once, 1);
  EXPECT_FALSE(ran_on_main);
}

TEST(CommandWorker, ASlowJobDoesNotHoldUpTheCaller) {
  MainLoop loop;
  CommandWorker worker([&](std::function<void()> task) { loop.post(std::move(task)); });
  std::promise<void> release;
  auto released = release.get_future().share();
  bool answered = false;
  worker.submit(
      [released]() -> Result<std::string> {
        // The job blocks until released, which happens only after submit has returned, so a submit
        // that waited for its job would hang here.
        released.wait();
        return std::string("\"done\"");
      },
      [&](Result<std::string> result) { answered = result && *result == "\"done\""; });
  // submit returned while the job still waits: the caller's thread is free.
  release.set_value();
  loop.run(1);
  EXPECT_TRUE(answered);
}

// Counts how many live copies of a reply remain, and on which thread each died.
struct ReplyToken {
  std::atomic<int>* alive;
  std::vector<std::thread::id>* deaths;
  std::mutex* mu;
  ReplyToken(std::atomic<int>* a, std::vector<std::thread::id>* d, std::mutex* m) : alive(a), deaths(d), mu(m) {
    ++*alive;
  }
  ReplyToken(const ReplyToken&) = delete;
  // Each destruction records its thread, so the test can tell where each reply was released.
  ~ReplyToken() {
    --*alive;
    std::lock_guard lock(*mu);
    deaths->push_back(std::this_thread::get_id());
  }
};

TEST(CommandWorker, QueuedRepliesAreDroppedOnTheDestroyingThread) {
  std::atomic<int> alive = 0;
  std::vector<std::thread::id> deaths;
  std::mutex mu;
  std::promise<void> started;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::vector<std::function<void()>> posted;
  std::mutex posted_mu;
  std::thread releaser;
  {
    // Posted replies are collected rather than run, so the one posted stays alive until posted is
    // cleared.
    CommandWorker worker([&](std::function<void()> task) {
      std::lock_guard lock(posted_mu);
      posted.push_back(std::move(task));
    });
    worker.submit(
        [&started, released]() -> Result<std::string> {
          started.set_value();
          released.wait();
          return std::string("null");
        },
        [token = std::make_shared<ReplyToken>(&alive, &deaths, &mu)](Result<std::string>) {});
    for (int i = 0; i < 3; ++i) {
      worker.submit([]() -> Result<std::string> { return std::string("null"); },
                    [token = std::make_shared<ReplyToken>(&alive, &deaths, &mu)](Result<std::string>) {});
    }
    // Waiting for the signal ensures the first job is running, not still queued, when the worker
    // is destroyed.
    started.get_future().wait();
    // Releasing from another thread lets this thread go on to destroy the worker while the job
    // still waits.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      release.set_value();
    });
    // Leaving the scope destroys the worker: it waits for the running job,
    // and the three queued ones never run.
  }
  releaser.join();
  // Three tokens died on this thread with the queued jobs; the fourth lives on in the posted
  // reply.
  EXPECT_EQ(alive, 1) << "only the running job's reply was posted";
  ASSERT_EQ(deaths.size(), 3u);
  for (auto id : deaths) EXPECT_EQ(id, std::this_thread::get_id());
  posted.clear();  // the main loop drops it
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace traceloom::shell
