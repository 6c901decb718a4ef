/*
 * Converts CP932 bytes to UTF-8, passing pure-ASCII input through unchanged because ASCII is
 * already UTF-8. On Windows the text goes through UTF-16 with the system conversion APIs.
 * Elsewhere a per-thread iconv descriptor converts it into a 4 KiB buffer, one chunk at a time.
 */
#include "cp932.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace probex {

namespace {

bool Ascii(std::string_view text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

}  // namespace

#if defined(_WIN32)
std::string Cp932ToUtf8(std::string_view text) {
  // Input this long is returned as given, which keeps its size well within the int that the
  // conversion APIs take.
  if (Ascii(text) || text.size() > 0x7FFFFFF) return std::string(text);
  int n = static_cast<int>(text.size());
  // The first call, with no buffer, measures the output; the second fills it. A failed measurement
  // yields an empty string.
  int wide = MultiByteToWideChar(932, 0, text.data(), n, nullptr, 0);
  if (wide <= 0) return std::string();
  std::wstring w(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(932, 0, text.data(), n, w.data(), wide);
  int bytes = WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), wide, out.data(), bytes, nullptr, nullptr);
  return out;
}
#else
std::string Cp932ToUtf8(std::string_view text) {
  // Nearly every line is ASCII: skip the converter for those.
  if (Ascii(text)) return std::string(text);
  // glibc's SHIFT_JIS refuses the CP932 extensions (～, ①…): use CP932.
  // Opening a converter loads its module: one per thread, kept.
  struct Converter {
    iconv_t cd = iconv_open("UTF-8", "CP932");
    ~Converter() {
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
  };
  thread_local Converter converter;
  iconv_t cd = converter.cd;
  // When no CP932 converter could be opened, the bytes are returned unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  // Resets any shift state left in this thread's descriptor by an earlier call.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  char buffer[4096];
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  while (inLeft > 0) {
    char* o = buffer;
    size_t oLeft = sizeof buffer;
    size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
    out.append(buffer, static_cast<size_t>(o - buffer));
    if (r == static_cast<size_t>(-1)) {
      // E2BIG only means the buffer filled up. Its bytes are already appended, so the loop goes on
      // with an empty buffer.
      if (errno == E2BIG) continue;
      // Any other error (a bad or truncated sequence) emits one U+FFFD, skips one input byte and
      // resets the converter before going on.
      out += "\xEF\xBF\xBD";
      ++in;
      --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}
#endif

}  // namespace probex
