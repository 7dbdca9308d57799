#include "os_error.hpp"

#include <cerrno>
#include <cstring>

namespace cashlark {

std::string os_error_message(int error_number) {
  return std::string(std::strerror(error_number)) + " (os error " + std::to_string(error_number) + ")";
}

Failure last_os_error() { return Failure{os_error_message(errno)}; }

}  // namespace cashlark
