/*
 * Both functions walk the bytes once from left to right, and neither changes its input. The
 * validator only gives a verdict and stops at the first bad sequence. The rewriter asks its
 * helpers at each position for a surrogate, escaped or raw, and copies the rest as it stands, so
 * text that is invalid in some other way is still invalid afterwards.
 */
#include "utf8.hpp"

#include <string>

namespace cashlark {

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  // The bounds test comes first, so a sequence cut short by the end of the input fails without its
  // missing byte being read.
  auto continuation = [&](const unsigned char* q) { return q < end && (*q & 0xC0) == 0x80; };
  while (p < end) {
    unsigned char c = *p;
    if (c < 0x80) {
      ++p;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (!continuation(p + 1)) return false;
      p += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (!continuation(p + 1) || !continuation(p + 2)) return false;
      if (c == 0xE0 && p[1] < 0xA0) return false;  // overlong
      if (c == 0xED && p[1] > 0x9F) return false;  // surrogate
      p += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (!continuation(p + 1) || !continuation(p + 2) || !continuation(p + 3)) return false;
      if (c == 0xF0 && p[1] < 0x90) return false;  // overlong
      if (c == 0xF4 && p[1] > 0x8F) return false;  // above U+10FFFF
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code unit of a "\uXXXX" escape starting at `at`, or -1.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    int digit = hex_value(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

// A surrogate written in UTF-8 form (ED A0..BF xx), which no valid UTF-8 holds.
bool raw_surrogate_at(std::string_view text, std::size_t at) {
  return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xED &&
         (static_cast<unsigned char>(text[at + 1]) & 0xE0) == 0xA0;
}

}  // namespace

std::string replace_lone_surrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size();) {
    if (json[i] == '\\' && i + 1 < json.size()) {
      long unit = escaped_unit(json, i);
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        long next = escaped_unit(json, i + 6);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          out.append(json.substr(i, 12));
          i += 12;
        } else {
          out += "\\ufffd";
          i += 6;
        }
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        out += "\\ufffd";
        i += 6;
      } else {
        out.append(json.substr(i, 2));  // any other escape, "\\" included, stays as it is
        i += 2;
      }
    } else if (raw_surrogate_at(json, i)) {
      out += "\xEF\xBF\xBD";
      i += 3;
    } else {
      out += json[i++];
    }
  }
  return out;
}

}  // namespace cashlark
