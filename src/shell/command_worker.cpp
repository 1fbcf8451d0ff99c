/*
 * Runs submitted jobs one at a time on its own thread, in the order submit queued them under mu_,
 * and passes each result to post_ so that the reply runs outside the worker. The destructor sets
 * stopping_ and joins the thread, which returns at its next wait.
 */
#include "src/shell/command_worker.h"

#include <memory>
#include <optional>
#include <utility>

#include "support/exception_text.h"

namespace traceloom::shell {

CommandWorker::CommandWorker(Post post) : post_(std::move(post)), thread_([this] { run(); }) {}

CommandWorker::~CommandWorker() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void CommandWorker::submit(Job job, Reply reply) {
  {
    std::lock_guard lock(mu_);
    queue_.push_back(Item{std::move(job), std::move(reply)});
  }
  wake_.notify_one();
}

void CommandWorker::run() {
  for (;;) {
    Item item;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Stopping takes priority over a non-empty queue, so queued items stay for the destructor to
      // drop.
      if (stopping_) return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    std::optional<Result<std::string>> outcome;
    // A throwing job turns into an Error, "command failed: <text>", so the loop keeps serving.
    if (auto failure = run_catching([&] { outcome.emplace(item.job()); })) {
      outcome.emplace(Error("command failed: " + *failure));
    }
    auto result = std::make_shared<Result<std::string>>(std::move(*outcome));
    // The job is released here on the worker, before its reply is posted.
    item.job = nullptr;
    // The reply moves into the posted task so that it lives and dies on the main loop.
    post_([reply = std::move(item.reply), result]() { reply(std::move(*result)); });
  }
}

}  // namespace traceloom::shell
