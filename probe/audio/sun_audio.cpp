/*
 * Decodes the big-endian header of a Sun/NeXT .au file into data size, rate, channels and bit
 * depth. From these it derives the duration and bit rate, then looks up the codec name in section
 * "AU" using the encoding written as two hex digits.
 */
#include "sun_audio.h"

#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/stream_description.h"
#include "../core/templates.h"
#include "../core/text.h"
#include "audio_file.h"

namespace probex {

namespace {

constexpr uint32_t kUnknownDataSize = 0xFFFFFFFF;

uint32_t BitsOfEncoding(uint32_t encoding) {
  switch (encoding) {
    // Encodings not listed count as 8 bits.
    case 1: case 2: case 11: case 27: return 8;
    case 3: case 12: case 18: case 19: case 20: return 16;
    case 4: case 13: return 24;
    case 5: case 6: case 14: return 32;
    case 7: return 64;
    case 23: return 4;
    case 25: return 3;
    case 26: return 5;
    default: return 8;
  }
}

}  // namespace

uint32_t ParseAuHeader(const uint8_t (&header)[kAuHeaderBytes], uint64_t fileSize, AuInfo& info) {
  uint32_t dataOffset = ReadU32BE(header, 4);
  uint32_t dataSize = ReadU32BE(header, 8);
  // Writers that cannot seek back (pipes) leave the size unknown.
  info.dataSize = dataSize == kUnknownDataSize ? SubtractOrZero(fileSize, dataOffset) : dataSize;
  // Only the low byte of the big-endian word at offset 12 is read.
  uint32_t encoding = header[15];
  info.sampleRate = ReadU32BE(header, 16);  // all 32 bits: 96 kHz files exist
  info.channels = header[23];
  info.bitsPerSample = BitsOfEncoding(encoding);
  // Computed in 64 bits so large rates and channel counts cannot overflow. For example, 44100 Hz,
  // 2 channels and 16 bits give 176400 bytes a second, so 1764000 data bytes last 10 s at 1411200
  // bit/s.
  uint64_t bytesPerSecond = uint64_t{info.sampleRate} * info.channels * info.bitsPerSample / 8;
  info.duration = SafeDivide(static_cast<double>(info.dataSize), static_cast<double>(bytesPerSecond));
  info.bitrate = SafeDivide(info.dataSize * 8.0, info.duration);
  return encoding;
}

void AnalyzeSunAudio(MediaInfo& info, FileReader& reader) {
  uint8_t header[kAuHeaderBytes] = {};
  reader.Read(header, sizeof header);
  AuInfo au = {};
  uint32_t encoding = ParseAuHeader(header, reader.Size(), au);
  char key[8];
  // Encoding 27 becomes the key "1B", and 3 becomes "03".
  FormatText(key, sizeof key, "%02X", encoding);
  LookupCodec(au.codecName, sizeof au.codecName, "AU", key);
  info.duration = au.duration;

  Description d("AU", "AUDIO");
  d.SetText("#codec#", au.codecName);
  SetSampleRate(d, au.sampleRate);
  d.Set("#bitdepth#", "%u", au.bitsPerSample);
  d.Set("#channel#", "%u", au.channels);
  if (StreamDescription* s = TargetStream()) {
    static constexpr struct {
      uint32_t encoding;
      const char* id;
    } kEncodings[] = {{1, "pcm_mulaw"}, {2, "pcm_s8"},    {3, "pcm_s16be"}, {4, "pcm_s24be"},
                      {5, "pcm_s32be"}, {6, "pcm_f32be"}, {7, "pcm_f64be"}, {27, "pcm_alaw"}};
    // Encodings outside the table leave the stream's codec as it was.
    for (const auto& row : kEncodings)
      if (row.encoding == encoding) s->codec = row.id;
    s->codecName = au.codecName;
    SetChannels(*s, au.channels);
    SetPositive(s->bitsPerSample, au.bitsPerSample);
  }
  SetBitrate(d, au.bitrate);
  AddAudioText(info, d.Text());
}

}  // namespace probex
