// A small JSON writer that always produces a valid document: strings are
// escaped and invalid UTF-8 becomes U+FFFD, numbers that JSON cannot hold
// (NaN, infinities) become null.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace probex {

class JsonWriter {
 public:
  JsonWriter() { out_.reserve(2048); }
  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // Inside an object: the key of the value that follows.
  void Key(std::string_view key);
  void String(std::string_view utf8);
  void Number(double value);
  void Integer(int64_t value);
  void Bool(bool value);
  void Null();

  const std::string& Text() const { return out_; }

 private:
  void BeforeValue();
  void Quoted(std::string_view s);

  std::string out_;
  bool first_ = true;  // no value yet at this level
  bool afterKey_ = false;
};

// The shortest decimal that reads back as value ("29.97", "48000").
std::string ShortestDecimal(double value);

}  // namespace probex
