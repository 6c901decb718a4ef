/*
 * Decodes the first 128 bytes of a RealAudio file: either a ".ra" header of version 3, 4 or 5, or
 * an "LSD:" header holding only channels, bit depth and rate. The duration follows from the data
 * size over the bytes per minute. The codec name comes from the four-character key, upper-cased
 * and looked up in section "REAL-AUDIO". Both go into one formatted audio line.
 */
#include "real_audio.h"

#include <cstring>

#include "bits.h"
#include "file_reader.h"
#include "media_info.h"
#include "messages.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {

namespace {

constexpr size_t kRealAudioHead = 128;

void CopyFourCC(char (&out)[5], const uint8_t* bytes) {
  std::memcpy(out, bytes, 4);
  out[4] = '\0';
}

// Some writers store 32-bit header fields as 16.16 fixed point.
int32_t WholePart(uint32_t value) {
  // Only a value above 0xFFFF with an empty low half is shifted: 44100 stored as 0xAC440000 gives
  // 0xAC44 = 44100, while a plain 44100 is kept as it is.
  return static_cast<int32_t>(value > 0xFFFF && (value & 0xFFFF) == 0 ? value >> 16 : value);
}

bool ParseVersion3(const uint8_t* b, size_t length, RealAudioInfo& info) {
  if (length < 22) return false;
  CopyText(info.signature, sizeof info.signature, ".ra3");
  info.bitsPerSample = 16;
  // Version 3 headers carry no rate or depth field, so 8000 Hz at 16 bits is set.
  info.sampleRate = 8000;
  info.headerSize = static_cast<int32_t>(ReadU16BE(b, 6));
  info.channels = static_cast<uint16_t>(ReadU16BE(b, 8));
  info.value10 = static_cast<uint16_t>(ReadU16BE(b, 10));
  info.value12 = static_cast<uint16_t>(ReadU16BE(b, 12));
  info.value14 = static_cast<uint16_t>(ReadU16BE(b, 14));
  info.bytesPerMinute = static_cast<int32_t>(ReadU16BE(b, 16));
  info.dataSize = static_cast<int32_t>(ReadU32BE(b, 18));
  // Title, author and copyright, each a length byte and its text, then the
  // codec key three bytes on; all of it within the bytes read.
  size_t at = 22;
  for (int i = 0; i < 3; ++i) {
    // A header that ends inside the strings is still accepted, only without a codec key.
    if (at >= length) return true;
    at += 1 + b[at];
  }
  at += 3;
  // After the skips, at may lie past length, so it is compared first; the subtraction would
  // otherwise wrap.
  if (at <= length && length - at >= 4) CopyFourCC(info.codecKey, b + at);
  return true;
}

bool ParseVersion45(const uint8_t* b, size_t length, RealAudioInfo& info) {
  // The codec key ends the needed span: it starts at 62 for version 4 and at 66 for version 5,
  // four bytes each.
  size_t need = info.version == 4 ? 66 : 70;
  if (length < need) return false;
  CopyFourCC(info.signature, b + 8);
  info.headerSize = static_cast<int32_t>(ReadU32BE(b, 18));
  info.flavor = static_cast<uint16_t>(ReadU16BE(b, 22));
  info.codedFrameSize = ReadU32BE(b, 24);
  info.dataSize = static_cast<int32_t>(ReadU32BE(b, 28));
  info.bytesPerMinute = static_cast<int32_t>(ReadU32BE(b, 32));
  if (info.version == 4) {
    info.sampleRate = static_cast<int32_t>(ReadU16BE(b, 48));
    info.bitsPerSample = static_cast<int32_t>(ReadU16BE(b, 52));
    info.channels = static_cast<uint16_t>(ReadU16BE(b, 54));
    CopyFourCC(info.codecKey, b + 62);
  } else {
    info.sampleRate = WholePart(ReadU32BE(b, 48));
    info.bitsPerSample = WholePart(ReadU32BE(b, 56));
    info.channels = static_cast<uint16_t>(ReadU16BE(b, 60));
    CopyFourCC(info.codecKey, b + 66);
  }
  return true;
}

}  // namespace

void LookupRealCodec(char* out, size_t size, const char* section, const char* text) {
  char key[5];
  // Only the first four characters are upper-cased. An empty key leaves out untouched.
  for (size_t i = 0; i < 4; ++i) key[i] = text[i] >= 'a' && text[i] <= 'z' ? static_cast<char>(text[i] - 32) : text[i];
  key[4] = '\0';
  if (key[0]) LookupCodec(out, size, section, key);
}

