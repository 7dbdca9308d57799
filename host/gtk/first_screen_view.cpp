#include "first_screen_view.hpp"

#include <cstring>
#include <thread>

#include "app_info.hpp"
#include "content_hash.hpp"
#include "embedded_file.hpp"
#include "first_screen.hpp"
#include "main_loop.hpp"
#include "paths.hpp"
#include "startup_times.hpp"

namespace cashlark {

namespace {

// Long enough for the largest ledger on a slow machine; only a page that never draws its first
// frame (a failure before it) keeps the picture this long.
constexpr guint kLongestShowMs = 10000;
// From the page's word that its first frame is shown to the picture's end: the frame reaches the
// window from the web process on a way of its own, and must be there before the picture goes.
constexpr guint kDropAfterMs = 100;

// The build: the version and the page files compiled in, so another build never shows a picture
// of an older page.
std::string build_identity() {
  std::string all;
  for (const EmbeddedFile& file : page_files()) {
    all += file.path;
    all.append(reinterpret_cast<const char*>(file.compressed), file.compressed_size);
  }
  return std::string(kVersion) + ' ' + content_hash(all);
}

cairo_surface_t* decode_png(const std::string& bytes) {
  struct Reader {
    const std::string* bytes;
    std::size_t at = 0;
  } reader{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* data, unsigned int length) -> cairo_status_t {
        auto* r = static_cast<Reader*>(closure);
        if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, r->bytes->data() + r->at, length);
        r->at += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

std::string encode_png(cairo_surface_t* surface) {
  std::string out;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  return out;
}

}  // namespace

std::string first_screen_folder() { return join_path(g_get_user_cache_dir(), kAppId); }

std::future<KeptFirstScreen> read_first_screen() {
  // Both folders are read here, before the thread starts: GLib reads the environment once.
  std::string cache_folder = first_screen_folder();
  std::string data_folder = trovanek_dir();
  return std::async(std::launch::async, [cache_folder, data_folder] {
    KeptFirstScreen kept;
    kept.cache_folder = cache_folder;
    kept.data_folder = data_folder;
    kept.build = build_identity();
    kept.stamp = first_screen_stamp(kept.build, local_day(), data_folder);
    auto bytes = kept_first_screen(cache_folder, kept.stamp);
    if (bytes) {
      kept.picture = decode_png(bytes.value());
      if (kept.picture) kept.picture_bytes = std::move(bytes.value());
    }
    return kept;
  });
}

FirstScreenView::FirstScreenView(WebKitWebView* view, GtkWidget* window, std::future<KeptFirstScreen> kept)
    : view_(view), window_(window), kept_(kept.get()) {
  // The window, and the web view with it, may be gone before this: closing it ends the main loop.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  g_object_add_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  GtkWidget* widget = GTK_WIDGET(view_);
  g_signal_connect_after(widget, "draw", G_CALLBACK(on_draw), this);
  // Keys reach the window first; presses and scrolls the web view.
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_input), this);
  g_signal_connect(widget, "button-press-event", G_CALLBACK(on_input), this);
  g_signal_connect(widget, "scroll-event", G_CALLBACK(on_input), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog), this);
  g_signal_connect_swapped(view_, "load-failed", G_CALLBACK(on_load_failed), this);
  g_signal_connect_swapped(view_, "web-process-terminated", G_CALLBACK(on_load_failed), this);
  if (kept_.picture) {
    showing_ = true;
    drop_timer_ = g_timeout_add(kLongestShowMs, [](gpointer self) -> gboolean {
      static_cast<FirstScreenView*>(self)->drop_timer_ = 0;
      static_cast<FirstScreenView*>(self)->drop();
      return G_SOURCE_REMOVE;
    }, this);
  }
}

FirstScreenView::~FirstScreenView() {
  *alive_ = false;
  // A window closed while the picture is compressed waits for it (tens of milliseconds): the
  // thread must not outlive what the process tears down after the window.
  if (encoder_.joinable()) encoder_.join();
  if (drop_timer_) g_source_remove(drop_timer_);
  if (view_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  }
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_, this);
    g_object_remove_weak_pointer(G_OBJECT(window_), reinterpret_cast<gpointer*>(&window_));
  }
  if (kept_.picture) cairo_surface_destroy(kept_.picture);
}

