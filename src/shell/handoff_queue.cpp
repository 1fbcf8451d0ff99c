/*
 * Pairs the page's asks with outgoing messages: whichever arrives second is matched at once with
 * the first, so an ask is kept only while no message waits. Messages wait in arrival order.
 */
#include "src/shell/handoff_queue.h"

#include <utility>

#include "src/shell/bridge_messages.h"

namespace traceloom::shell {

void HandoffQueue::ask(Answer answer) {
  if (waiting_.empty()) {
    asking_ = std::move(answer);  // destroys the ask it replaces
    return;
  }
  std::string message = std::move(waiting_.front().message);
  waiting_.pop_front();
  answer(std::move(message));
}

void HandoffQueue::forget_ask() { asking_ = nullptr; }

void HandoffQueue::hand_files(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  give(Waiting{false, handoff_files_message(paths)});
}

void HandoffQueue::tell_drag(bool over) { give(Waiting{true, handoff_drag_message(over)}); }

void HandoffQueue::give(Waiting waiting) {
  if (asking_) {
    // Taken out first: answering may ask again at once.
    Answer answer = std::exchange(asking_, nullptr);
    answer(std::move(waiting.message));
    return;
  }
  // Example: drag(true) then drag(false) with no ask between leaves one waiting message, for
  // false; a files message between them keeps all three.
  if (waiting.is_drag && !waiting_.empty() && waiting_.back().is_drag) {
    waiting_.back() = std::move(waiting);
    return;
  }
  waiting_.push_back(std::move(waiting));
}

}  // namespace traceloom::shell
