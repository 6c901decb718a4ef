// The ten exports and the JSON extension. Nothing may escape them: GetFileInfo turns any exception
// into the record's error text.
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "analysis_json.h"
#include "detect.h"
#include "format_short_names.h"
#include "dispatch.h"
#include "probex_formats.h"
#include "media_info.h"
#include "messages.h"
#include "probex.h"
#include "report.h"
#include "stream_description.h"
#include "templates.h"

using namespace probex;

namespace {

// The writers append at the buffer's terminator; an error replaces the text.
void WriteReport(const MediaInfo& info, char* out, const std::string& text) {
  char* at = info.errorText[0] != '\0' ? out : out + std::strlen(out);
  std::memcpy(at, text.c_str(), text.size() + 1);
}

// What the whole file says beside its streams. A file of no known format
// has no streams; a still image's picture is an image, not video.
void DescribeFileLevel(const MediaInfo& info, FileDescription& file) {
  if (info.formatId == format::kUnknown || info.formatId == format::kUnopenable) file.streams.clear();
  if (IsStillImage(info.formatId))
    for (StreamDescription& s : file.streams)
      if (s.kind == StreamKind::kVideo) s.kind = StreamKind::kImage;
  // Files of one codec name it by their format.
  static constexpr struct {
    int32_t formatId;
    const char* codec;
  } kFormatCodecs[] = {{format::kTta, "tta"},          {format::kMonkeysAudio, "ape"}, {format::kWavPack, "wavpack"},
                       {format::kOggSpeex, "speex"},    {format::kOptimFrog, "optimfrog"}, {format::kTwinVq, "twinvq"},
                       {format::kMidi, "midi"},         {format::kS98, "s98"}};
  for (const auto& row : kFormatCodecs)
    if (row.formatId == info.formatId && file.streams.size() == 1 && file.streams[0].codec.empty())
      file.streams[0].codec = row.codec;
  // An audio sample's size is its depth, as other tools give both.
  for (StreamDescription& s : file.streams)
    if (s.kind == StreamKind::kAudio && s.bitsPerSample && !s.bitDepth) s.bitDepth = s.bitsPerSample;
  if (info.duration > 0 && std::isfinite(info.duration) && info.fileSize > 0)
    file.bitRate = static_cast<double>(info.fileSize) * 8 / info.duration;
}

}  // namespace

extern "C" {

PROBEX_API int32_t PROBEX_CALL GetDllVersion(void) { return PROBEX_VERSION; }

PROBEX_API int32_t PROBEX_CALL Unicode(void) { return 1; }

PROBEX_API int32_t PROBEX_CALL SetPath(const probex_char16* directory) { return SetTemplateDirectory(directory); }

PROBEX_API void PROBEX_CALL GetFileFormat(MediaInfo* info) {
  if (!info) return;
  try {
    DetectFormat(*info);
  } catch (...) {
    info->formatId = format::kUnopenable;
  }
}

PROBEX_API void PROBEX_CALL GetFileInfo(MediaInfo* info) {
  if (!info) return;
  RunGuarded(*info, Dispatch);
}

PROBEX_API void PROBEX_CALL GetFileInfoAuto(MediaInfo* info) {
  GetFileFormat(info);
  GetFileInfo(info);
}

// Building the text can only fail for lack of memory, and then writes nothing.
PROBEX_API char* PROBEX_CALL ConvertFull(const MediaInfo* info, char* out) {
  if (!info || !out) return out;
  try {
    WriteReport(*info, out, FullReport(*info));
  } catch (...) {
  }
  return out;
}

PROBEX_API int32_t PROBEX_CALL ConvertFullLen(const MediaInfo* info) {
  if (!info) return 1;
  try {
    return static_cast<int32_t>(FullReport(*info).size() + 1);
  } catch (...) {
    return 1;
  }
}

PROBEX_API void PROBEX_CALL ConvertOne(const MediaInfo* info, char* out) {
  if (!info || !out) return;
  try {
    WriteReport(*info, out, OneLineReport(*info));
  } catch (...) {
  }
}

PROBEX_API int32_t PROBEX_CALL ConvertOneLen(const MediaInfo* info) {
  if (!info) return 1;
  try {
    return static_cast<int32_t>(OneLineReport(*info).size() + 1);
  } catch (...) {
    return 1;
  }
}

PROBEX_API int32_t PROBEX_CALL GetFileInfoJson(MediaInfo* info, char* out, int32_t size) {
  if (!info) return 0;
  try {
    // A record filled by an earlier call would get its lines twice.
    char16_t path[PROBEX_PATH_UNITS];
    std::memcpy(path, info->path, sizeof path);
    std::memset(info, 0, sizeof *info);
    std::memcpy(info->path, path, sizeof path);
    FileDescription file;
    {
      StreamCollector collector(file);
      GetFileInfoAuto(info);
    }
    DescribeFileLevel(*info, file);
    std::string text = AnalysisJson(*info, file, FormatShortName(info->formatId));
    if (text.size() >= static_cast<size_t>(INT32_MAX)) return 0;
    int32_t needed = static_cast<int32_t>(text.size() + 1);
    if (out && size >= needed) std::memcpy(out, text.c_str(), text.size() + 1);
    return needed;
  } catch (...) {
    return 0;
  }
}

}  // extern "C"
