// The news the shell hands the page from outside it (files from the command
// line, a later launch or a drop; a drag going on over the window), kept until
// the page asks for it. The page asks for one message at a time and asks again
// after each answer; an ask with nothing to give waits until something comes.
// No GTK here; main thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace traceloom::shell {

class HandoffQueue {
 public:
  // Called once with the next message as JSON text (see handoff_files_message).
  using Answer = std::function<void(std::string json_text)>;

  // Answers at once when a message waits; otherwise keeps `answer` until one
  // comes. A newer ask replaces a kept one, which is dropped unanswered: only
  // the page's latest ask is live.
  void ask(Answer answer);

  // Drops a kept ask unanswered (the page that made it is going away);
  // messages still waiting stay for the next page.
  void forget_ask();

  // Hands `paths` to the page, after everything handed before. Nothing is
  // handed for an empty list.
  void hand_files(const std::vector<std::string>& paths);

  // Tells the page whether files are dragged over the window. Drag news
  // right behind another the page has not yet taken replaces it: only the
  // latest state counts.
  void tell_drag(bool over);

 private:
  struct Waiting {
    bool is_drag;
    std::string message;
  };

  void give(Waiting waiting);

  std::deque<Waiting> waiting_;
  Answer asking_;  // empty when no ask is kept
};

}  // namespace traceloom::shell
