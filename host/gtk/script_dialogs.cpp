/*
 * Replaces the page's alert and confirm boxes with modal GTK ones. The signal handler builds the
 * box, waits for the answer in a nested main loop and passes a confirm's result back before
 * returning, so the page's script stays paused meanwhile. The language is read for each box, so a
 * change applies from the next one.
 */
#include "script_dialogs.hpp"

#include "message_box.hpp"

namespace cashlark {

ScriptDialogs::ScriptDialogs(WebKitWebView* view, GtkWindow* window, bool automation)
    : window_(window) {
  // The handler receives this object as a raw pointer, so the object must stay at its address for
  // as long as the view can emit the signal.
  if (!automation) g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), this);
}

gboolean ScriptDialogs::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* me = static_cast<ScriptDialogs*>(self);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // The page asks only these two; anything else keeps the web view's own dialog.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  const bool question = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  const MessageBoxWords words = message_box_words(me->language_);

  GtkWidget* box = gtk_message_dialog_new(
      me->window_, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), words.title);
  if (question) {
    gtk_dialog_add_button(GTK_DIALOG(box), words.cancel, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(box), words.accept, GTK_RESPONSE_OK);
    // Enter answers with the way out: a question here always precedes a deletion or a replacement.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    // A focused button takes Enter and Space itself, so focus has to sit on the same button as the
    // default response.
    gtk_widget_grab_focus(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL));
  } else {
    gtk_dialog_add_button(GTK_DIALOG(box), words.accept, GTK_RESPONSE_OK);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  }
  const gint response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  // Only the accept button confirms. Closing the box with Escape or by the window manager gives
  // another response code and counts as a refusal.
  if (question) webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
  return TRUE;
}

}  // namespace cashlark
