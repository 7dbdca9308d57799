#include "ledger_patch.hpp"

#include <optional>

namespace cashlark {

namespace {

// The offset just past the record that starts at `from`; nothing when the text ends first.
std::optional<std::size_t> record_end(std::string_view text, std::size_t from) {
  bool quoted = false;
  for (std::size_t i = from; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') quoted = !quoted;  // a doubled quote inside a field toggles twice
    else if (c == '\n' && !quoted) return i + 1;
  }
  return std::nullopt;
}

// Whether `records` is a run of whole records (or nothing).
bool whole_records(std::string_view records) {
  std::size_t at = 0;
  while (at < records.size()) {
    auto end = record_end(records, at);
    if (!end) return false;
    at = *end;
  }
  return true;
}

Failure refused() { return Failure{std::string(kPatchRefusedMessage)}; }

}  // namespace

Result<std::string> apply_row_patch(std::string_view text, std::size_t at, std::size_t remove,
                                    std::string_view records) {
  if (!whole_records(records)) return refused();
  auto header_end = record_end(text, 0);
  if (!header_end) return refused();
  std::size_t start = *header_end;
  for (std::size_t i = 0; i < at; ++i) {
    auto end = record_end(text, start);
    if (!end) return refused();
    start = *end;
  }
  std::size_t stop = start;
  for (std::size_t i = 0; i < remove; ++i) {
    auto end = record_end(text, stop);
    if (!end) return refused();
    stop = *end;
  }
  std::string out;
  out.reserve(text.size() - (stop - start) + records.size());
  out.append(text.substr(0, start));
  out.append(records);
  out.append(text.substr(stop));
  return out;
}

}  // namespace cashlark
