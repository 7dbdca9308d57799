// Cashlark: a personal budget planner. Opens one frameless window with the embedded page.
// The only argument honoured is --automation (control by WebKitWebDriver); others are ignored.
#include <gtk/gtk.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app_info.hpp"
#include "embedded_file.hpp"
#include "file_io.hpp"
extern "C" {
#include "icon_resource.h"  // generated C, without C++ guards
}
#include "painting.hpp"
#include "paths.hpp"
#include "first_screen_view.hpp"
#include "main_window.hpp"
#include "startup_times.hpp"

namespace {

int fail_start(const char* why) {
  std::fprintf(stderr, "cashlark: fatal: %s\n", why);
  return 101;
}

bool automation_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) return true;
  }
  return false;
}

// The icon PNGs compiled into the executable join the icon theme, so the window finds its icon by
// name even when the program runs from its build folder.
void add_builtin_icons() {
  cashlark_icons_register_resource();
  gtk_icon_theme_add_resource_path(gtk_icon_theme_get_default(), "/app/cashlark/Cashlark/icons");
}

// Temporary files that a write cut short by a crash or a kill left in the synchronised folders,
// older than this start, so never one that a running instance is still writing.
void remove_leftovers(std::uint64_t started_ns) {
  using namespace cashlark;
  remove_stale_temporaries(trovanek_dir(), started_ns);
  remove_stale_temporaries(backup_dir(), started_ns);
  remove_stale_temporaries(first_screen_folder(), started_ns);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace cashlark;
  // The host's large buffers (a ledger's text and its copies for the page, the first screen's
  // picture) are mapped on their own and given back to the system when freed. By default the
  // allocator raises this threshold to the size of every large buffer freed, after which buffers
  // as large stay in the heap, held by the process after their use: 7 MiB more after a start that
  // showed the kept first screen.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  bool automation = automation_requested(argc, argv);
  // Start-up times are written under automation, and for the benchmark's start without a driver.
  if (automation || std::getenv("CASHLARK_STARTUP_TIMES")) note_process_start();
  remove_leftovers(now_ns());
  note_step("leftovers-removed");

  if (!find_page_file(page_files(), "/index.html")) return fail_start("the page is missing from this build");
  // Both halves of WM_CLASS (and the Wayland app id) are the application identifier, which the
  // desktop entry names as StartupWMClass, so docks group the window under the entry's icon.
  g_set_prgname(kAppId);
  g_set_application_name(kProductName);
  // Read while the toolkit starts, so the window's first frame can show it.
  auto first_screen = read_first_screen();
  choose_painting();  // before anything of the engine starts: it reads this once
  // GTK is given no arguments: the command line is not the toolkit's to interpret.
  if (!gtk_init_check(nullptr, nullptr)) return fail_start("cannot open the display (is DISPLAY set?)");
  note_step("gtk-initialised");
  gdk_set_program_class(kAppId);  // after init, which derives its own from the program name
  add_builtin_icons();
  note_step("gtk-ready");

  int status = 0;
  {
    MainWindow window(automation, std::move(first_screen));
    note_step("window-built");
    window.show_page();
    gtk_main();
    status = window.exit_status();
  }
  return status;
}
