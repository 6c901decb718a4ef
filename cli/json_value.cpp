/*
 * A strict recursive-descent JSON parser that builds a JsonValue tree, plus a UTF-8 repair helper
 * that reuses the parser's sequence check. Parser keeps a view of the text and a cursor. Value
 * dispatches on the next character to the routines for objects, arrays, strings, literals and
 * numbers, and each routine advances the cursor past what it accepted. Objects keep keys and
 * values in parallel vectors in file order, so duplicate keys are kept and Find returns the first.
 * The text behind the view must outlive the Parser.
 */
#include "json_value.h"

#include <cstdint>

namespace probex_cli {

std::string ValidUtf8(std::string_view text);

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : s_(text) {}

  // The whole text must be exactly one value with only whitespace around it; anything left over
  // fails.
  bool Document(JsonValue& out) {
    Space();
    if (!Value(out, 0)) return false;
    Space();
    return i_ == s_.size();
  }

 private:
  // Value rejects any depth above this, which bounds recursion on deeply nested input.
  static constexpr int kMaxDepth = 64;

  bool More() const { return i_ < s_.size(); }
  // Unchecked read: every caller tests More first.
  char Peek() const { return s_[i_]; }
  void Space() {
    while (More() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r')) ++i_;
  }
  bool Literal(std::string_view word) {
    // substr clamps at the end of the text, so a truncated word compares unequal and fails.
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }

  // Any other first character is tried as a number, and Number rejects it. On failure out may be
  // partly filled, but the whole parse fails.
  bool Value(JsonValue& out, int depth) {
    if (!More() || depth > kMaxDepth) return false;
    switch (Peek()) {
      case '{': return Object(out, depth);
      case '[': return Array(out, depth);
      case '"': out.type = JsonValue::Type::kString; return String(out.text);
      case 't': out.type = JsonValue::Type::kBool; out.text = "true"; return Literal("true");
      case 'f': out.type = JsonValue::Type::kBool; out.text = "false"; return Literal("false");
      case 'n': out.type = JsonValue::Type::kNull; return Literal("null");
      default: out.type = JsonValue::Type::kNumber; return Number(out.text);
    }
  }

  bool Object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kObject;
    ++i_;
    Space();
    // Only an object that is empty right away closes here; after a comma a key string is required,
    // so trailing commas fail.
    if (More() && Peek() == '}') return ++i_, true;
    for (;;) {
      Space();
      std::string key;
      if (!More() || Peek() != '"' || !String(key)) return false;
      Space();
      if (!More() || Peek() != ':') return false;
      ++i_;
      Space();
      JsonValue value;
      if (!Value(value, depth + 1)) return false;
      // Key and value are stored only after the value parses, which keeps the two vectors the same
      // length.
      out.keys.push_back(std::move(key));
      out.values.push_back(std::move(value));
      Space();
      if (!More()) return false;
      if (Peek() == '}') return ++i_, true;
      if (Peek() != ',') return false;
      ++i_;
    }
  }

