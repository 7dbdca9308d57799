// The words of the program's own message and question boxes, which stand in for the web view's
// script dialogs: titled with the product's name, their buttons in the page's language.
#pragma once

#include <string_view>

namespace cashlark {

struct MessageBoxWords {
  const char* title;
  const char* cancel;  // a question's way out; also its default, so Enter never deletes anything
  const char* accept;
};

// The page tells its language as "cs" or "en"; anything else is taken as Czech, the page's own
// language before it has read its settings.
MessageBoxWords message_box_words(std::string_view language);

}  // namespace cashlark
