/*
 * Checks the library's exports on one input for the fuzz targets. Each check fills a
 * zero-initialised record, runs an analysis or conversion into a buffer fenced by guard bytes, and
 * returns a fault description, or an empty string when every rule held. CheckFile analyses under a
 * chosen format, then under the detected one, then through the JSON export. CheckTemplates
 * exercises the INI lookup and placeholder replacement. ScratchFile gives fuzz input a path
 * through an in-memory file.
 */
#include "harness.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "dispatch.h"
#include "json_value.h"
#include "registry.h"
#include "probex.h"
#include "templates.h"

namespace probex::fuzz {

namespace {

constexpr size_t kGuard = 32;
constexpr unsigned char kGuardByte = 0xA5;

struct Buffer {
  // Zeroes size bytes between two 32-byte runs of 0xA5. A write past either end shows up in
  // GuardsIntact whenever it changes a guard byte.
  explicit Buffer(size_t size) : bytes(size + 2 * kGuard, kGuardByte) {
    std::memset(bytes.data() + kGuard, 0, size);
  }
  char* Data() { return reinterpret_cast<char*>(bytes.data() + kGuard); }
  bool GuardsIntact() const {
    size_t size = bytes.size() - 2 * kGuard;
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes[i] != kGuardByte || bytes[kGuard + size + i] != kGuardByte) return false;
    return true;
  }
  std::vector<unsigned char> bytes;
};

// True when a NUL lies within the first size bytes, so strlen on the field stays inside it.
bool Terminated(const char* field, size_t size) { return std::memchr(field, '\0', size) != nullptr; }

// Checks each count against its limit, that every text slot, used or not, holds a NUL, and that
// duration is finite and either non-negative or exactly -1.
std::string CheckRecord(const MediaInfo& info) {
  if (info.videoCount < 0 || info.videoCount > PROBEX_MAX_VIDEO) return "videoCount out of range";
  if (info.audioCount < 0 || info.audioCount > PROBEX_MAX_AUDIO) return "audioCount out of range";
  if (info.extraCount < 0 || info.extraCount > PROBEX_MAX_EXTRA) return "extraCount out of range";
  if (!Terminated(info.formatName, sizeof info.formatName)) return "formatName unterminated";
  if (!Terminated(info.errorText, sizeof info.errorText)) return "errorText unterminated";
  for (const auto& text : info.videoText)
    if (!Terminated(text, sizeof text)) return "videoText unterminated";
  for (const auto& text : info.audioText)
    if (!Terminated(text, sizeof text)) return "audioText unterminated";
  for (const auto& text : info.extraText)
    if (!Terminated(text, sizeof text)) return "extraText unterminated";
  if (!std::isfinite(info.duration)) return "duration not finite";
  if (info.duration < 0 && info.duration != -1.0) return "negative duration";
  return "";
}

template <typename Len, typename Convert>
std::string CheckReport(const MediaInfo& info, Len len, Convert convert, const char* name) {
  int32_t length = len(&info);
  if (length < 1) return std::string(name) + ": length below 1";
  Buffer buffer(static_cast<size_t>(length));
  convert(&info, buffer.Data());
  if (!buffer.GuardsIntact()) return std::string(name) + ": wrote outside its announced length";
  if (std::strlen(buffer.Data()) + 1 != static_cast<size_t>(length))
    return std::string(name) + ": written length differs from the announced one";
  return "";
}

std::string CheckAnalysed(const MediaInfo& info) {
  std::string fault = CheckRecord(info);
  // Stops at the first fault, checking the record first, then the full report, then the one-line
  // summary.
  if (fault.empty()) fault = CheckReport(info, ConvertFullLen, ConvertFull, "ConvertFull");
  if (fault.empty()) fault = CheckReport(info, ConvertOneLen, ConvertOne, "ConvertOne");
  return fault;
}

// The JSON export: a length query, then the text into a buffer of exactly
// that length; it must be one valid JSON object whose record part agrees
// with the record the same analysis fills.
std::string CheckJson(const std::string& path) {
  std::unique_ptr<MediaInfo> info = NewRecord(path);
  // A null buffer of size 0 asks for the length alone. The second call must announce the same
  // length, so the two analyses of the file must agree.
  int32_t length = GetFileInfoJson(info.get(), nullptr, 0);
  if (length < 2) return "GetFileInfoJson: length below 2";
  Buffer buffer(static_cast<size_t>(length));
  int32_t again = GetFileInfoJson(info.get(), buffer.Data(), length);
  if (!buffer.GuardsIntact()) return "GetFileInfoJson: wrote outside its announced length";
  if (again != length) return "GetFileInfoJson: the second analysis announced another length";
  if (std::strlen(buffer.Data()) + 1 != static_cast<size_t>(length))
    return "GetFileInfoJson: written length differs from the announced one";
  probex_cli::JsonValue json;
  if (!probex_cli::ParseJson(buffer.Data(), json) || json.type != probex_cli::JsonValue::Type::kObject)
    return "GetFileInfoJson: not a valid JSON object";
  const probex_cli::JsonValue* streams = json.Find("streams");
  if (!streams || streams->type != probex_cli::JsonValue::Type::kArray) return "GetFileInfoJson: no streams array";
  const probex_cli::JsonValue* formatId = json.Find("formatId");
  // Compared as text, so the JSON must write formatId exactly as std::to_string does.
  if (!formatId || formatId->text != std::to_string(info->formatId)) return "GetFileInfoJson: formatId differs";
  // The record filled by the JSON call must pass the record checks too.
  return CheckRecord(*info);
}

}  // namespace

