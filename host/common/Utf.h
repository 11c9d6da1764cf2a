// UTF-16 <-> UTF-8 conversion used inside the host layer.
#pragma once

#include <string>

namespace host {

// Converts n units (or up to the terminator when n is npos); unpaired surrogates become U+FFFD.
std::string ToUtf8(const char16_t* s, size_t n = std::string::npos);
// Converts n bytes (or up to the terminator when n is npos); invalid sequences become U+FFFD.
std::u16string ToUtf16(const char* s, size_t n = std::string::npos);

}  // namespace host
