// The field picker: chosen fields of every stream (or of every file) as
// tab-separated or CSV rows, read from the library's JSON.
#pragma once

#include <string>
#include <vector>

#include "json_value.h"

namespace probex_cli {

struct FieldSpec {
  const char* name;
  bool fileLevel;   // one value per file
  const char* key;  // its key in the file's or the stream's JSON object
  const char* help;
};

// Every field, in the order `--fields help` lists them.
const std::vector<FieldSpec>& AllFields();

// The fields of a comma-separated list; false with the unknown name in
// error.
bool ParseFieldList(const std::string& list, std::vector<const FieldSpec*>& out, std::string& error);

std::string FieldHelp();

enum class Separator { kTab, kCsv };

std::string HeaderRow(const std::vector<const FieldSpec*>& fields, Separator separator);
// One row per stream when a stream field is chosen (a file without streams
// still gets one row), else one row for the file.
std::string FileRows(const JsonValue& file, const std::vector<const FieldSpec*>& fields, Separator separator);

}  // namespace probex_cli
