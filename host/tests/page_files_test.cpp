/*
 * Exercises find_page_file and decompress, first on the table of embedded page files and then on
 * small tables built inside the tests. With the real table an unknown path still finds an entry,
 * the index document, so a non-null result alone does not prove that the requested file is there.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "embedded_file.hpp"

namespace cashlark {
namespace {

// Lookup and decompression failures come back as two different bracketed texts, so a failed
// comparison shows which step went wrong.
std::string content_of(std::string_view path) {
  const EmbeddedFile* file = find_page_file(page_files(), path);
  if (!file) return "(none)";
  auto bytes = decompress(*file);
  return bytes ? bytes.value() : "(damaged)";
}

TEST(PageFiles, UnknownPathsAnswerTheIndexDocument) {
  std::string index = content_of("/index.html");
  // Without this check the comparisons below could pass on "(none)" equalling "(none)".
  ASSERT_NE(index.find("<html"), std::string::npos);
  for (const char* path : {"/missing.txt", "/", "", "/assets/none.woff2", "/index"}) {
    EXPECT_EQ(content_of(path), index) << path;
  }
}

TEST(PageFiles, CarryTheContentTypeOfTheirKind) {
  const struct {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/assets/fonts.css", "text/css; charset=utf-8"},
      {"/assets/fonts/Inter-latin-ext.woff2", "font/woff2"},
      {"/assets/fonts/JetBrainsMono-latin.woff2", "font/woff2"},
      {"/missing.txt", "text/html; charset=utf-8"},
  };
  for (const auto& c : cases) {
    const EmbeddedFile* file = find_page_file(page_files(), c.path);
    ASSERT_NE(file, nullptr) << c.path;
    EXPECT_STREQ(file->content_type, c.type) << c.path;
  }
}

// One variable file per family and character range holds every weight, so the engine fetches and
// decodes each once.
TEST(PageFiles, ServeOneFontFilePerFamilyAndRange) {
  // Holds the addresses of the compressed data: two paths sharing one block would count once and
  // bring the size below 3 families x 2 ranges = 6.
  std::set<const unsigned char*> distinct;
  for (const char* family : {"Inter", "IBMPlexSans", "JetBrainsMono"}) {
    for (const char* range : {"latin", "latin-ext"}) {
      std::string path = std::string("/assets/fonts/") + family + "-" + range + ".woff2";
      const EmbeddedFile* file = find_page_file(page_files(), path);
      ASSERT_NE(file, nullptr);
      ASSERT_STREQ(file->path, path.c_str());
      auto bytes = decompress(*file);
      ASSERT_TRUE(bytes) << path;
      EXPECT_EQ(bytes.value().substr(0, 4), "wOF2") << path;
      distinct.insert(file->compressed);
    }
  }
  EXPECT_EQ(distinct.size(), 6u);
  int fonts = 0;
  // Counts over the whole table, so an extra font outside the six expected names fails too.
  for (const EmbeddedFile& file : page_files()) fonts += std::string_view(file.path).ends_with(".woff2");
  EXPECT_EQ(fonts, 6);
}

TEST(PageFileLookup, TriesHtmlThenFolderIndexThenTheRootIndex) {
  static const unsigned char none[] = {0};
  const EmbeddedFile table[] = {
      {"/index.html", none, 1, 0, "text/html"},
      {"/about.html", none, 1, 0, "text/html"},
      {"/docs/index.html", none, 1, 0, "text/html"},
      {"/about", none, 1, 0, "text/plain"},
  };
  // An exact path wins over its .html neighbour: "/about" gives the text/plain entry although
  // "/about.html" stands earlier in the table. "/docs" reaches its folder index with or without
  // the final slash, but "/docs/more" goes straight to the root index.
  const struct {
    const char* requested;
    const char* served;
  } cases[] = {
      {"/about", "/about"},
      {"/about.html", "/about.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/docs/more", "/index.html"},
      {"/nothing", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedFile* file = find_page_file(table, c.requested);
    ASSERT_NE(file, nullptr) << c.requested;
    EXPECT_STREQ(file->path, c.served) << c.requested;
  }
  // Skipping the first entry leaves a table without "/index.html", the one case here where the
  // lookup has nothing to fall back on.
  EXPECT_EQ(find_page_file(std::span<const EmbeddedFile>(table + 1, 3), "/x"), nullptr);
}

TEST(PageFileLookup, ReportsADamagedFile) {
  static const unsigned char garbage[] = {0xFF, 0xFF, 0xFF, 0xFF};
  EmbeddedFile broken{"/broken.js", garbage, sizeof garbage, 10, "text/javascript"};
  auto bytes = decompress(broken);
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), "embedded file /broken.js is damaged");
}

}  // namespace
}  // namespace cashlark
