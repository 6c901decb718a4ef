/*
 * Decodes the OpusHead identification packet, turns granule positions into seconds at the fixed
 * Opus rate, and fills the stream record and the text line.
 */
#include "opus.h"

#include <cstring>

#include "../core/bits.h"
#include "../core/templates.h"
#include "../core/stream_description.h"
#include "../core/text.h"
#include "audio_file.h"

namespace probex {

bool ParseOpusHead(const uint8_t* packet, size_t length, OpusInfo& info) {
  if (!packet || length < 8 || !EqualNoCase(packet, "OpusHead", 8)) return false;
  uint8_t h[19] = {};
  // Packets of 8 to 18 bytes are copied into a zeroed buffer, so missing fields read as 0 rather
  // than past the end of the packet.
  std::memcpy(h, packet, length < sizeof h ? length : sizeof h);
  info.version = h[8];
  info.channels = h[9];
  info.preSkip = ReadU16LE(h, 10);
  info.inputSampleRate = ReadU32LE(h, 12);
  info.mappingFamily = h[18];
  return true;
}

double OpusSeconds(const OpusInfo& info, int64_t granule) {
  // The first preSkip samples are not played. A granule of preSkip + kOpusRate gives one second,
  // and any granule at or below preSkip gives 0.
  int64_t samples = granule - static_cast<int64_t>(info.preSkip);
  return samples > 0 ? static_cast<double>(samples) / kOpusRate : 0.0;
}

void FormatOpusText(char* out, size_t size, const OpusInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    s->codec = "opus";
    s->sampleRate = kOpusRate;
    SetChannels(*s, info.channels);
    SetPositive(s->bitRate, info.bitRate);
  }
  Description d("OGG", "OPUS");
  SetCommonAudio(d, kOpusRate, info.bitRate, info.channels);
  CopyText(out, size, d.Text());
}

}  // namespace probex
