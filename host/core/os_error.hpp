// Text of an operating-system error as the page shows it: "Permission denied (os error 13)".
#pragma once

#include <string>

#include "result.hpp"

namespace cashlark {

std::string os_error_message(int error_number);

Failure os_failure(int error_number);

// The failure for the current value of errno.
Failure last_os_error();

}  // namespace cashlark
