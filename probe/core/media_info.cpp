/*
 * Fills the fixed-size text slots of a MediaInfo record. Video and audio lines first let the
 * stream collector turn its pending description into a stream of that kind, then take the next
 * slot of their array; extra lines only take a slot. Error and format names are copied with
 * truncation, and PathFits checks that the UTF-16 path ends within its buffer.
 */
#include "media_info.h"

#include <cstdarg>
#include <cstdio>

#include "stream_description.h"
#include "text.h"

namespace probex {

namespace {

// Copies text into slot count and advances it. Once count reaches limit, further lines are dropped
// without notice, although the pending stream was already taken.
void Append(char (*entries)[PROBEX_TEXT_BYTES], int32_t& count, int32_t limit, const char* text) {
  // A count outside its range (a record the caller did not zero) adds nothing.
  if (count < 0 || count >= limit) return;
  CopyText(entries[count], PROBEX_TEXT_BYTES, text);
  ++count;
}

}  // namespace

void AddVideoText(MediaInfo& info, const char* text) {
  TakePendingStream(StreamKind::kVideo);
  Append(info.videoText, info.videoCount, PROBEX_MAX_VIDEO, text);
}

void AddAudioText(MediaInfo& info, const char* text) {
  TakePendingStream(StreamKind::kAudio);
  Append(info.audioText, info.audioCount, PROBEX_MAX_AUDIO, text);
}

void AddExtraText(MediaInfo& info, const char* text) {
  Append(info.extraText, info.extraCount, PROBEX_MAX_EXTRA, text);
}

void SetErrorText(MediaInfo& info, const char* text) {
  CopyText(info.errorText, sizeof info.errorText, text);
}

void SetErrorFormat(MediaInfo& info, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(info.errorText, sizeof info.errorText, format, args);
  if (n < 0) info.errorText[0] = '\0';
  va_end(args);
}

void SetFormatName(MediaInfo& info, const char* name) {
  CopyText(info.formatName, sizeof info.formatName, name);
}

bool PathFits(const MediaInfo& info) {
  return Utf16Length(info.path, PROBEX_PATH_UNITS) < PROBEX_PATH_UNITS;
}

}  // namespace probex
