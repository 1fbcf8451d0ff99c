/*
 * Holds one reference each to a WebKit reply and a JavaScriptCore context; resolve and reject each
 * answer the reply once, then release it and set reply_ to null, so later calls do nothing and the
 * destructor rejects only a reply still unanswered.
 */
#include "src/shell/script_reply.h"

#include <string>

namespace traceloom::shell {
namespace {

constexpr std::string_view kUnanswered = "request dropped without a reply";

}  // namespace

ScriptReply::ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

ScriptReply::~ScriptReply() {
  if (reply_) reject(kUnanswered);
  g_object_unref(context_);
}

void ScriptReply::resolve(std::string_view json_text) {
  if (!reply_) return;
  std::string text(json_text);
  // The JSON reaches the page as a JavaScript string value, made in the context held since
  // construction.
  JSCValue* value = jsc_value_new_string(context_, text.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  webkit_script_message_reply_unref(reply_);
  reply_ = nullptr;
}

void ScriptReply::reject(std::string_view message) {
  if (!reply_) return;
  std::string text(message);
  webkit_script_message_reply_return_error_message(reply_, text.c_str());
  webkit_script_message_reply_unref(reply_);
  reply_ = nullptr;
}

}  // namespace traceloom::shell
