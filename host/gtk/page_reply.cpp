/*
 * Carries one answer back to the page, with reply_ doubling as the "not yet answered" flag. The
 * constructor takes its own references, so the object can be kept after the message handler
 * returns and answered later. Moving it empties the source, whose destructor then rejects nothing.
 */
#include "page_reply.hpp"

namespace cashlark {

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
  if (reply_) error("the call was dropped without an answer");
}

// Takes over the caller's reference to the value and releases it once returned; the reset then
// keeps the destructor from sending a rejection.
void PageReply::send(JSCValue* value) {
  if (!reply_) return;
  webkit_script_message_reply_return_value(reply_.get(), value);
  g_object_unref(value);
  reply_.reset();
}

void PageReply::text(const std::string& value) {
  // From bytes, so that a text holding a NUL character reaches the page whole.
  GBytes* bytes = g_bytes_new(value.data(), value.size());
  JSCValue* string = jsc_value_new_string_from_bytes(context_.get(), bytes);
  g_bytes_unref(bytes);
  send(string);
}

void PageReply::null() { send(jsc_value_new_null(context_.get())); }

void PageReply::boolean(bool value) { send(jsc_value_new_boolean(context_.get(), value)); }

void PageReply::error(const std::string& message) {
  if (!reply_) return;
  webkit_script_message_reply_return_error_message(reply_.get(), message.c_str());
  reply_.reset();
}

}  // namespace cashlark
