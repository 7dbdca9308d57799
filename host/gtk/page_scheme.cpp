/*
 * Answers the web view's requests for page files from data embedded in the executable. For each
 * request, serve looks up the path, decompresses the file, wraps the bytes in a stream and
 * finishes the request with a response; a failed lookup or decompression finishes it with an error
 * instead. Timed starts also get a line when a file is requested and when it has been served.
 */
#include "page_scheme.hpp"

#include <libsoup/soup.h>

#include <cstdio>
#include <string>

#include "app_info.hpp"
#include "embedded_file.hpp"
#include "gobject_ptr.hpp"
#include "startup_times.hpp"

namespace cashlark {

namespace {

void fail(WebKitURISchemeRequest* request, const std::string& message) {
  // The request does not take ownership of the error, so the local owner frees it after the call.
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str()));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// Under a timed start, when each file was asked for and answered, with its size and the time its
// decompression took.
void note_request(const char* step, const char* path, const char* detail = nullptr) {
  if (!timing_startup()) return;
  // A null or empty path is written as "/", so "request" becomes "request:/".
  std::string event = std::string(step) + ":" + (path && *path ? path : "/");
  note_step(event.c_str(), detail);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  note_request("request", path);
  // The clock starts before the lookup, so the reported time includes finding the file as well as
  // decompressing it.
  gint64 decompress_start = g_get_monotonic_time();
  const EmbeddedFile* file = find_page_file(page_files(), path ? path : "/");
  if (!file) {
    fail(request, "the page is missing from this build");
    return;
  }
  auto bytes = decompress(*file);
  if (!bytes) {
    fail(request, bytes.error());
    return;
  }
  gint64 decompress_us = g_get_monotonic_time() - decompress_start;
  // The text moves to the heap so that the stream can read it without another copy after this
  // function returns. The free function deletes it when the last reference to the bytes goes.
  auto* owned = new std::string(std::move(bytes.value()));
  GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
  // The stream holds its own reference to the bytes, so the local one can go, but only after their
  // size has been read above.
  g_bytes_unref(body);

  std::string content_type = file->content_type;
  // The response property gets the bare type and the header below keeps the full value:
  // "text/html; charset=utf-8" is cut to "text/html". Without a semicolon, find returns npos and
  // substr keeps the whole text.
  webkit_uri_scheme_response_set_content_type(response.get(),
                                              content_type.substr(0, content_type.find(';')).c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", file->content_type);
  soup_message_headers_replace(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_request_finish_with_response(request, response.get());
  if (timing_startup()) {
    char detail[96];
    std::snprintf(detail, sizeof detail, "%zu bytes (%zu compressed), decompressed in %.2f ms", file->size,
                  file->compressed_size, static_cast<double>(decompress_us) / 1000.0);
    note_request("served", path, detail);
  }
}

}  // namespace

void register_page_scheme(WebKitWebContext* context) {
  // Must happen before the context loads an address of this scheme, since the engine has no
  // handler for it until then.
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kPageScheme);
}

}  // namespace cashlark
