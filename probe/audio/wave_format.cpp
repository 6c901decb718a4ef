/*
 * Reads the fixed WAVEFORMATEX fields, and resolves codec names and probe support from format
 * tags. Where the byte count allows, it looks into the extensible extension for a sub-format tag.
 */
#include "wave_format.h"

#include <cstring>

#include "audio_frames.h"
#include "bits.h"
#include "templates.h"
#include "text.h"

namespace probex {

void ParseWaveFormat(const uint8_t* bytes, size_t length, WaveFormat& format) {
  uint8_t b[16] = {};
  // A null pointer or a short input leaves the missing fields at 0.
  if (bytes) std::memcpy(b, bytes, length < sizeof b ? length : sizeof b);
  format.formatTag = static_cast<uint16_t>(ReadU16LE(b, 0));
  format.channels = static_cast<uint16_t>(ReadU16LE(b, 2));
  format.samplesPerSec = ReadU32LE(b, 4);
  format.avgBytesPerSec = ReadU32LE(b, 8);
  format.blockAlign = static_cast<uint16_t>(ReadU16LE(b, 12));
  format.bitsPerSample = static_cast<uint16_t>(ReadU16LE(b, 14));
}

// The SubFormat tag is used only when at least 40 bytes are present and cbSize, at byte 16, is at
// least 22; its first two bytes sit at offset 24.
uint32_t PayloadFormatTag(const uint8_t* bytes, size_t length, const WaveFormat& format) {
  // 16 bytes of WAVEFORMATEX, cbSize, valid bits, channel mask, SubFormat.
  if (format.formatTag == 0xFFFE && bytes && length >= 40 && ReadU16LE(bytes, 16) >= 22) return ReadU16LE(bytes, 24);
  return format.formatTag;
}

void LookupWaveCodec(char* out, size_t size, uint32_t formatTag) {
  char key[8];
  // Only the low 16 bits form the key, so tags 0x55 and 0x10055 both look up "0055".
  FormatText(key, sizeof key, "%04X", formatTag & 0xFFFF);
  LookupCodec(out, size, "WAV", key);
}

void LookupWaveFormatCodec(char* out, size_t size, const uint8_t* bytes, size_t length, const WaveFormat& format) {
  // The SubFormat GUID past its first two bytes: -0000-0010-8000-00AA00389B71.
  static constexpr uint8_t kBaseGuid[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
  if (format.formatTag == 0xFFFE && bytes && length >= 40 && ReadU16LE(bytes, 16) >= 22 &&
      std::memcmp(bytes + 26, kBaseGuid, sizeof kBaseGuid) == 0) {
    uint32_t subFormat = ReadU16LE(bytes, 24);
    char name[128] = {}, key[8];
    LookupWaveCodec(name, sizeof name, subFormat);
    // Failed look-ups end with the key itself.
    FormatText(key, sizeof key, "%04X", subFormat);
    size_t n = std::strlen(name);
    // The sub-format name is taken only when it is non-empty, does not end in the key (names
    // shorter than four characters pass), and the SubFormat is not 0xFFFE itself; anything else
    // falls back to the outer format tag's name.
    if (n > 0 && (n < 4 || std::strcmp(name + n - 4, key) != 0) && subFormat != 0xFFFE) {
      CopyText(out, size, name);
      return;
    }
  }
  LookupWaveCodec(out, size, format.formatTag);
}

bool IsProbedFormatTag(uint32_t formatTag) {
  AudioFrames family;
  // The frame family is needed only by the lookup's signature and is discarded.
  return WaveTagFrames(formatTag, family);
}

bool ProbeAudioPayload(const uint8_t* bytes, size_t length, uint32_t formatTag, char* out, size_t size) {
  AudioFrames family;
  // A description is attempted only when the tag maps to a frame family.
  return WaveTagFrames(formatTag, family) && DescribeAudioFrames(family, bytes, length, out, size);
}

}  // namespace probex
