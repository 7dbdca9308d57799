/*
 * Decides what the web view may load by answering its decide-policy signal. Navigations go to
 * decide_navigation, which lets own-page addresses through and ignores the rest, passing an
 * address to the desktop opener first when the user clicked a link. Returning TRUE means the
 * decision has been made here; FALSE leaves it to the web view's default handling.
 */
#include "navigation_lock.hpp"

#include "address_rules.hpp"
#include "desktop_opener.hpp"

namespace cashlark {

namespace {

gboolean decide_navigation(WebKitPolicyDecision* decision) {
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (address && is_own_page_address(address)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Script-driven navigations are dropped silently; only the user's own click leaves the app.
  if (address && webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
      webkit_navigation_action_is_user_gesture(action)) {
    open_external_address(address);
  }
  // Runs after a hand-over to the desktop too, so the page stays loaded while the address opens
  // elsewhere.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      return decide_navigation(decision);
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      if (!webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_ignore(decision);  // would become a download
        return TRUE;
      }
      // A type the engine can display falls through to the default handling, which lets the
      // response load.
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void install_navigation_lock(WebKitWebView* view) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
}

}  // namespace cashlark
