// The window operations the page may ask for: minimise, close, maximise, unmaximise, the
// maximised state and the system's interactive move.
#pragma once

#include <gtk/gtk.h>

#include <optional>

namespace cashlark {

class WindowControls {
 public:
  // Watches the button presses that reach `view`, so that a move can start from the real press.
  WindowControls(GtkWindow* window, GtkWidget* view);

  void minimize();
  void close();
  void maximize();
  void unmaximize();
  bool is_maximized() const;
  // Starts the system move from the last left-button press, if that button is still held.
  void start_dragging();

 private:
  struct Press {
    guint button;
    gint root_x;
    gint root_y;
    guint32 time;
    GdkDevice* device;
  };
  static gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer self);

  GtkWindow* window_;
  std::optional<Press> last_press_;
};

}  // namespace cashlark
