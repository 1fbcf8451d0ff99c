// One serial worker thread for the page's commands: they run one at a time in
// the order they were submitted, off the window's thread, so a slow command
// never freezes the window. No GTK here: replies reach the main loop through
// the `post` function given at construction.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "support/result.h"

namespace traceloom::shell {

class CommandWorker {
 public:
  using Job = std::function<Result<std::string>()>;
  using Reply = std::function<void(Result<std::string>)>;
  // Runs a task on the main loop's thread.
  using Post = std::function<void(std::function<void()>)>;

  explicit CommandWorker(Post post);
  // Waits for the running job; jobs still queued are dropped unrun, and their
  // replies are destroyed on the calling thread.
  ~CommandWorker();
  CommandWorker(const CommandWorker&) = delete;
  CommandWorker& operator=(const CommandWorker&) = delete;

  // Runs `job` on the worker after every job submitted before it; `reply` is
  // then called with the job's result through `post`. A job that throws is
  // answered with "command failed: " and what it threw. `reply` is only ever
  // called or destroyed on the posting thread or the destroying thread, never
  // on the worker.
  void submit(Job job, Reply reply);

 private:
  struct Item {
    Job job;
    Reply reply;
  };

  void run();

  Post post_;
  std::mutex mu_;
  std::deque<Item> queue_;  // guarded by mu_
  bool stopping_ = false;   // guarded by mu_
  std::condition_variable wake_;
  std::thread thread_;      // last: it starts once the fields above exist
};

}  // namespace traceloom::shell
