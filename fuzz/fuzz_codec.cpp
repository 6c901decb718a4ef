// Input: one selector byte picking a codec unit, then that unit's input (a
// configuration record, a header or the head of a stream). Each unit's text
// and report lines are built from whatever it decoded, and the typed
// description it filled must make valid JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "analysis_json.h"
#include "codec_units.h"
#include "json_value.h"
#include "stream_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::vector<probex::fuzz::CodecUnit>& units = probex::fuzz::CodecUnits();
  const probex::fuzz::CodecUnit& unit = units[data[0] % units.size()];
  // A copy of exactly the input's length, so a read past it is caught.
  std::vector<uint8_t> input(data + 1, data + size);
  probex::FileDescription file;
  std::string text;
  {
    probex::StreamCollector collector(file);
    text = unit.run(input.data(), input.size());
  }
  file.streams.push_back(file.pending);
  static MediaInfo record;  // zero-filled: only the description is checked
  std::string json = probex::AnalysisJson(record, file, "");
  probex_cli::JsonValue value;
  if (!probex_cli::ParseJson(json, value)) {
    std::fprintf(stderr, "invalid JSON from unit %s: %s\n", unit.name, json.c_str());
    std::abort();
  }
  return text.size() > (1u << 20) ? -1 : 0;
}
