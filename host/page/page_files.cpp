/*
 * Finds the table entry for a requested path through a series of exact matches, and unpacks an
 * entry with brotli into a string of its recorded size.
 */
#include <brotli/decode.h>

#include <string>

#include "embedded_file.hpp"

namespace cashlark {

namespace {

const EmbeddedFile* exact(std::span<const EmbeddedFile> table, std::string_view path) {
  for (const EmbeddedFile& file : table) {
    if (path == file.path) return &file;
  }
  return nullptr;
}

}  // namespace

const EmbeddedFile* find_page_file(std::span<const EmbeddedFile> table, std::string_view path) {
  std::string requested(path);
  if (const auto* file = exact(table, requested)) return file;
  if (const auto* file = exact(table, requested + ".html")) return file;
  // Trailing slashes are dropped first, so "/help//" tries "/help/index.html", and "/" shrinks to
  // nothing and tries "/index.html".
  std::string folder = requested;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  if (const auto* file = exact(table, folder + "/index.html")) return file;
  return exact(table, "/index.html");
}

Result<std::string> decompress(const EmbeddedFile& file) {
  std::string bytes(file.size, '\0');
  size_t decoded_size = bytes.size();
  auto status = BrotliDecoderDecompress(file.compressed_size, file.compressed, &decoded_size,
                                        reinterpret_cast<uint8_t*>(bytes.data()));
  // The buffer has exactly the recorded size: longer output makes the decoder fail, while shorter
  // output succeeds with a smaller decoded_size, hence both checks.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != file.size) {
    return Failure{std::string("embedded file ") + file.path + " is damaged"};
  }
  return bytes;
}

}  // namespace cashlark
