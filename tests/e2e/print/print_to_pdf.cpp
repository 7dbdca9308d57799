// Test tool: prints an HTML file to a PDF file with WebKitGTK's own print operation, the way the
// program's print dialog does when the user picks "Print to File", but with no dialog.
//
//   print-to-pdf <page.html> <out.pdf>
//
// The page is loaded from the file system (its stylesheets and fonts beside it or under its
// <base>); printing starts once its fonts are ready. Exits 0 when the PDF was written, 1 with a
// message on standard error otherwise. Run it on a display (Xvfb under the tests).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace {

struct Job {
  std::string out_uri;
  int status = 1;
  bool started = false;
};

void fail(Job* job, const char* what) {
  std::fprintf(stderr, "print-to-pdf: %s\n", what);
  job->status = 1;
  gtk_main_quit();
}

void on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  fail(static_cast<Job*>(data), error ? error->message : "printing failed");
}

void on_print_finished(WebKitPrintOperation* op, gpointer data) {
  auto* job = static_cast<Job*>(data);
  if (job->status != 1 || !job->started) return;
  job->status = 0;
  g_object_unref(op);
  gtk_main_quit();
}

void print_page(WebKitWebView* view, Job* job) {
  WebKitPrintOperation* op = webkit_print_operation_new(view);
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, job->out_uri.c_str());
  webkit_print_operation_set_print_settings(op, settings);
  g_object_unref(settings);

  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_paper_size_free(a4);
  webkit_print_operation_set_page_setup(op, setup);
  g_object_unref(setup);

  g_signal_connect(op, "failed", G_CALLBACK(on_print_failed), job);
  g_signal_connect(op, "finished", G_CALLBACK(on_print_finished), job);
  job->started = true;
  webkit_print_operation_print(op);
}

void on_fonts_ready(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<Job*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (!value) {
    fail(job, error ? error->message : "the page's fonts did not load");
    if (error) g_error_free(error);
    return;
  }
  g_object_unref(value);
  print_page(WEBKIT_WEB_VIEW(source), job);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, "await document.fonts.ready; return true;", -1, nullptr,
                                                 nullptr, nullptr, nullptr, on_fonts_ready, data);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  std::string what = std::string("cannot load ") + uri + ": " + (error ? error->message : "");
  fail(static_cast<Job*>(data), what.c_str());
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: print-to-pdf <page.html> <out.pdf>\n");
    return 2;
  }
  gtk_init(&argc, &argv);
  // Only the file printer: without a print server the CUPS backend would only add waiting.
  g_object_set(gtk_settings_get_default(), "gtk-print-backends", "file", nullptr);

  Job job;
  GError* error = nullptr;
  gchar* out_uri = g_filename_to_uri(argv[2], nullptr, &error);
  gchar* page_uri = out_uri ? g_filename_to_uri(argv[1], nullptr, &error) : nullptr;
  if (!page_uri) {
    std::fprintf(stderr, "print-to-pdf: %s (paths must be absolute)\n", error ? error->message : "bad path");
    return 2;
  }
  job.out_uri = out_uri;
  g_free(out_uri);

  WebKitSettings* settings = webkit_settings_new_with_settings(
      "allow-file-access-from-file-urls", TRUE, "allow-universal-access-from-file-urls", TRUE, nullptr);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  GtkWidget* window = gtk_offscreen_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 900);
  gtk_container_add(GTK_CONTAINER(window), view);
  gtk_widget_show_all(window);

  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &job);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &job);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page_uri);
  g_free(page_uri);

  gtk_main();
  gtk_widget_destroy(window);
  return job.status;
}
