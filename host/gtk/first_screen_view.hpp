// The kept first screen on the window: a start whose stamp matches the picture kept by the last
// one paints that picture over the web view from the window's first frame on, while the page
// reads the ledger and draws the same screen itself; once the page has shown its own first frame
// the picture goes, which changes no pixel where nothing changed. Input is never held: the
// picture is only painted, every event reaches the page, and the first press, key or scroll, a
// message box, a failed load, a new size or a dead web process takes the picture away at once.
// Once the page has settled after its first frame, a start on which nobody has touched the
// window yet, with no message, dialog or field in use on the screen, takes a new picture of what
// the web view shows and keeps it for the next start (first_screen.hpp).
#pragma once

#include <cairo.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace cashlark {

// What the start found kept: the stamp of this start, and the picture when its stamp was the
// same (decoded, with its file's bytes).
struct KeptFirstScreen {
  std::string cache_folder;
  std::string data_folder;
  std::string build;
  std::string stamp;
  std::string picture_bytes;
  cairo_surface_t* picture = nullptr;  // owned; null when nothing matching was kept
};

// The folder the picture is kept in: the program's folder in the user's cache (XDG_CACHE_HOME).
std::string first_screen_folder();

// Starts reading and decoding the kept screen on a thread of its own, while the toolkit starts.
std::future<KeptFirstScreen> read_first_screen();

class FirstScreenView {
 public:
  using InOrder = std::function<void(std::function<void()>)>;

  FirstScreenView(WebKitWebView* view, GtkWidget* window, std::future<KeptFirstScreen> kept);
  ~FirstScreenView();
  FirstScreenView(const FirstScreenView&) = delete;
  FirstScreenView& operator=(const FirstScreenView&) = delete;

  // How file work is run in the order of the page's storage commands.
  void set_in_order(InOrder in_order) { in_order_ = std::move(in_order); }

  // A storage command is about to be sent: one that saves forgets the kept screen first.
  void before_command(const std::string& name);

  // The page has shown its own first frame.
  void page_shown();

  // The page has settled after its first frame; `at_rest`: no message, dialog or field in use is
  // on the screen, which may then be the next start's first screen.
  void page_settled(bool at_rest);

 private:
  static gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer self);
  static gboolean on_input(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
  static void on_load_failed(gpointer self);
  void drop();
  void take_picture();

  WebKitWebView* view_;
  GtkWidget* window_;
  KeptFirstScreen kept_;
  InOrder in_order_;
  bool showing_ = false;
  bool noted_shown_ = false;
  bool touched_ = false;  // a press, key or scroll since the start
  bool shown_ = false;    // the page's first frame is on the screen
  int saves_ = 0;         // saves sent so far; a picture taken before one is never kept
  guint drop_timer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread encoder_;  // compresses the new picture; joined before the view goes
};

}  // namespace cashlark
