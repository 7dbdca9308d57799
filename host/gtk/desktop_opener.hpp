// Hands a permitted web, mail or telephone address to the desktop's default handler.
#pragma once

#include <string>

#include "page_reply.hpp"

namespace cashlark {

// Answers once the address is handed over; refuses any address outside the permitted pattern.
void open_external_address(const std::string& address, PageReply reply);

// The same without an answer, for links the user followed inside the page.
void open_external_address(const std::string& address);

}  // namespace cashlark
