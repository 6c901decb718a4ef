/*
 * Reads a Windows BITMAPINFOHEADER for a RIFF video stream and formats that stream's summary line;
 * the stream description gets only the fields that are still empty or zero, so values set earlier
 * win.
 */
#include "video_line.h"

#include <cstdlib>
#include <cstring>

#include "bits.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {

void ParseBitmapInfo(const uint8_t* bytes, size_t length, BitmapInfo& info) {
  uint8_t b[20] = {};
  // Copied into 20 zeroed bytes, so a short or null header reads as zeros; the fields read are
  // width at offset 4, height at 8, bit count at 14 and the FourCC at 16.
  if (bytes) std::memcpy(b, bytes, length < sizeof b ? length : sizeof b);
  info.width = static_cast<int32_t>(ReadU32LE(b, 4));
  info.height = static_cast<int32_t>(ReadU32LE(b, 8));
  info.bitCount = static_cast<uint16_t>(ReadU16LE(b, 14));
  // Zero bytes are shown as spaces, so the code stays four printable characters.
  for (int i = 0; i < 4; ++i) info.compression[i] = b[16 + i] ? static_cast<char>(b[16 + i]) : ' ';
  info.compression[4] = '\0';
}

void FormatRiffVideoText(char* out, size_t size, const VideoStream& info) {
  if (StreamDescription* s = TargetStream()) {
    if (s->codecName.empty()) s->codecName = info.codec;
    if (!s->width) SetPositive(s->width, info.width);
    // The height may be negative for a top-down bitmap, so the description stores its magnitude,
    // while the line below prints it signed.
    if (!s->height) SetPositive(s->height, std::abs(info.height));
    if (!s->frameRate) SetFrameRate(*s, info.frameRate);
    if (!s->bitRate) SetPositive(s->bitRate, info.bitRate);
  }
  Description d("RIFF", "VIDEO");
  d.Set("#width#", "%d", info.width);
  d.Set("#height#", "%d", info.height);
  d.Set("#bitdepth#", "%d", info.bitDepth);
  d.SetText("#codec#", info.codec);
  d.SetKnown("#framerate#", "%.2f", info.frameRate);
  d.Set("#frame#", "%d", info.frameCount);
  d.SetKnown("#bitratek#", "%.2f", info.bitRate * 0.001);
  d.SetKnown("#bitrate#", "%.2f", info.bitRate);
  CopyText(out, size, d.Text());
}

}  // namespace probex
