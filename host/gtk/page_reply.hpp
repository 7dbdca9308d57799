// The answer to one call of the page: resolves or rejects the page's promise exactly once.
// A reply that is dropped unanswered rejects, so that no promise of the page hangs.
#pragma once

#include <memory>
#include <string>

#include "gobject_ptr.hpp"

namespace cashlark {

class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
  PageReply(PageReply&&) = default;
  PageReply& operator=(PageReply&&) = default;
  ~PageReply();

  void text(const std::string& value);
  void null();
  void boolean(bool value);
  // The page receives the message as a plain text rejection.
  void error(const std::string& message);

 private:
  void send(JSCValue* value);

  ScriptReplyPtr reply_;
  GObjectPtr<JSCContext> context_;
};

}  // namespace cashlark
