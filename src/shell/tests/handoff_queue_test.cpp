/*
 * Tests HandoffQueue, which hands files and drag news to the page one message per ask. News that
 * comes with no ask waiting is kept in order. An ask that comes with nothing kept is held until
 * news arrives, and only one ask is held, a newer one dropping the older. The Page helper records
 * each answer, and a token shared with the queue's copy of the callback records whether the ask
 * was dropped without one.
 */
#include "src/shell/handoff_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace traceloom::shell {
namespace {

// The page's side: each ask records its answer, and whether it was dropped
// unanswered (the real reply then rejects the page's promise).
class Page {
 public:
  explicit Page(HandoffQueue& queue) : queue_(queue) {}

  struct Ask {
    bool answered = false;
    bool dropped = false;
  };

  // Asks once; the ask's fate shows in what is returned.
  std::shared_ptr<const Ask> ask() {
    auto state = std::make_shared<Ask>();
    // Destroyed with the queue's copy of the answer, whichever way it goes.
    std::shared_ptr<void> token(nullptr, [state](void*) { state->dropped = !state->answered; });
    // The callback captures the token, so the queue's copy of the callback decides when the token
    // dies.
    queue_.ask([this, state, token](std::string message) {
      state->answered = true;
      answers.push_back(std::move(message));
    });
    return state;
  }

  std::vector<std::string> answers;

 private:
  HandoffQueue& queue_;
};

const std::string kFilesAB = R"({"kind":"files","paths":["/t/a.sor","/t/b.sor"]})";
const std::string kFilesC = R"({"kind":"files","paths":["/t/c.sor"]})";
const std::string kDragOver = R"({"kind":"drag","over":true})";
const std::string kDragGone = R"({"kind":"drag","over":false})";

TEST(HandoffQueue, KeepsWhatComesBeforeThePageAsksInOrder) {
  HandoffQueue queue;
  Page page(queue);
  queue.hand_files({"/t/a.sor", "/t/b.sor"});
  queue.tell_drag(true);
  queue.hand_files({"/t/c.sor"});
  // Four asks meet three messages: the fourth ask is held with nothing to answer it.
  for (int i = 0; i < 4; ++i) page.ask();
  EXPECT_EQ(page.answers, (std::vector<std::string>{kFilesAB, kDragOver, kFilesC}));
}

TEST(HandoffQueue, AnswersAKeptAskWhenSomethingComes) {
  HandoffQueue queue;
  Page page(queue);
  page.ask();
  EXPECT_TRUE(page.answers.empty());
  queue.hand_files({"/t/c.sor"});
  EXPECT_EQ(page.answers, std::vector<std::string>{kFilesC});
  queue.tell_drag(false);  // no ask now: kept
  EXPECT_EQ(page.answers.size(), 1u);
  page.ask();
  EXPECT_EQ(page.answers, (std::vector<std::string>{kFilesC, kDragGone}));
}

TEST(HandoffQueue, AnAnswerMayAskAgainAtOnce) {
  HandoffQueue queue;
  std::vector<std::string> answers;
  // The answer asks again from inside itself, and the test checks the queue takes that new ask
  // while still answering the old one.
  std::function<void()> ask = [&] {
    queue.ask([&](std::string message) {
      answers.push_back(std::move(message));
      ask();
    });
  };
  ask();
  queue.hand_files({"/t/c.sor"});
  queue.tell_drag(true);
  EXPECT_EQ(answers, (std::vector<std::string>{kFilesC, kDragOver}));
}

TEST(HandoffQueue, ANewerAskDropsTheKeptOne) {
  HandoffQueue queue;
  Page old_page(queue);
  Page new_page(queue);
  auto old_ask = old_page.ask();
  auto new_ask = new_page.ask();
  // The old ask is dropped the moment the new one arrives, before any news comes.
  EXPECT_TRUE(old_ask->dropped);
  EXPECT_FALSE(new_ask->dropped);
  queue.hand_files({"/t/c.sor"});
  EXPECT_TRUE(old_page.answers.empty());
  EXPECT_EQ(new_page.answers, std::vector<std::string>{kFilesC});
}

TEST(HandoffQueue, AForgottenAskLeavesWhatComesForTheNextPage) {
  HandoffQueue queue;
  Page old_page(queue);
  auto ask = old_page.ask();
  queue.forget_ask();
  EXPECT_TRUE(ask->dropped);
  queue.hand_files({"/t/c.sor"});
  Page new_page(queue);
  new_page.ask();
  EXPECT_TRUE(old_page.answers.empty());
  EXPECT_EQ(new_page.answers, std::vector<std::string>{kFilesC});
}

TEST(HandoffQueue, DragNewsNotYetTakenIsReplacedByTheLatest) {
  HandoffQueue queue;
  Page page(queue);
  // Two drag reports with no ask collapse to the later one, while the files stay; a drag after the
  // files is kept after them.
  queue.tell_drag(true);
  queue.tell_drag(false);
  queue.hand_files({"/t/c.sor"});
  queue.tell_drag(true);
  for (int i = 0; i < 4; ++i) page.ask();
  EXPECT_EQ(page.answers, (std::vector<std::string>{kDragGone, kFilesC, kDragOver}));
}

TEST(HandoffQueue, AnEmptyListIsNotHanded) {
  HandoffQueue queue;
  Page page(queue);
  page.ask();
  // An empty file list sends nothing and leaves the ask held.
  queue.hand_files({});
  EXPECT_TRUE(page.answers.empty());
}

TEST(HandoffQueue, DroppingTheQueueDropsTheKeptAsk) {
  auto queue = std::make_unique<HandoffQueue>();
  Page page(*queue);
  auto ask = page.ask();
  // Destroying the queue destroys the held callback, so the token marks the ask dropped.
  queue.reset();
  EXPECT_TRUE(ask->dropped);
}

}  // namespace
}  // namespace traceloom::shell
