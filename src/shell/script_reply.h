// The answer owed to one message the page posted: resolves the page's promise
// with JSON text or rejects it with an error text. A reply dropped unanswered
// rejects, because WebKit would otherwise resolve the page's promise with
// undefined. Main thread only.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

namespace traceloom::shell {

class ScriptReply {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~ScriptReply();
  ScriptReply(const ScriptReply&) = delete;
  ScriptReply& operator=(const ScriptReply&) = delete;

  // The page's promise resolves with `json_text` as a string.
  void resolve(std::string_view json_text);
  // The page's promise rejects with an Error whose message is `message`.
  void reject(std::string_view message);

 private:
  WebKitScriptMessageReply* reply_;  // owns one reference; null once answered
  JSCContext* context_;              // owns one reference
};

// Replies travel through std::function callbacks, which must be copyable.
using SharedReply = std::shared_ptr<ScriptReply>;

}  // namespace traceloom::shell
