// The write that replaces a document only when it still holds the text the page last read or
// wrote: the page names that text by its fingerprint, and a file changed meanwhile (by a
// synchronisation client, another machine or a spreadsheet) is left alone and reported, so the
// page can merge instead of overwriting what it never saw.
#pragma once

#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

// The message of a refused write; the page recognises it by this beginning.
inline constexpr std::string_view kChangedOnDiskMessage =
    "the file changed on disk since it was last read or written";

// An empty `expect` writes unconditionally. A missing file is written (it was deleted outside and
// the page still holds every row); a file that cannot be read is not replaced.
Status write_if_unchanged(const std::string& path, std::string_view content, std::string_view expect);

}  // namespace cashlark
