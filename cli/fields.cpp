/*
 * Turns a comma-separated list of field names into pointers into one fixed table, then renders a
 * header row and data rows from a file's parsed JSON object. ParseFieldList only hands out
 * pointers into the vector that AllFields builds once, so the pointers stay valid for the whole
 * run. FileRows decides between one row per stream and one row per file, takes file-level fields
 * from the file object and stream fields from each entry of its "streams" array, and passes every
 * value through Cell, which escapes it for tab-separated or CSV output.
 */
#include "fields.h"

#include <algorithm>

namespace probex_cli {

// Built once on first call and never changed, so the returned reference and any FieldSpec pointer
// into it stay valid. The names must be unique because lookup takes the first match; this is why
// the file-level ones are fileDuration and fileBitRate, while their keys stay "duration" and
// "bitRate" and are looked up in the file object instead of a stream object. The empty key of
// "index" is what FileRows reads as "print the stream number".
const std::vector<FieldSpec>& AllFields() {
  static const std::vector<FieldSpec> fields = {
      {"path", true, "path", "the path as given"},
      {"format", true, "format", "container id (mp4, matroska, mpegts, avi, wav, mp3...)"},
      {"formatName", true, "formatName", "container label of the report"},
      {"formatId", true, "formatId", "the library's format number"},
      {"fileSize", true, "fileSize", "bytes"},
      {"fileDuration", true, "duration", "seconds, whole file"},
      {"fileBitRate", true, "bitRate", "bit/s, whole file"},
      {"error", true, "errorText", "why the analysis failed"},
      {"index", false, "", "stream number, from 0 in file order"},
      {"kind", false, "kind", "video, audio, subtitle, image or data"},
      {"codec", false, "codec", "short codec id (h264, hevc, aac, ac3, flac...)"},
      {"codecName", false, "codecName", "codec as the report names it"},
      {"profile", false, "profile", "codec profile"},
      {"level", false, "level", "codec level"},
      {"tier", false, "tier", "HEVC tier"},
      {"width", false, "width", "pixels"},
      {"height", false, "height", "pixels"},
      {"pixelAspect", false, "pixelAspect", "sample aspect ratio, w:h"},
      {"displayAspect", false, "displayAspect", "display aspect ratio, w:h"},
      {"frameRate", false, "frameRate", "frames per second"},
      {"frameRateExact", false, "frameRateExact", "frame rate as a fraction"},
      {"constantFrameRate", false, "constantFrameRate", "true or false"},
      {"scanType", false, "scanType", "progressive or interlaced"},
      {"fieldOrder", false, "fieldOrder", "tff or bff"},
      {"bitDepth", false, "bitDepth", "bits per component (video) or per sample (audio)"},
      {"chroma", false, "chroma", "chroma subsampling, 4:2:0..."},
      {"colorPrimaries", false, "colorPrimaries", "bt709, bt2020..."},
      {"transferCharacteristics", false, "transferCharacteristics", "bt709, smpte2084, arib-std-b67..."},
      {"matrixCoefficients", false, "matrixCoefficients", "bt709, bt2020nc..."},
      {"hdr", false, "hdr", "HDR kind"},
      {"masteringMinLuminance", false, "masteringMinLuminance", "cd/m2"},
      {"masteringMaxLuminance", false, "masteringMaxLuminance", "cd/m2"},
      {"maxCll", false, "maxCll", "cd/m2"},
      {"maxFall", false, "maxFall", "cd/m2"},
      {"sampleRate", false, "sampleRate", "Hz"},
      {"channels", false, "channels", "audio channels"},
      {"channelLayout", false, "channelLayout", "stereo, 5.1..."},
      {"bitsPerSample", false, "bitsPerSample", "bits per coded sample"},
      {"bitRate", false, "bitRate", "bit/s"},
      {"constantBitRate", false, "constantBitRate", "true or false"},
      {"duration", false, "duration", "seconds"},
      {"language", false, "language", "ISO 639-2 or BCP 47, as the file gives it"},
      {"title", false, "title", "stream title"},
      {"default", false, "default", "default stream flag"},
      {"forced", false, "forced", "forced stream flag"},
      {"attachedPicture", false, "attachedPicture", "cover art"},
  };
  return fields;
}

// Splits on every comma and trims nothing: "width, height" fails on " height". An empty list or a
// trailing comma yields an empty name, which also fails. Repeated names are kept and give repeated
// columns. On failure out still holds the fields parsed before the bad name.
bool ParseFieldList(const std::string& list, std::vector<const FieldSpec*>& out, std::string& error) {
  out.clear();
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    // With no comma left, npos takes the rest of the string.
    std::string name = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    auto it = std::find_if(AllFields().begin(), AllFields().end(),
                           [&](const FieldSpec& f) { return name == f.name; });
    if (it == AllFields().end()) {
      error = name;
      return false;
    }
    out.push_back(&*it);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Each name is padded to a 26-column slot after a two-space indent, so help text starts at column
// 28. Example: "codec" (5 characters) gets 21 spaces. Names longer than 24 characters still get at
// least two spaces.
std::string FieldHelp() {
  std::string out = "File fields (one value per file):\n";
  for (const FieldSpec& f : AllFields())
    if (f.fileLevel) out += "  " + std::string(f.name) + std::string(26 - std::min<size_t>(24, std::string(f.name).size()), ' ') + f.help + "\n";
  out += "Stream fields (one row per stream):\n";
  for (const FieldSpec& f : AllFields())
    if (!f.fileLevel) out += "  " + std::string(f.name) + std::string(26 - std::min<size_t>(24, std::string(f.name).size()), ' ') + f.help + "\n";
  return out;
}

namespace {

// Tab output is never quoted, so characters that would break the row become spaces. CSV quotes a
// value only when it holds a comma, quote, CR or LF, and doubles any inner quote: a"b,c becomes
// "a""b,c".
std::string Cell(const std::string& value, Separator separator) {
  if (separator == Separator::kTab) {
    std::string out = value;
    // A tab or line break inside a value would shift the columns.
    for (char& c : out)
      if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return out;
  }
  if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// A missing key, null, an array or an object gives an empty cell. Strings come out unescaped,
// numbers as written in the JSON, and booleans as true or false.
std::string ValueText(const JsonValue* value) {
  if (!value || value->type == JsonValue::Type::kNull) return std::string();
  if (value->type == JsonValue::Type::kArray || value->type == JsonValue::Type::kObject) return std::string();
  return value->text;
}

std::string Row(const std::vector<std::string>& cells, Separator separator) {
  std::string out;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i) out += separator == Separator::kTab ? '\t' : ',';
    out += Cell(cells[i], separator);
  }
  // CSV rows end in CRLF and tab rows in LF.
  return out + (separator == Separator::kCsv ? "\r\n" : "\n");
}

}  // namespace

std::string HeaderRow(const std::vector<const FieldSpec*>& fields, Separator separator) {
  std::vector<std::string> names;
  for (const FieldSpec* f : fields) names.push_back(f->name);
  return Row(names, separator);
}

// Stream rows appear only if at least one chosen field is stream-level. With no "streams" key, or
// with a non-array value (its items list is empty), count is 0. The max with 1 still gives that
// file a row, with its stream cells left empty. Example: format,codec on a file with three streams
// gives three rows, each repeating format.
std::string FileRows(const JsonValue& file, const std::vector<const FieldSpec*>& fields, Separator separator) {
  bool perStream = std::any_of(fields.begin(), fields.end(), [](const FieldSpec* f) { return !f->fileLevel; });
  const JsonValue* streams = file.Find("streams");
  size_t count = perStream && streams ? streams->items.size() : 0;
  std::string out;
  for (size_t i = 0; i < std::max<size_t>(count, 1); ++i) {
    const JsonValue* stream = i < count ? &streams->items[i] : nullptr;
    std::vector<std::string> cells;
    for (const FieldSpec* f : fields) {
      if (f->fileLevel)
        cells.push_back(ValueText(file.Find(f->key)));
      else if (!stream)
        cells.emplace_back();
      else if (*f->key == '\0')
        cells.push_back(std::to_string(i));
      else
        cells.push_back(ValueText(stream->Find(f->key)));
    }
    out += Row(cells, separator);
  }
  return out;
}

}  // namespace probex_cli