std::unique_ptr<MediaInfo> NewRecord(const std::string& path) {
  auto info = std::make_unique<MediaInfo>();
  std::memset(info.get(), 0, sizeof *info);
  // Widens each byte unchanged into one path unit and stops one unit short of PROBEX_PATH_UNITS,
  // so the zero-filled last unit terminates it. Longer paths are cut.
  for (size_t i = 0; i < path.size() && i + 1 < PROBEX_PATH_UNITS; ++i)
    info->path[i] = static_cast<unsigned char>(path[i]);
  return info;
}

const std::vector<int32_t>& AnalyzerFormats() {
  // Built once on first use: the ids of the non-playlist records, in the registry's order.
  static const std::vector<int32_t> formats = [] {
    std::vector<int32_t> ids;
    for (const FormatRecord& record : Formats().Records())
      if (!record.playlist) ids.push_back(record.formatId);
    return ids;
  }();
  return formats;
}

int32_t SelectFormat(uint8_t selector) {
  const std::vector<int32_t>& formats = AnalyzerFormats();
  // A selector equal to an id picks that id. Otherwise the selector modulo the list size picks
  // one; with 10 formats, selector 23 gives the fourth.
  for (int32_t id : formats)
    if (id == selector) return id;
  return formats[selector % formats.size()];
}

ScratchFile::ScratchFile() {
  // memfd_create makes an anonymous in-memory file, and its /proc/self/fd path lets the path-based
  // exports open it. On failure fd_ is -1, and Write returns false.
  fd_ = memfd_create("probex-fuzz", MFD_CLOEXEC);
  if (fd_ >= 0) path_ = "/proc/self/fd/" + std::to_string(fd_);
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) close(fd_);
}

