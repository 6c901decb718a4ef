/*
 * Appends JSON text to one string as each value is written. Every container, key and scalar first
 * calls BeforeValue, which uses the shared flags first_ and afterKey_ to put ", " between siblings
 * but never after a key. Strings are escaped, and invalid UTF-8 is replaced byte by byte, so the
 * output is always valid UTF-8. The writer tracks no nesting: callers must pair each Begin with
 * its End and give every key exactly one value.
 */
#include "json_writer.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace probex {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], 0 when it is not one
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Utf8SequenceLength(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  size_t n;
  unsigned char lo = 0x80, hi = 0xBF;
  // lo and hi narrow the range of the second byte. E0 needs A0–BF (no overlong forms), ED needs
  // 80–9F (no surrogates), F0 needs 90–BF, and F4 needs 80–8F (nothing past U+10FFFF). C0, C1, F5
  // and above, and stray continuation bytes all return 0.
  if (c >= 0xC2 && c <= 0xDF) n = 2;
  else if (c == 0xE0) n = 3, lo = 0xA0;
  else if (c == 0xED) n = 3, hi = 0x9F;
  else if (c >= 0xE1 && c <= 0xEF) n = 3;
  else if (c == 0xF0) n = 4, lo = 0x90;
  else if (c >= 0xF1 && c <= 0xF3) n = 4;
  else if (c == 0xF4) n = 4, hi = 0x8F;
  else return 0;
  // A sequence cut off by the end of the string is not well formed.
  if (i + n > s.size()) return 0;
  if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
  for (size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

}  // namespace

void JsonWriter::BeforeValue() {
  // A value right after a key completes its pair and takes no comma.
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (!first_) out_ += ", ";
  first_ = false;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  first_ = true;
}

void JsonWriter::EndObject() {
  out_ += '}';
  // Clearing first_ makes the next sibling take a comma, as in [{}, {}].
  first_ = false;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  first_ = true;
}

void JsonWriter::EndArray() {
  out_ += ']';
  first_ = false;
}

void JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key);
  out_ += ": ";
  afterKey_ = true;
}

void JsonWriter::String(std::string_view s) {
  BeforeValue();
  Quoted(s);
}

void JsonWriter::Quoted(std::string_view s) {
  out_ += '"';
  for (size_t i = 0; i < s.size();) {
    // Plain printable ASCII goes in whole runs.
    size_t run = i;
    while (run < s.size() && s[run] >= 0x20 && s[run] < 0x7F && s[run] != '"' && s[run] != '\\') ++run;
    if (run > i) {
      out_.append(s.data() + i, run - i);
      i = run;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      size_t n = Utf8SequenceLength(s, i);
      // Each invalid byte becomes one U+FFFD, and scanning resumes at the next byte.
      if (n == 0) {
        out_ += "\xEF\xBF\xBD";
        ++i;
      } else {
        out_.append(s.data() + i, n);
        i += n;
      }
      continue;
    }
    switch (c) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out_ += esc;
        } else {
          out_ += static_cast<char>(c);
        }
    }
    ++i;
  }
  out_ += '"';
}

void JsonWriter::Number(double value) {
  BeforeValue();
  out_ += std::isfinite(value) ? ShortestDecimal(value) : "null";
}

void JsonWriter::Integer(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
}

void JsonWriter::Null() {
  BeforeValue();
  out_ += "null";
}

std::string ShortestDecimal(double value) {
  // Plain digits for the sizes and rates of media ("200000", not "2e+05").
  char buffer[400];
  double magnitude = std::fabs(value);
  // Zero and magnitudes from 1e-6 up to 1e15 get shortest fixed notation: 200000 gives "200000"
  // and 0.5 gives "0.5". Values outside that range use the shortest general form, such as "1e+20".
  bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e15);
  auto [end, ec] = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                         : std::to_chars(buffer, buffer + sizeof buffer, value);
  // If the conversion fails, the result is "null", as it is for non-finite values.
  if (ec != std::errc()) return "null";
  return std::string(buffer, end);
}

}  // namespace probex
