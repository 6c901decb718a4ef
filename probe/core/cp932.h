// The record's Shift_JIS (CP932) text as UTF-8, for the JSON export.
#pragma once

#include <string>
#include <string_view>

namespace probex {

// Bytes that are not CP932 become U+FFFD; the conversion never fails.
std::string Cp932ToUtf8(std::string_view text);

}  // namespace probex
