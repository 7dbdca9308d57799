// A change of the ledger as the page sends it after an edit: a run of rows replaced by others,
// against the text the host last wrote. The ledger is a header line and then one record per row;
// a record ends with a line feed outside quotes (a quoted field may hold line feeds of its own).
// Sending the changed rows alone keeps a save's cost that of the change, not of the ledger.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

// The message of a patch that cannot be applied; the page then saves the whole text instead.
inline constexpr std::string_view kPatchRefusedMessage = "the ledger patch does not fit the text the host holds";

// `text` with its rows [at, at + remove) (counted after the header) replaced by `records`, which
// is empty or whole records, each ending in a line feed. Refused when the range is not inside
// the text, the text has no header line, or `records` does not end a record.
Result<std::string> apply_row_patch(std::string_view text, std::size_t at, std::size_t remove,
                                    std::string_view records);

}  // namespace cashlark
