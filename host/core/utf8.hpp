// Strict UTF-8 validation: no overlong forms, no surrogates, nothing above U+10FFFF.
#pragma once

#include <string>
#include <string_view>

namespace cashlark {

bool is_valid_utf8(std::string_view bytes);

// JSON text with every lone UTF-16 surrogate (escaped as \uD800…\uDFFF without its partner, or
// written as raw bytes) replaced by U+FFFD; pasted text can hold one, and a strict parser would
// refuse the whole call.
std::string replace_lone_surrogates(std::string_view json);

}  // namespace cashlark
