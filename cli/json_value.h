// A strict JSON reader for the library's own JSON: the field picker reads
// the typed fields from it, and the fuzz targets check that every document
// the library writes is valid.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace probex_cli {

struct JsonValue {
  enum class Type { kNull, kBool, kNumber, kString, kArray, kObject };
  Type type = Type::kNull;
  // kString: the decoded UTF-8 text; kNumber: the number as written;
  // kBool: "true" or "false".
  std::string text;
  std::vector<JsonValue> items;
  // An object's members in document order: keys[i] names values[i]. (Two
  // lists: a pair holding the type being defined is not allowed.)
  std::vector<std::string> keys;
  std::vector<JsonValue> values;

  // nullptr when this is not an object or has no such key.
  const JsonValue* Find(std::string_view key) const;
};

// false for anything that is not exactly one valid JSON value (RFC 8259,
// UTF-8 checked, surrounding white space allowed, nesting up to 64 levels).
bool ParseJson(std::string_view text, JsonValue& out);

// text with every byte that is not part of well-formed UTF-8 as U+FFFD.
std::string ValidUtf8(std::string_view text);

}  // namespace probex_cli
