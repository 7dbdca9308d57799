/*
 * Tests an address against the permitted forms, starts an asynchronous launch and, where the
 * caller gave a reply, answers the page from the callback that both overloads share.
 */
#include "desktop_opener.hpp"

#include <gio/gio.h>

#include <memory>

#include "address_rules.hpp"
#include "gobject_ptr.hpp"

namespace cashlark {

namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PageReply> reply(static_cast<PageReply*>(data));
  GError* raw_error = nullptr;
  gboolean launched = g_app_info_launch_default_for_uri_finish(result, &raw_error);
  GErrorPtr error(raw_error);
  // The overload without an answer passes null data; the launch is still finished and its error
  // freed.
  if (!reply) return;
  if (launched) reply->null();
  else reply->error(error ? error->message : "the address could not be opened");
}

}  // namespace

void open_external_address(const std::string& address, PageReply reply) {
  if (!is_permitted_external_address(address)) {
    reply.error("shell.open is not allowed for the address \"" + address + "\"");
    return;
  }
  // The reply lives on the heap while the launch is under way; on_launched takes it back and frees
  // it.
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, on_launched,
                                          new PageReply(std::move(reply)));
}

void open_external_address(const std::string& address) {
  if (!is_permitted_external_address(address)) return;
  g_app_info_launch_default_for_uri_async(address.c_str(), nullptr, nullptr, on_launched, nullptr);
}

}  // namespace cashlark
