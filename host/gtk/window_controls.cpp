#include "window_controls.hpp"

#include <cmath>

namespace cashlark {

WindowControls::WindowControls(GtkWindow* window, GtkWidget* view) : window_(window) {
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
}

gboolean WindowControls::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* controls = static_cast<WindowControls*>(self);
  if (event->button == GDK_BUTTON_PRIMARY && event->type == GDK_BUTTON_PRESS) {
    controls->last_press_ = Press{event->button, static_cast<gint>(std::lround(event->x_root)),
                                  static_cast<gint>(std::lround(event->y_root)), event->time,
                                  gdk_event_get_device(reinterpret_cast<GdkEvent*>(event))};
  }
  return FALSE;  // the web view still handles the press
}

void WindowControls::minimize() { gtk_window_iconify(window_); }

void WindowControls::close() { gtk_window_close(window_); }

void WindowControls::maximize() { gtk_window_maximize(window_); }

void WindowControls::unmaximize() { gtk_window_unmaximize(window_); }

bool WindowControls::is_maximized() const { return gtk_window_is_maximized(window_); }

void WindowControls::start_dragging() {
  if (!last_press_) return;
  // The page's message arrives after the press; a move begun after the release would leave
  // the window manager moving the window with no button held.
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  if (surface && last_press_->device) {
    GdkModifierType state{};
    gdk_window_get_device_position(surface, last_press_->device, nullptr, nullptr, &state);
    if (!(state & GDK_BUTTON1_MASK)) return;
  }
  gtk_window_begin_move_drag(window_, static_cast<gint>(last_press_->button), last_press_->root_x,
                             last_press_->root_y, last_press_->time);
}

}  // namespace cashlark
