/*
 * Decodes a Theora identification header into TheoraInfo, converts granule positions into frame
 * counts, and formats the Ogg Theora summary line, also filling the target stream description when
 * one exists.
 */
#include "theora.h"

#include <cstring>

#include "bits.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {

bool ParseTheoraIdHeader(const uint8_t* packet, size_t length, TheoraInfo& info) {
  if (!packet || length < 10) return false;
  // Packets shorter than 42 bytes are zero-padded, so fields past the end read as zero instead of
  // failing; only packets under 10 bytes, or null, are refused.
  uint8_t h[42] = {};
  std::memcpy(h, packet, length < sizeof h ? length : sizeof h);
  info.versionMajor = h[7];
  info.versionMinor = h[8];
  info.versionRevision = h[9];
  // The picture region inside the macroblock-aligned frame is what shows.
  int32_t pictureWidth = static_cast<int32_t>(ReadU24BE(h, 14));
  int32_t pictureHeight = static_cast<int32_t>(ReadU24BE(h, 17));
  // A zero picture size falls back to the frame size in 16-pixel macroblocks, so 40 macroblocks
  // give 640.
  info.width = pictureWidth ? pictureWidth : static_cast<int32_t>(ReadU16BE(h, 10) * 16);
  info.height = pictureHeight ? pictureHeight : static_cast<int32_t>(ReadU16BE(h, 12) * 16);
  info.frameRateNumerator = ReadU32BE(h, 22);
  info.frameRateDenominator = ReadU32BE(h, 26);
  info.aspectNumerator = ReadU24BE(h, 30);
  info.aspectDenominator = ReadU24BE(h, 33);
  info.nominalBitrate = ReadU24BE(h, 37);
  // The 5-bit shift spans two bytes: the low 2 bits of byte 40, then the top 3 bits of byte 41.
  info.granuleShift = (h[40] & 3u) * 8 + (h[41] >> 5);
  return true;
}

// The frame count is the part above granuleShift bits plus the part below it. With a shift of 6,
// granule 645 = 10 << 6 | 5 gives 15. A negative granule gives 0, and a shift of 63 or more
// returns the granule unchanged.
int64_t TheoraGranuleFrames(int64_t granule, uint32_t granuleShift) {
  if (granule < 0) return 0;
  if (granuleShift >= 63) return granule;
  uint64_t g = static_cast<uint64_t>(granule);
  uint64_t mask = (uint64_t{1} << granuleShift) - 1;
  return static_cast<int64_t>((g >> granuleShift) + (g & mask));
}

void FormatTheoraText(char* out, size_t size, const TheoraInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    s->codec = "theora";
    SetPositive(s->width, info.width);
    SetPositive(s->height, info.height);
    SetFraction(s->frameRateExact, info.frameRateNumerator, info.frameRateDenominator);
    // The rate is derived only when the denominator is nonzero; otherwise the stream's frameRate
    // is left alone and the line is given 0.0.
    if (info.frameRateDenominator)
      SetPositive(s->frameRate, static_cast<double>(info.frameRateNumerator) / info.frameRateDenominator);
    SetFraction(s->pixelAspect, info.aspectNumerator, info.aspectDenominator);
    SetPositive(s->bitRate, info.nominalBitrate);
  }
  Description d("OGG", "THEORA");
  d.Set("#width#", "%d", info.width);
  d.Set("#height#", "%d", info.height);
  d.Set("#codec#", "Theora %d.%d.%d", info.versionMajor, info.versionMinor, info.versionRevision);
  d.SetKnown("#framerate#", "%.2f",
        info.frameRateDenominator ? static_cast<double>(info.frameRateNumerator) / info.frameRateDenominator : 0.0);
  d.Set("#aspect#", "%u:%u", info.aspectNumerator, info.aspectDenominator);
  d.SetKnown("#bitratek#", "%.2f", info.nominalBitrate * 0.001);
  d.SetKnown("#bitrate#", "%.2f", static_cast<double>(info.nominalBitrate));
  d.Set("#frame#", "%lld", static_cast<long long>(info.frameCount));
  CopyText(out, size, d.Text());
}

}  // namespace probex
