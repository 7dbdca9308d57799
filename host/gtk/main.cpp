// Cashlark: a personal budget planner. Opens one frameless window with the embedded page.
// The only argument honoured is --automation (control by WebKitWebDriver); others are ignored.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>

#include "app_info.hpp"
#include "embedded_file.hpp"
#include "main_window.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  using namespace cashlark;
  bool automation = automation_requested(argc, argv);

  if (!find_page_file(page_files(), "/index.html")) return fail_start("the page is missing from this build");
  g_set_prgname(kAppId);
  g_set_application_name(kProductName);
  // GTK is given no arguments: the command line is not the toolkit's to interpret.
  if (!gtk_init_check(nullptr, nullptr)) return fail_start("cannot open the display (is DISPLAY set?)");

  {
    MainWindow window(automation);
    window.show_page();
    gtk_main();
  }
  return 0;
}
