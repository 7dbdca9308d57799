// The fingerprint of a document's text with which the page says which version of a file it last
// read or wrote: 64-bit FNV-1a over the bytes, as 16 lower-case hex digits (the page computes the
// same over the UTF-8 text). It tells an outside change from none; it is no defence against a
// crafted collision, and needs none: whoever can write the file can simply write it.
#pragma once

#include <string>
#include <string_view>

namespace cashlark {

std::string content_hash(std::string_view bytes);

}  // namespace cashlark