gboolean FirstScreenView::on_draw(GtkWidget* widget, cairo_t* cr, gpointer data) {
  auto* self = static_cast<FirstScreenView*>(data);
  if (!self->showing_) return FALSE;
  const int scale = gtk_widget_get_scale_factor(widget);
  cairo_surface_t* picture = self->kept_.picture;
  // A picture of another size would stand beside or under the page's own drawing.
  if (cairo_image_surface_get_width(picture) != gtk_widget_get_allocated_width(widget) * scale ||
      cairo_image_surface_get_height(picture) != gtk_widget_get_allocated_height(widget) * scale) {
    self->drop();
    return FALSE;
  }
  cairo_surface_set_device_scale(picture, scale, scale);
  cairo_save(cr);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
  if (!self->noted_shown_) {
    self->noted_shown_ = true;
    note_step("first-screen-shown");
  }
  return FALSE;
}

gboolean FirstScreenView::on_input(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<FirstScreenView*>(data);
  self->touched_ = true;
  self->drop();
  return FALSE;  // the event goes on to the page
}

gboolean FirstScreenView::on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  static_cast<FirstScreenView*>(data)->drop();
  return FALSE;  // the dialog is shown as always
}

void FirstScreenView::on_load_failed(gpointer data) {
  auto* self = static_cast<FirstScreenView*>(data);
  self->touched_ = true;  // what follows is no first screen of the ledger
  self->drop();
}

void FirstScreenView::drop() {
  if (drop_timer_) {
    g_source_remove(drop_timer_);
    drop_timer_ = 0;
  }
  if (!showing_) return;
  showing_ = false;
  cairo_surface_destroy(kept_.picture);
  kept_.picture = nullptr;
  if (view_) gtk_widget_queue_draw(GTK_WIDGET(view_));
  note_step("first-screen-dropped");
}

void FirstScreenView::before_command(const std::string& name) {
  if (!changes_documents(name)) return;
  ++saves_;
  // The forgetting goes before the save in the same order, so no start after the save can find
  // the picture of the state before it.
  if (in_order_) in_order_([folder = kept_.cache_folder] { forget_first_screen(folder); });
}

void FirstScreenView::page_shown() {
  if (shown_) return;
  shown_ = true;
  note_step("page-first-frame");
  if (!showing_) return;
  // In place of the longest wait: the picture goes once the page's frame has reached the window.
  if (drop_timer_) g_source_remove(drop_timer_);
  drop_timer_ = g_timeout_add(kDropAfterMs, [](gpointer self) -> gboolean {
    static_cast<FirstScreenView*>(self)->drop_timer_ = 0;
    static_cast<FirstScreenView*>(self)->drop();
    return G_SOURCE_REMOVE;
  }, this);
}

void FirstScreenView::page_settled(bool at_rest) {
  if (shown_ && at_rest) take_picture();
}

void FirstScreenView::take_picture() {
  // Only the screen of a start nobody has worked in yet is the next start's first screen.
  if (!view_ || touched_ || saves_ > 0 || showing_ || !in_order_ || encoder_.joinable()) return;
  GtkWidget* widget = GTK_WIDGET(view_);
  const int scale = gtk_widget_get_scale_factor(widget);
  const int width = gtk_widget_get_allocated_width(widget);
  const int height = gtk_widget_get_allocated_height(widget);
  if (width <= 1 || height <= 1) return;
  // The web view draws what the window shows, through the same code: the picture is the same to
  // the pixel.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width * scale, height * scale);
  cairo_surface_set_device_scale(surface, scale, scale);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  // Compressing takes tens of milliseconds: on a thread of its own, then kept in the order of the
  // page's commands, unless the page saved meanwhile.
  std::weak_ptr<bool> alive = alive_;
  const int saves = saves_;
  encoder_ = std::thread([this, alive, saves, surface, stamp = kept_.stamp, old = kept_.picture_bytes,
               folder = kept_.cache_folder, build = kept_.build, data_folder = kept_.data_folder] {
    std::string png = encode_png(surface);
    cairo_surface_destroy(surface);
    if (png.empty() || png == old) return;
    post_to_main_loop(
        [this, alive, saves, stamp, png = std::move(png), folder, build, data_folder] {
          auto living = alive.lock();
          if (!living || !*living || saves_ != saves || !in_order_) return;
          in_order_([stamp, png, folder, build, data_folder] {
            // A document changed from outside since the start (or the day ended): the picture
            // may show the state before, and is not kept.
            if (first_screen_stamp(build, local_day(), data_folder) != stamp) return;
            keep_first_screen(folder, stamp, png);
          });
        },
        G_PRIORITY_DEFAULT_IDLE);
  });
}

}  // namespace cashlark