bool ScratchFile::Write(const uint8_t* data, size_t size) {
  // Truncates first so that a shorter input keeps no tail of the previous one. pwrite repeats
  // until every byte is written, and a write returning 0 or less gives false.
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string CheckFile(const std::string& path, int32_t formatId) {
  // Each run starts from a fresh record, and each fault names the run that found it.
  std::unique_ptr<MediaInfo> info = NewRecord(path);
  info->formatId = formatId;
  GetFileInfo(info.get());
  if (std::string fault = CheckAnalysed(*info); !fault.empty())
    return "under FormatId " + std::to_string(formatId) + ": " + fault;

  info = NewRecord(path);
  GetFileFormat(info.get());
  int32_t detected = info->formatId;
  GetFileInfo(info.get());
  if (std::string fault = CheckAnalysed(*info); !fault.empty())
    return "detected as " + std::to_string(detected) + ": " + fault;
  return CheckJson(path);
}

namespace {

// Splits the input at 0xFF bytes, which neither INI text nor Shift_JIS uses.
std::vector<std::string> SplitFields(const uint8_t* data, size_t size, size_t count) {
  // Makes at most count fields. Once count fields exist, further 0xFF bytes stay in the last one,
  // and resize pads any missing fields with empty strings. With count 3, the bytes a FF b give
  // "a", "b", "".
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && fields.size() < count) {
      fields.emplace_back();
    } else {
      fields.back() += static_cast<char>(data[i]);
    }
  }
  fields.resize(count);
  return fields;
}

// Cuts at the first NUL, where the C string APIs will stop reading.
std::string CString(const std::string& text) { return std::string(text.c_str()); }

}  // namespace

std::string CheckTemplates(const uint8_t* data, size_t size, const std::string& scratchDir) {
  if (size < 2) return "";
  // The first two bytes set the two buffer sizes, each from 1 to 96.
  size_t lookupSize = data[0] % 96 + 1;
  size_t replaceSize = data[1] % 96 + 1;
  std::vector<std::string> fields = SplitFields(data + 2, size - 2, 5);
  const std::string& ini = fields[0];
  std::string section = CString(fields[1]);
  std::string key = CString(fields[2]);
  std::string placeholder = CString(fields[3]);
  std::string value = CString(fields[4]);

  {
    std::ofstream out(scratchDir + "/" + kFormatIni, std::ios::binary | std::ios::trunc);
    out.write(ini.data(), static_cast<std::streamsize>(ini.size()));
  }
  std::u16string dir;
  // Each byte is widened unchanged to one UTF-16 unit.
  for (char c : scratchDir + "/") dir += static_cast<char16_t>(static_cast<unsigned char>(c));
  if (SetTemplateDirectory(dir.c_str()) != 0) return "scratch directory refused";

  Buffer found(lookupSize);
  LookupIni(found.Data(), lookupSize, key.c_str(), section.c_str(), kFormatIni);
  if (!found.GuardsIntact()) return "LookupIni wrote past its size";
  // Even a 1-byte buffer must come back terminated.
  if (!Terminated(found.Data(), lookupSize)) return "LookupIni left its result unterminated";

  // Into a separate buffer, then in place over the template.
  std::string tmpl = CString(ini);
  Buffer replaced(replaceSize);
  ReplacePlaceholder(tmpl.c_str(), replaced.Data(), replaceSize, placeholder.c_str(), value.c_str());
  if (!replaced.GuardsIntact()) return "ReplacePlaceholder wrote past its size";
  if (!Terminated(replaced.Data(), replaceSize)) return "ReplacePlaceholder left its result unterminated";

  Buffer inPlace(replaceSize);
  // strncpy copies at most replaceSize - 1 bytes. The last byte stays the zero the Buffer
  // constructor wrote, so the template is always terminated.
  std::strncpy(inPlace.Data(), tmpl.c_str(), replaceSize - 1);
  // The same pointer as source and destination checks in-place replacement against the same size
  // limit.
  ReplacePlaceholder(inPlace.Data(), inPlace.Data(), replaceSize, placeholder.c_str(), value.c_str());
  if (!inPlace.GuardsIntact()) return "ReplacePlaceholder in place wrote past its size";
  if (!Terminated(inPlace.Data(), replaceSize)) return "ReplacePlaceholder in place left its result unterminated";
  return "";
}

}  // namespace probex::fuzz
