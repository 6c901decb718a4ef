/*
 * Builds the one JSON object that describes an analysed file, with every output value going
 * through a single JsonWriter. The MediaInfo record's fixed-width fields come first, converted
 * from CP932 or UTF-16 to UTF-8. After them come the schema number, the optional container id, the
 * file's overall bit rate and an array of per-stream objects. The small helpers write a key only
 * when its value is known: empty strings, unset optionals and non-finite numbers leave the key
 * out, so a reader must treat a missing key as unknown.
 */
#include "analysis_json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "cp932.h"
#include "json_writer.h"
#include "text.h"

namespace probex {

namespace {

// Converts one fixed-width record field to UTF-8, taking only the length that BoundedLength allows
// within its size bytes.
std::string RecordText(const char* text, size_t size) { return Cp932ToUtf8(std::string_view(text, BoundedLength(text, size))); }

void TextList(JsonWriter& w, const char* key, const char (*entries)[PROBEX_TEXT_BYTES], int32_t count, int32_t limit) {
  w.Key(key);
  w.BeginArray();
  // The count is clamped to the range 0 to limit, so a negative count writes an empty array. For
  // example, a count of 7 with a limit of 4 writes only the first 4 entries.
  for (int32_t i = 0; i < std::clamp(count, 0, limit); ++i) w.String(RecordText(entries[i], PROBEX_TEXT_BYTES));
  w.EndArray();
}

void Text(JsonWriter& w, const char* key, const std::string& value) {
  // An empty string is omitted, so an absent value and an empty one look the same in the output.
  if (value.empty()) return;
  w.Key(key);
  w.String(value);
}

void Number(JsonWriter& w, const char* key, const std::optional<double>& value) {
  // NaN and infinities are dropped along with unset values, rather than being written as null.
  if (!value || !std::isfinite(*value)) return;
  w.Key(key);
  w.Number(*value);
}

void Integer(JsonWriter& w, const char* key, const std::optional<int64_t>& value) {
  if (!value) return;
  w.Key(key);
  w.Integer(*value);
}

void Flag(JsonWriter& w, const char* key, const std::optional<bool>& value) {
  if (!value) return;
  w.Key(key);
  w.Bool(*value);
}

void Ratio(JsonWriter& w, const char* key, const std::optional<Fraction>& value, char separator) {
  if (!value) return;
  w.Key(key);
  // Written as a string such as "16:9" for aspects or "30000/1001" for an exact frame rate, so the
  // two parts stay exact integers.
  w.String(std::to_string(value->num) + separator + std::to_string(value->den));
}

void Stream(JsonWriter& w, const StreamDescription& s) {
  w.BeginObject();
  w.Key("kind");
  // Only kind is always present; every other key is conditional, and the keys keep this fixed
  // order.
  w.String(StreamKindName(s.kind));
  Text(w, "codec", s.codec);
  Text(w, "codecName", s.codecName);
  Text(w, "profile", s.profile);
  Text(w, "level", s.level);
  Text(w, "tier", s.tier);
  Integer(w, "width", s.width);
  Integer(w, "height", s.height);
  Ratio(w, "pixelAspect", s.pixelAspect, ':');
  Ratio(w, "displayAspect", s.displayAspect, ':');
  Number(w, "frameRate", s.frameRate);
  Ratio(w, "frameRateExact", s.frameRateExact, '/');
  Flag(w, "constantFrameRate", s.constantFrameRate);
  Text(w, "scanType", s.scanType);
  Text(w, "fieldOrder", s.fieldOrder);
  Integer(w, "bitDepth", s.bitDepth);
  Text(w, "chroma", s.chroma);
  Text(w, "colorPrimaries", s.colourPrimaries);
  Text(w, "transferCharacteristics", s.transfer);
  Text(w, "matrixCoefficients", s.matrix);
  Text(w, "hdr", s.hdr);
  Number(w, "masteringMinLuminance", s.masteringMinLuminance);
  Number(w, "masteringMaxLuminance", s.masteringMaxLuminance);
  Number(w, "maxCll", s.maxCll);
  Number(w, "maxFall", s.maxFall);
  Number(w, "sampleRate", s.sampleRate);
  Integer(w, "channels", s.channels);
  Text(w, "channelLayout", s.channelLayout);
  Integer(w, "bitsPerSample", s.bitsPerSample);
  Number(w, "bitRate", s.bitRate);
  Flag(w, "constantBitRate", s.constantBitRate);
  Number(w, "duration", s.duration);
  Text(w, "language", s.language);
  Text(w, "title", s.title);
  Flag(w, "default", s.isDefault);
  Flag(w, "forced", s.forced);
  Flag(w, "attachedPicture", s.attachedPicture);
  w.EndObject();
}

}  // namespace

std::string AnalysisJson(const MediaInfo& info, const FileDescription& file, const char* format) {
  JsonWriter w;
  w.BeginObject();
  w.Key("path");
  // The path is UTF-16, bounded to PROBEX_PATH_UNITS units.
  w.String(Utf16ToUtf8(info.path, PROBEX_PATH_UNITS));
  w.Key("formatId");
  w.Integer(info.formatId);
  w.Key("formatName");
  w.String(RecordText(info.formatName, sizeof info.formatName));
  w.Key("errorText");
  w.String(RecordText(info.errorText, sizeof info.errorText));
  TextList(w, "video", info.videoText, info.videoCount, PROBEX_MAX_VIDEO);
  TextList(w, "audio", info.audioText, info.audioCount, PROBEX_MAX_AUDIO);
  TextList(w, "extra", info.extraText, info.extraCount, PROBEX_MAX_EXTRA);
  w.Key("duration");
  // A duration of -1.0 and a non-finite duration are both written as null, so the key is present
  // even when the duration is unknown.
  if (info.duration == -1.0 || !std::isfinite(info.duration))
    w.Null();
  else
    w.Number(info.duration);
  w.Key("fileSize");
  // fileSize is unsigned but the writer takes int64_t. Clamping keeps huge values positive: 2^64-1
  // becomes 9223372036854775807 instead of wrapping to -1.
  w.Integer(static_cast<int64_t>(std::min<uint64_t>(info.fileSize, INT64_MAX)));
  w.Key("schema");
  w.Integer(PROBEX_JSON_VERSION);
  // A null or empty format leaves out the "format" key.
  if (format && *format) {
    w.Key("format");
    w.String(format);
  }
  Number(w, "bitRate", file.bitRate);
  w.Key("streams");
  w.BeginArray();
  // A failed analysis may have described streams before it gave up: they
  // are not the file's.
  if (info.errorText[0] == '\0')
    for (const StreamDescription& s : file.streams) Stream(w, s);
  w.EndArray();
  w.EndObject();
  return w.Text();
}

}  // namespace probex
