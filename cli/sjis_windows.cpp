// CP932 to UTF-8 through the system's code page 932, one character at a time
// so that a bad byte becomes one U+FFFD, as with iconv on Linux.
#include <windows.h>

#include "sjis.h"

namespace probex_cli {

namespace {

bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

std::string Cp932ToUtf8(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t n = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    wchar_t wide[2];
    int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text.data() + i, static_cast<int>(n), wide, 2);
    if (units <= 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    char utf8[8];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
    out.append(utf8, bytes > 0 ? static_cast<size_t>(bytes) : 0);
    i += n;
  }
  return out;
}

}  // namespace probex_cli
