/*
 * Shared helpers for the audio analyzers. They cover guarded arithmetic and filling the
 * sample-rate, bit-rate and channel placeholders of a Description while seeding the current
 * StreamDescription. They also add tag text, skip a leading ID3v2 tag, and build a sibling path
 * with another extension.
 */
#include "audio_file.h"

#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/templates.h"
#include "../core/stream_description.h"
#include "../core/text.h"
#include "tags.h"

namespace probex {

// Yields 0 when b is zero, negative or NaN, since none of these pass b > 0.
double SafeDivide(double a, double b) { return b > 0 ? a / b : 0.0; }

uint64_t SubtractOrZero(uint64_t a, uint64_t b) { return a > b ? a - b : 0; }

void SetSampleRate(Description& d, uint32_t rate) {
  // The stream's rate is written only while still zero, so a value set earlier by a codec parser
  // wins; the text placeholders are always set.
  if (StreamDescription* s = TargetStream(); s && !s->sampleRate) SetPositive(s->sampleRate, rate);
  d.Set("#sampleratek#", "%.2f", rate * 0.001);
  d.Set("#samplerate#", "%u", rate);
}

void SetBitrate(Description& d, double bitrate) {
  if (StreamDescription* s = TargetStream(); s && !s->bitRate) SetPositive(s->bitRate, bitrate);
  d.Set("#bitratek#", "%.2f", bitrate * 0.001);
  d.Set("#bitrate#", "%.2f", bitrate);
}

// Each stream field is filled only while it is still zero, following the same first-writer rule as
// SetSampleRate and SetBitrate.
void SetCommonAudio(Description& d, double sampleRate, double bitRate, int channels) {
  if (StreamDescription* s = TargetStream()) {
    if (!s->sampleRate) SetPositive(s->sampleRate, sampleRate);
    if (!s->bitRate) SetPositive(s->bitRate, bitRate);
    if (!s->channels) SetChannels(*s, channels);
  }
  d.Set("#sampleratek#", "%.2f", sampleRate * 0.001);
  d.Set("#samplerate#", "%lld", WholeNumber(sampleRate));
  // Xiph headers leave the rate of a VBR stream out, and a chained Ogg has
  // none of its own: no rate, no unit.
  d.SetKnown("#bitratek#", "%.2f", bitRate * 0.001);
  d.SetKnown("#bitrate#", "%.2f", bitRate);
  d.Set("#channel#", "%d", channels);
}

void AddTagText(MediaInfo& info, const TagInfo& tags) {
  char text[PROBEX_TEXT_BYTES];
  DescribeTags(text, sizeof text, tags);
  // An empty rendering adds no extra line.
  if (text[0]) AddExtraText(info, text);
}

void SkipLeadingId3v2(FileReader& reader, const TagInfo& tags) {
  // Moves the reader to the first byte after the tag; without a tag the position is left as it is.
  if (tags.hasId3v2) reader.Seek(static_cast<int64_t>(tags.id3v2Offset + tags.id3v2Size), 0);
}

// Replaces the extension after the last dot of the file name, so "dir/song.wv" with ".wvc" gives
// "dir/song.wvc"; a dot only in a folder name is ignored and the extension is appended. Extension
// characters are widened one by one, so only ASCII maps correctly.
bool MakeCorrectionPath(const char16_t* path, const char* extension, char16_t (&out)[PROBEX_PATH_UNITS]) {
  size_t length = Utf16Length(path, PROBEX_PATH_UNITS);
  if (length >= PROBEX_PATH_UNITS) return false;
  // Only a dot inside the file name starts its extension.
  size_t cut = length;
  for (size_t i = length; i > 0; --i) {
    char16_t c = path[i - 1];
    if (c == u'/' || c == u'\\') break;
    if (c == u'.') {
      cut = i - 1;
      break;
    }
  }
  size_t extra = 0;
  while (extension[extra]) ++extra;
  // The >= keeps one unit free for the terminator; false leaves out partly written.
  if (cut + extra >= PROBEX_PATH_UNITS) return false;
  for (size_t i = 0; i < cut; ++i) out[i] = path[i];
  for (size_t i = 0; i < extra; ++i) out[cut + i] = static_cast<char16_t>(extension[i]);
  out[cut + extra] = u'\0';
  return true;
}

bool FileExists(const char16_t* path) {
  FileReader reader;
  // An empty path is rejected before any open is tried.
  return path[0] != u'\0' && reader.Open(path);
}

}  // namespace probex
