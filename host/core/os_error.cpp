#include "os_error.hpp"

#include <cerrno>
#include <cstring>

namespace cashlark {

// The C library's own English description: strerror would follow the desktop's language once GTK
// has set the locale, and the page shows these texts as they are.
std::string os_error_message(int error_number) {
  const char* description = ::strerrordesc_np(error_number);
  std::string text = description ? description : "Unknown error " + std::to_string(error_number);
  return text + " (os error " + std::to_string(error_number) + ")";
}

Failure os_failure(int error_number) { return Failure{os_error_message(error_number), error_number}; }

Failure last_os_error() { return os_failure(errno); }

}  // namespace cashlark