bool ParseRealAudioHeader(const uint8_t* bytes, size_t length, RealAudioInfo& info) {
  if (!bytes || length < 6) return false;
  if (bytes[0] == '.' && bytes[1] == 'r' && bytes[2] == 'a' && bytes[3] == 0xFD) {
    info.version = static_cast<uint16_t>(ReadU16BE(bytes, 4));
    if (info.version <= 2) return false;
    // Versions above 5 are accepted with only the version set. With a zeroed info, the duration
    // and the bit rate then come out as 0.
    if (info.version > 5) return true;
    return info.version == 3 ? ParseVersion3(bytes, length, info) : ParseVersion45(bytes, length, info);
  }
  if (length >= 16 && std::memcmp(bytes, "LSD:", 4) == 0) {
    info.channels = static_cast<uint16_t>(ReadU16BE(bytes, 8));
    info.bitsPerSample = static_cast<int32_t>(ReadU16BE(bytes, 10));
    info.sampleRate = static_cast<int32_t>(ReadU32BE(bytes, 12));
    return true;
  }
  return false;
}

double RealAudioDuration(const RealAudioInfo& info) {
  if (info.dataSize == 0 || info.bytesPerMinute == 0) return 0.0;
  // Both fields are read as unsigned. For example, 1200000 bytes at 600000 bytes per minute give 2
  // · 60 = 120 s, and the bit rate is 1200000 · 8 / 120 = 80000 bit/s.
  return static_cast<double>(static_cast<uint32_t>(info.dataSize)) / static_cast<uint32_t>(info.bytesPerMinute) * 60;
}

double RealAudioBitRate(const RealAudioInfo& info) {
  double duration = RealAudioDuration(info);
  return duration > 0 ? static_cast<uint32_t>(info.dataSize) / duration * 8 : 0.0;
}

void FormatRealAudioText(char* out, size_t size, const RealAudioInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    static constexpr struct {
      const char* key;
      const char* id;
    } kCodecs[] = {{"cook", "cook"}, {"sipr", "sipr"},     {"28_8", "ra_288"}, {"lpcJ", "ra_144"},
                   {"dnet", "ac3"},  {"atrc", "atrac3"}, {"raac", "aac"},    {"racp", "aac"}};
    // Keys are compared over four bytes and are all distinct, so at most one row matches.
    for (const auto& row : kCodecs)
      if (std::strncmp(info.codecKey, row.key, 4) == 0) s->codec = row.id;
    // Version 3 files have no codec key: 14.4 is all they hold.
    if (s->codec.empty() && info.version == 3) s->codec = "ra_144";
    s->codecName = info.codec;
    SetPositive(s->sampleRate, info.sampleRate);
    SetPositive(s->channels, info.channels);
    SetPositive(s->bitRate, info.bitRate);
  }
  Description d("REAL", "AUDIO");
  d.SetText("#codec#", info.codec);
  d.Set("#sampleratek#", "%.2f", info.sampleRate * 0.001);
  d.Set("#samplerate#", "%d", info.sampleRate);
  d.Set("#bitdepth#", "%d", info.bitsPerSample);
  d.Set("#channel#", "%d", info.channels);
  d.Set("#bitratek#", "%.2f", info.bitRate * 0.001);
  d.Set("#bitrate#", "%.2f", info.bitRate);
  CopyText(out, size, d.Text());
}

void AnalyzeRealAudio(MediaInfo& media, FileReader& reader) {
  uint8_t head[kRealAudioHead] = {};
  size_t got = reader.Read(head, sizeof head);
  // The reader is closed once the head is read. got may be short, and each parser checks it.
  reader.Close();
  RealAudioInfo audio{};
  if (!ParseRealAudioHeader(head, got, audio)) {
    SetErrorText(media, msg::kRealAudioBadVersion);
    return;
  }
  media.duration = RealAudioDuration(audio);
  // The bit rate and codec name must be in audio before FormatRealAudioText runs, because it reads
  // both.
  audio.bitRate = RealAudioBitRate(audio);
  LookupRealCodec(audio.codec, sizeof audio.codec, "REAL-AUDIO", audio.codecKey);
  char text[PROBEX_TEXT_BYTES] = {};
  FormatRealAudioText(text, sizeof text, audio);
  AddAudioText(media, text);
}

}  // namespace probex