  bool Array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::kArray;
    ++i_;
    Space();
    if (More() && Peek() == ']') return ++i_, true;
    for (;;) {
      Space();
      JsonValue value;
      if (!Value(value, depth + 1)) return false;
      out.items.push_back(std::move(value));
      Space();
      if (!More()) return false;
      if (Peek() == ']') return ++i_, true;
      if (Peek() != ',') return false;
      ++i_;
    }
  }

  bool Digits() {
    size_t start = i_;
    while (More() && Peek() >= '0' && Peek() <= '9') ++i_;
    return i_ > start;
  }

  // The text is kept exactly as written and never converted, e.g. "-1.5e+3". A leading 0 takes no
  // more digits, so in "01" only the 0 is read and the stray 1 then fails in the caller.
  bool Number(std::string& out) {
    size_t start = i_;
    if (More() && Peek() == '-') ++i_;
    if (More() && Peek() == '0') {
      ++i_;
    } else if (!Digits()) {
      return false;
    }
    if (More() && Peek() == '.') {
      ++i_;
      if (!Digits()) return false;
    }
    if (More() && (Peek() == 'e' || Peek() == 'E')) {
      ++i_;
      if (More() && (Peek() == '+' || Peek() == '-')) ++i_;
      if (!Digits()) return false;
    }
    out.assign(s_.substr(start, i_ - start));
    return true;
  }

  bool Hex4(uint32_t& v) {
    if (i_ + 4 > s_.size()) return false;
    v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = s_[i_++];
      v <<= 4;
      if (c >= '0' && c <= '9') v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') v |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }

  // Input is at most 0x10FFFF, since the largest surrogate pair reaches exactly that, and lone
  // surrogates are rejected before this is called.
  static void PutUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // One well-formed UTF-8 sequence copied from the text.
  bool Utf8(std::string& out) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s_[k]); };
    // The lead-byte cases reject overlong forms (C0, C1, and E0 or F0 with low second bytes),
    // encoded surrogates (ED with a second byte above 9F) and values past U+10FFFF (F4 above 8F,
    // or F5 and higher).
    unsigned char c = byte(i_);
    size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return false;
    // The length is checked before any continuation byte is read; short-circuiting keeps byte()
    // inside the text.
    if (i_ + n > s_.size() || byte(i_ + 1) < lo || byte(i_ + 1) > hi) return false;
    for (size_t k = 2; k < n; ++k)
      if (byte(i_ + k) < 0x80 || byte(i_ + k) > 0xBF) return false;
    out.append(s_.substr(i_, n));
    i_ += n;
    return true;
  }

  // Entered on the opening quote. Raw control characters below 0x20 are rejected, and bytes from
  // 0x80 up must form well-formed UTF-8.
  bool String(std::string& out) {
    ++i_;
    out.clear();
    while (More()) {
      // Plain ASCII in whole runs.
      size_t run = i_;
      while (run < s_.size() && static_cast<unsigned char>(s_[run]) >= 0x20 && static_cast<unsigned char>(s_[run]) < 0x80 &&
             s_[run] != '"' && s_[run] != '\\')
        ++run;
      if (run > i_) {
        out.append(s_.substr(i_, run - i_));
        i_ = run;
        continue;
      }
      unsigned char c = static_cast<unsigned char>(Peek());
      if (c == '"') return ++i_, true;
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8(out)) return false;
        continue;
      }
      ++i_;
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      if (!More()) return false;
      char e = s_[i_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!Hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            uint32_t low;
            if (!Literal("\\u") || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          PutUtf8(out, cp);
          break;
        }
        default: return false;
      }
    }
    // The text ended before the closing quote.
    return false;
  }

  std::string_view s_;
  size_t i_ = 0;

  // Lets ValidUtf8 drive the cursor and call Utf8 directly.
  friend std::string probex_cli::ValidUtf8(std::string_view text);
};

}  // namespace

// Linear search that returns the first match.
const JsonValue* JsonValue::Find(std::string_view key) const {
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
    if (keys[i] == key) return &values[i];
  return nullptr;
}

// ASCII bytes are copied as they are, control characters included. Each byte that does not start a
// well-formed sequence becomes U+FFFD, and the scan moves on by one byte. Example: E2 82 followed
// by A gives two replacements and then A.
std::string ValidUtf8(std::string_view text) {
  Parser p(text);
  std::string out;
  while (p.More()) {
    if (static_cast<unsigned char>(p.Peek()) < 0x80) {
      out += p.Peek();
      ++p.i_;
    } else if (!p.Utf8(out)) {
      out += "\xEF\xBF\xBD";
      ++p.i_;
    }
  }
  return out;
}

// out is reset first so a reused value keeps no old members. On failure it may hold a partial
// tree.
bool ParseJson(std::string_view text, JsonValue& out) {
  out = JsonValue();
  return Parser(text).Document(out);
}

}  // namespace probex_cli
