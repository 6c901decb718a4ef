/*
 * Decodes a RealVideo stream header into a RealVideoInfo and turns it into a "REAL"/"VIDEO" text
 * line, also filling the current stream description. ParseRealVideoHeader fills the structure, and
 * FormatRealVideoText reads it together with codec and bitRate, which are set elsewhere.
 */
#include "real_video.h"

#include <cstring>
#include <string>

#include "bits.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {

namespace {

void CopyFourCC(char (&out)[5], const uint8_t* bytes) {
  // The four bytes are copied as they stand; the added terminator makes them usable as text.
  std::memcpy(out, bytes, 4);
  out[4] = '\0';
}

}  // namespace

void ParseRealVideoHeader(const uint8_t* bytes, size_t length, RealVideoInfo& info) {
  // 38 bytes: size, tag and FourCC of 4 bytes each, then thirteen 16-bit values. Zero-filling
  // means a short or null input gives zeros for the missing fields.
  uint8_t b[38] = {};
  if (bytes) std::memcpy(b, bytes, length < sizeof b ? length : sizeof b);
  info.size = ReadU32BE(b, 0);
  CopyFourCC(info.tag, b + 4);
  CopyFourCC(info.fourCC, b + 8);
  uint16_t values[13];
  for (size_t i = 0; i < 13; ++i) values[i] = static_cast<uint16_t>(ReadU16BE(b, 12 + 2 * i));
  info.width = values[0];
  info.height = values[1];
  info.bitCount = values[2];
  info.paddedWidth = values[3];
  info.paddedHeight = values[4];
  info.frameRate = values[5];
  // The seven values after frameRate are kept together, unread here.
  std::memcpy(info.unused, values + 6, sizeof info.unused);
}

void FormatRealVideoText(char* out, size_t size, const RealVideoInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    // RV10 to RV40 as ffprobe names them: the FourCC in lower case.
    std::string id(info.fourCC, BoundedLength(info.fourCC, sizeof info.fourCC));
    for (char& c : id) c = AsciiLower(c);
    if (id.size() == 4 && id.compare(0, 2, "rv") == 0) s->codec = id;
    s->codecName = info.codec;
    SetPositive(s->width, info.width);
    SetPositive(s->height, info.height);
    SetPositive(s->frameRate, info.frameRate);
    SetPositive(s->bitRate, info.bitRate);
  }
  Description d("REAL", "VIDEO");
  d.Set("#width#", "%d", info.width);
  d.Set("#height#", "%d", info.height);
  d.Set("#bitdepth#", "%d", info.bitCount);
  d.SetText("#codec#", info.codec);
  d.SetKnown("#framerate#", "%.2f", static_cast<double>(info.frameRate));
  d.SetKnown("#bitratek#", "%.2f", info.bitRate * 0.001);
  d.SetKnown("#bitrate#", "%.2f", static_cast<double>(info.bitRate));
  CopyText(out, size, d.Text());
}

}  // namespace probex
