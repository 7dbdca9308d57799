// The page files compiled into the executable, each stored brotli-compressed.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "result.hpp"

namespace cashlark {

struct EmbeddedFile {
  const char* path;  // served path, beginning with "/"
  const unsigned char* compressed;
  std::size_t compressed_size;
  std::size_t size;  // bytes after decompression
  const char* content_type;
};

// The table generated at build time from the served page tree.
std::span<const EmbeddedFile> page_files();

// The file served for a requested path: the path itself, then with ".html" appended, then
// followed by "/index.html", finally "/index.html". Null only when the table has no index.
const EmbeddedFile* find_page_file(std::span<const EmbeddedFile> table, std::string_view path);

Result<std::string> decompress(const EmbeddedFile& file);

}  // namespace cashlark
