#include "mpeg_audio.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/templates.h"
#include "../core/stream_description.h"
#include "../core/text.h"

namespace probex {

namespace {

// A first candidate within this many bytes of the buffer start is kept as the answer when no
// candidate is confirmed.
constexpr size_t kSyncWindow = 2048;
// Caps how many ID3v2 tags in a row are skipped in front of the first frame.
constexpr int kMaxInnerTags = 64;

// kbit/s for bit-rate indices 1..14.
constexpr int kMpeg1Layer1[14] = {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
constexpr int kMpeg1Layer2[14] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
constexpr int kMpeg1Layer3[14] = {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr int kMpeg2Layer1[14] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
constexpr int kMpeg2Layer23[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Indexed by the low four bits of the LAME tag's method byte; null entries print as unknown with
// the number in hex.
constexpr const char* kLameMethods[16] = {
    "unknown", "CBR",       "ABR",       "VBR-OLD/RH", "VBR-NEW/MTRH", "VBR-MT", "FULL-VBR 4", "VBR-NEW/MT",
    "CBR-2PASS", "ABR-2PASS", nullptr,  nullptr,      nullptr,        nullptr,  nullptr,      "reserved"};
// Indexed by bits 2 to 4 of the LAME tag byte at offset 24.
constexpr const char* kLameStereoModes[8] = {"Mono",         "Stereo", "DualMono",        "JointStereo",
                                             "ForcedStereo", "Auto",   "IntensityStereo", "Other"};

// The copy of a first frame is padded so that every fixed offset of the VBR
// headers lies inside it; padding reads as zeros.
constexpr size_t kVbrPadding = 512;

// Any byte from 'A' to 'z' counts as the start of an encoder name.
bool IsNameStart(uint8_t c) { return c >= 'A' && c <= 'z'; }

// Up to n printable characters from text; binary bytes end it, trailing spaces go.
void CopyPrintable(char* out, size_t size, const uint8_t* text, size_t n) {
  size_t k = 0;
  // Stops at the first byte outside printable ASCII, after n bytes, or when only room for the
  // terminator is left.
  while (k < n && k + 1 < size && text[k] >= 0x20 && text[k] <= 0x7E) {
    out[k] = static_cast<char>(text[k]);
    ++k;
  }
  while (k > 0 && out[k - 1] == ' ') --k;
  out[k] = '\0';
}

// "LAMEa.b...": major and minor as integers, so that 3.100 is newer than 3.90.
// A one-digit minor is tenths (3.9 is 3.90).
bool LameTagVersionKnown(const char* version) {
  // Examples: "LAME3.99" gives 3 and 99 and passes, "LAME3.9" gives 3 and 90 and passes, and
  // "LAME3.88" fails; digit counts are capped so the integers cannot overflow.
  const char* p = version + 4;
  int major = 0, minor = 0, minorDigits = 0;
  bool anyMajor = false;
  while (*p >= '0' && *p <= '9' && major < 1000) {
    major = major * 10 + (*p++ - '0');
    anyMajor = true;
  }
  if (!anyMajor) return false;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9' && minorDigits < 4) {
      minor = minor * 10 + (*p++ - '0');
      ++minorDigits;
    }
  }
  if (minorDigits == 1) minor *= 10;
  return major > 3 || (major == 3 && minor >= 90);
}

void LameMethodText(char* out, size_t size, uint32_t method) {
  if (method < 16 && kLameMethods[method]) {
    CopyText(out, size, kLameMethods[method]);
  } else {
    FormatText(out, size, "unknown(%02X)", method);
  }
}

// The bits that stay the same from frame to frame of one stream: sync,
// version, layer and sample rate.
bool SameStream(const uint8_t* a, const uint8_t* b) {
  // Byte 1's lowest bit, the CRC-protection flag, and byte 2's bitrate, padding and private bits
  // are masked out, so frames of one stream still match when their bitrate varies.
  return a[0] == b[0] && (a[1] & 0xFE) == (b[1] & 0xFE) && (a[2] & 0x0C) == (b[2] & 0x0C);
}

// Length of the frame whose header is at b; 0 when b holds none.
uint32_t FrameLengthAt(const uint8_t* b, size_t n, MpegAudioInfo& h) {
  if (n < 4) return 0;
  // The fixed-bitrate parse is tried first; free format is tried only when it fails.
  if (ParseMpegAudioHeader(b, n, h)) return h.frameLength;
  if (ParseMpegAudioFreeFormat(b, n, h)) return h.frameLength;
  return 0;
}

// A header at b[at] that the following one or two frames continue.
bool Confirmed(const uint8_t* b, size_t n, size_t at) {
  MpegAudioInfo h{};
  uint32_t length = FrameLengthAt(b + at, n - at, h);
  if (length == 0) return false;
  size_t next = at + length;
  int confirmations = 0;
  while (confirmations < 2) {
    // A frame ending exactly at the end of the data counts as confirmed; one whose next header
    // would be cut off counts only after at least one confirmation.
    if (next == n) return true;  // the frame ends the data
    if (next + 4 > n) return confirmations > 0;
    MpegAudioInfo g{};
    // The next header must keep the first frame's sync, version, layer and sample rate as well as
    // parse.
    uint32_t more = SameStream(b + at, b + next) ? FrameLengthAt(b + next, n - next, g) : 0;
    if (more == 0) return false;
    ++confirmations;
    next += more;
  }
  return true;
}

// The first header of a stream again, for a free-format frame whose length
// is already known.
bool ReparseHeader(const uint8_t* f, size_t n, MpegAudioInfo& info) {
  // Free-format headers carry bitrate index 0, which the fixed parser rejects, so index 1 is put
  // in its place to get version, layer, mode and padding; the measured bitrate and length are
  // restored afterwards.
  if (!info.freeFormat) return ParseMpegAudioHeader(f, n, info);
  if (n < 4 || (f[2] & 0xF0) != 0) return false;
  double bitrate = info.bitrate;
  uint32_t length = info.frameLength;
  uint8_t probe[4] = {f[0], f[1], static_cast<uint8_t>(f[2] | 0x10), f[3]};
  if (!ParseMpegAudioHeader(probe, sizeof probe, info)) return false;
  info.bitrate = bitrate;
  info.frameLength = length;
  return true;
}

}  // namespace

int64_t FindConfirmedMpegAudioSync(const uint8_t* buffer, size_t length, size_t start) {
  int64_t fallback = -1;
  for (size_t i = start; i < length;) {
    int64_t found = FindMpegAudioSync(buffer, length, i);
    if (found < 0) break;
    size_t at = static_cast<size_t>(found);
    // Only the first candidate is remembered, and only if it lies within kSyncWindow bytes of the
    // buffer start.
    if (fallback < 0 && at < kSyncWindow) fallback = found;
    // An ID3 tag counts as found without confirmation, so the caller can skip over the tag.
    if (EqualNoCase(buffer + at, "ID3", 3) || Confirmed(buffer, length, at)) return found;
    i = at + 1;
  }
  return fallback;
}

bool ParseMpegAudioFreeFormat(const uint8_t* buffer, size_t length, MpegAudioInfo& info) {
  // Only headers with bitrate index 0 are free format.
  if (!buffer || length < 4 || (buffer[2] & 0xF0) != 0) return false;
  MpegAudioInfo h{};
  uint8_t probe[4] = {buffer[0], buffer[1], static_cast<uint8_t>(buffer[2] | 0x10), buffer[3]};
  if (!ParseMpegAudioHeader(probe, sizeof probe, h)) return false;
  // The largest free-format frames (Layer III at 640 kbit/s and 8 kHz) stay
  // under this.
  size_t limit = std::min<size_t>(length, 12000);
  size_t next = 0;
  for (size_t j = 21; j + 4 <= limit; ++j) {
    // The next header must match sync, version, layer, bitrate index and sample rate, ignoring the
    // protection bit; its padding and private bits may differ.
    if (buffer[j] == buffer[0] && (buffer[j + 1] & 0xFE) == (buffer[1] & 0xFE) && (buffer[j + 2] & 0xFC) == (buffer[2] & 0xFC)) {
      next = j;
      break;
    }
  }
  if (next == 0) return false;
  uint32_t slot = h.layer == 1 ? 4 : 1;
  // Example: MPEG-1 Layer III at 44100 Hz with the next header 1044 bytes on and no padding gives
  // 1044 / 144 × 44100 / 1000 ≈ 319.7 kbit/s.
  double unpadded = static_cast<double>(next) - h.padding * slot;
  double perSample = h.layer == 1 ? unpadded / 4 / 12 : h.layer == 2 || h.version == 1 ? unpadded / 144 : unpadded / 72;
  info.version = h.version;
  info.layer = h.layer;
  info.sampleRate = h.sampleRate;
  info.padding = h.padding;
  CopyText(info.channelMode, sizeof info.channelMode, h.channelMode);
  CopyText(info.modeExtension, sizeof info.modeExtension, h.modeExtension);
  info.bitrate = perSample * h.sampleRate / 1000;
  info.frameLength = static_cast<uint32_t>(next);
  info.freeFormat = true;
  return true;
}

bool WalkMpegAudioFrames(FileReader& reader, uint64_t start, uint64_t end, MpegAudioInfo& info) {
  // Only streams without a VBR header and with a known sample rate are walked; false leaves info
  // as it was.
  if (end <= start || info.hasXing || info.hasVbri || info.sampleRate <= 0) return false;
  uint8_t first[4] = {};
  reader.Seek(static_cast<int64_t>(start), 0);
  if (reader.Read(first, sizeof first, false) < sizeof first) return false;
  uint32_t slot = info.layer == 1 ? 4 : 1;
  uint32_t freeLength = info.frameLength - static_cast<uint32_t>(info.padding) * slot;
  struct Tally {
    uint64_t frames = 0, bytes = 0;
    bool varies = false;
  };
  // Frames from position on while they continue the first one's stream, at
  // most maxFrames of them, before limit.
  auto walk = [&](uint64_t position, uint64_t limit, uint64_t maxFrames, Tally& tally) {
    uint8_t h[4];
    while (tally.frames < maxFrames && position + 4 <= limit) {
      reader.Seek(static_cast<int64_t>(position), 0);
      if (reader.Read(h, sizeof h, false) < sizeof h || !SameStream(first, h)) return;
      uint32_t length;
      if (info.freeFormat) {
        if ((h[2] & 0xF0) != 0) return;
        length = freeLength + ((h[2] >> 1) & 1) * slot;
      } else {
        MpegAudioInfo g{};
        if (!ParseMpegAudioHeader(h, sizeof h, g)) return;
        length = g.frameLength;
        if ((h[2] & 0xF0) != (first[2] & 0xF0)) tally.varies = true;
      }
      // A length under four bytes, or a frame running past limit, ends the walk, so no partial
      // frame is counted.
      if (length < 4 || position + length > limit) return;
      ++tally.frames;
      tally.bytes += length;
      position += length;
    }
  };
  Tally probe;
  walk(start, end, 256, probe);
  // When the first 256 frames all share the first frame's bitrate index, the stream stays constant
  // bitrate and nothing changes.
  if (!probe.varies) return false;
  Tally tally;
  // Streams up to kMpegAudioFullWalkBytes are walked frame by frame; longer ones are sampled.
  bool sampled = end - start > kMpegAudioFullWalkBytes;
  if (!sampled) {
    walk(start, end, UINT64_MAX, tally);
  } else {
    // Sixteen stretches spread over the stream, each from a header the next
    // frames confirm: the average frame size gives the count.
    constexpr int kSamples = 16;
    std::vector<uint8_t> window(16 * 1024);
    for (int k = 0; k < kSamples; ++k) {
      // The 16 stretches start at equal fractions of the range; a stretch with no confirmed header
      // from the same stream is left out.
      uint64_t at = start + (end - start) / kSamples * static_cast<uint64_t>(k);
      reader.Seek(static_cast<int64_t>(at), 0);
      size_t got = reader.Read(window.data(), window.size(), false);
      int64_t sync = FindConfirmedMpegAudioSync(window.data(), got, 0);
      if (sync < 0 || static_cast<size_t>(sync) + 4 > got || !SameStream(first, window.data() + sync)) continue;
      Tally part;
      walk(at + static_cast<uint64_t>(sync), end, 512, part);
      tally.frames += part.frames;
      tally.bytes += part.bytes;
    }
    if (tally.frames == 0 || tally.bytes == 0) return false;
    double perFrame = static_cast<double>(tally.bytes) / static_cast<double>(tally.frames);
    // Example: 10,000,000 bytes with sampled frames averaging 417.96 bytes give about 23,926
    // frames, and bytes is set to the whole range.
    tally.frames = static_cast<uint64_t>(static_cast<double>(end - start) / perFrame + 0.5);
    tally.bytes = end - start;
  }
  uint32_t samples = MpegAudioSamplesPerFrame(info);
  if (tally.frames == 0 || samples == 0) return false;
  double seconds = static_cast<double>(tally.frames) * samples / info.sampleRate;
  // bitrate is in kbit/s: 23,926 frames of 1152 samples at 44100 Hz last about 625.0 s, so
  // 10,000,000 bytes give about 128.0 kbit/s.
  info.bitrate = static_cast<double>(tally.bytes) * 8 / seconds / 1000;
  info.cbrFrameCount = tally.frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(tally.frames);
  // A sampled count is marked as an estimate in the bitrate mode text.
  CopyText(info.bitrateMode, sizeof info.bitrateMode, sampled ? "VBR(est.)" : "VBR");
  info.streamSize = tally.bytes;
  if (info.computeDuration) info.duration = seconds;
  return true;
}

int64_t FindMpegAudioSync(const uint8_t* buffer, size_t length, size_t start) {
  if (!buffer || length < 5) return -1;
  for (size_t i = start; i < length && length - i >= 5; ++i) {
    // The start of an ID3 tag is returned as a hit, so callers must test for it.
    if (EqualNoCase(buffer + i, "ID3", 3)) return static_cast<int64_t>(i);
    uint8_t b0 = buffer[i], b1 = buffer[i + 1], b2 = buffer[i + 2];
    if (b0 != 0xFF || (b1 & 0xE0) != 0xE0) continue;
    // The reserved version value 01 and the reserved layer value 00 are rejected.
    if ((b1 & 0x18) == 0x08 || (b1 & 0x06) == 0x00) continue;
    // Bitrate index 15 and sample-rate index 3 are invalid; bitrate index 0, free format, passes
    // here.
    if ((b2 & 0xF0) == 0xF0 || (b2 & 0x0C) == 0x0C) continue;
    return static_cast<int64_t>(i);
  }
  return -1;
}

bool ParseMpegAudioHeader(const uint8_t* bytes, size_t length, MpegAudioInfo& info) {
  if (!bytes || length < 4) return false;
  BitText bits(bytes, 4);
  bits.Skip(11);
  uint64_t version = bits.Take(2);
  uint64_t layer = bits.Take(2);
  bits.Skip(1);
  uint64_t rateIndex = bits.Take(4);
  uint64_t srIndex = bits.Take(2);
  uint64_t padding = bits.Take(1);
  bits.Skip(1);
  uint64_t mode = bits.Take(2);
  uint64_t extension = bits.Take(2);

  // The two-bit version field maps 0 to 2.5 (stored as 25), 2 to 2 and 3 to 1, with 1 reserved;
  // the layer field maps 1, 2 and 3 to III, II and I.
  static constexpr int16_t kVersions[4] = {25, 0, 2, 1};
  static constexpr int16_t kLayers[4] = {0, 3, 2, 1};
  // Free format, bitrate index 0, is rejected here and left to ParseMpegAudioFreeFormat.
  if (kVersions[version] == 0 || kLayers[layer] == 0 || rateIndex == 0 || rateIndex == 15 || srIndex == 3)
    return false;
  info.version = kVersions[version];
  info.layer = kLayers[layer];

  const int* table;
  if (info.version == 1) {
    table = info.layer == 1 ? kMpeg1Layer1 : info.layer == 2 ? kMpeg1Layer2 : kMpeg1Layer3;
  } else if (info.version == 2) {
    table = info.layer == 1 ? kMpeg2Layer1 : kMpeg2Layer23;
  } else {
    table = kMpeg2Layer23;
  }
  // bitrate is in kbit/s. Example: FF FB 90 64 is MPEG-1 Layer III with bitrate index 9 (128
  // kbit/s) and sample-rate index 0 (44100 Hz), in joint stereo with extension MS, giving a
  // 417-byte frame.
  info.bitrate = table[rateIndex - 1];

  static constexpr double kRates[3] = {44100, 48000, 32000};
  // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them.
  info.sampleRate = kRates[srIndex] / (info.version == 1 ? 1 : info.version == 2 ? 2 : 4);
  info.padding = static_cast<int32_t>(padding);

  static constexpr const char* kModes[4] = {"Stereo", "JointStereo", "DualChannel", "Mono"};
  CopyText(info.channelMode, sizeof info.channelMode, kModes[mode]);
  info.modeExtension[0] = '\0';
  if (mode == 1) {
    static constexpr const char* kBands[4] = {"4-31", "8-31", "12-31", "16-31"};
    static constexpr const char* kLayer3[4] = {"", "I", "MS", "I+MS"};
    CopyText(info.modeExtension, sizeof info.modeExtension, info.layer == 3 ? kLayer3[extension] : kBands[extension]);
  }
  info.frameLength = MpegAudioFrameLength(info);
  return true;
}

uint32_t MpegAudioSamplesPerFrame(const MpegAudioInfo& info) {
  if (info.layer == 1) return 384;
  if (info.layer == 2) return 1152;
  // A Layer III frame holds half as many samples in MPEG-2 and 2.5.
  if (info.layer == 3) return info.version == 1 ? 1152 : 576;
  return 0;
}

uint32_t MpegAudioFrameLength(const MpegAudioInfo& info) {
  if (info.sampleRate <= 0 || info.bitrate <= 0) return 0;
  double perSample = 1000.0 * info.bitrate / info.sampleRate;
  // Layer I frames are whole four-byte slots.
  if (info.layer == 1) return (static_cast<uint32_t>(12 * perSample) + static_cast<uint32_t>(info.padding)) * 4;
  if (info.layer == 2 || (info.layer == 3 && info.version == 1))
    return static_cast<uint32_t>(144 * perSample + info.padding);
  if (info.layer == 3) return static_cast<uint32_t>(72 * perSample + info.padding);
  return 0;
}

double MpegAudioDuration(const MpegAudioInfo& info) {
  if (info.streamSize == 0 || info.bitrate <= 0) return 0;
  // Example: 4,000,000 bytes at 128 kbit/s give 250 s; an unknown size or bitrate gives 0.
  return static_cast<double>(info.streamSize) * 8 / (info.bitrate * 1000);
}

bool ParseMpegAudioVbrHeader(MpegAudioInfo& info, const uint8_t* frame, size_t length) {
  if (!frame) return false;
  uint64_t skipped = 0;
  // ID3v2 tags at the start of the frame data are skipped by their declared sizes; tags claiming
  // more than the data hold reject the frame.
  while (skipped + 10 <= length && EqualNoCase(frame + skipped, "ID3", 3))
    skipped += uint64_t{Id3v2BodySize(frame + skipped)} + 10;
  if (skipped > length) return false;
  size_t n = length - static_cast<size_t>(skipped);
  std::vector<uint8_t> copy(n + kVbrPadding, 0);
  if (n) std::memcpy(copy.data(), frame + skipped, n);
  const uint8_t* f = copy.data();

  // The header is parsed again from the copy, past any skipped tags, and refills info; for free
  // format, the measured bitrate and length are kept.
  if (!ReparseHeader(f, n, info)) return false;

  uint32_t headerFrames = 0;
  // A VBRI header is looked for at offset 36 of the frame in every mode and version.
  if (EqualNoCase(f + 36, "VBRI", 4)) {
    info.hasVbri = true;
    CopyText(info.bitrateMode, sizeof info.bitrateMode, "VBR");
    CopyText(info.vbrHeaderName, sizeof info.vbrHeaderName, "VBRI");
    info.vbriQuality = ReadU16BE(f, 44);
    uint32_t bytes = ReadU32BE(f, 46);
    if (bytes) info.streamSize = bytes;
    info.vbriFrames = ReadU32BE(f, 50);
    headerFrames = info.vbriFrames;
  } else {
    bool mono = std::strcmp(info.channelMode, "Mono") == 0;
    // The Xing/Info header follows the side information, which is shorter in mono and in MPEG-2
    // and 2.5, giving offsets of 36, 21 or 13 bytes from the frame start.
    size_t at = info.version == 1 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    bool xing = EqualNoCase(f + at, "Xing", 4);
    if (xing || EqualNoCase(f + at, "Info", 4)) {
      info.hasXing = true;
      CopyText(info.bitrateMode, sizeof info.bitrateMode, "VBR");
      CopyText(info.vbrHeaderName, sizeof info.vbrHeaderName, xing ? "Xing" : "LAME-Info");
      // Each flag bit marks an optional field, in order: frame count, byte count, a 100-byte table
      // and a quality value; p steps past each field present, and the LAME tag follows them.
      uint32_t flags = ReadU32BE(f, at + 4);
      size_t p = at + 8;
      if (flags & 1) {
        info.xingFrames = ReadU32BE(f, p);
        headerFrames = info.xingFrames;
        p += 4;
      }
      if (flags & 2) {
        uint32_t bytes = ReadU32BE(f, p);
        // A count of 0 says nothing: the caller's stream size stays.
        if (bytes) info.streamSize = bytes;
        p += 4;
      }
      if (flags & 4) p += 100;
      if (flags & 8) p += 4;

      const uint8_t* tag = f + p;
      if (EqualNoCase(tag, "LAME", 4)) {
        // The nine bytes from "LAME" on are kept as the version text, with non-printable bytes
        // turned into spaces.
        std::memcpy(info.lameVersion, tag, 9);
        info.lameVersion[9] = '\0';
        for (char& c : info.lameVersion)
          if (c != '\0' && (static_cast<uint8_t>(c) < 0x20 || static_cast<uint8_t>(c) > 0x7E)) c = ' ';
        // A LAME version that fails the check is shown only as an encoder name of up to 20
        // printable characters, without the tag fields.
        if (!LameTagVersionKnown(info.lameVersion)) {
          CopyPrintable(info.encoderName, sizeof info.encoderName, tag, 20);
        } else {
          info.hasLame = true;
          info.lameRevision = tag[9] >> 4;
          uint32_t method = tag[9] & 0x0F;
          LameMethodText(info.lameVbrMethod, sizeof info.lameVbrMethod, method);
          // Method 1 marks constant bitrate and overrides the VBR mode; method 2 holds the ABR
          // target in byte 20, and the other methods hold the minimum bitrate there.
          if (method == 1) {
            CopyText(info.bitrateMode, sizeof info.bitrateMode, "CBR");
            info.lameAbrBitrate = 0;
            info.lameMinBitrate = static_cast<uint32_t>(info.bitrate);
          } else if (method == 2) {
            info.lameAbrBitrate = tag[20];
            info.lameMinBitrate = 0;
          } else {
            info.lameAbrBitrate = 0;
            info.lameMinBitrate = tag[20];
          }
          CopyText(info.lameStereoMode, sizeof info.lameStereoMode, kLameStereoModes[(tag[24] >> 2) & 7]);
        }
      } else if (IsNameStart(tag[0])) {
        CopyPrintable(info.encoderName, sizeof info.encoderName, tag, 20);
      } else if (IsNameStart(tag[-4])) {
        CopyPrintable(info.encoderName, sizeof info.encoderName, tag - 4, 20);
      }
    }
  }

  if (!info.hasVbri && !info.hasXing) {
    CopyText(info.bitrateMode, sizeof info.bitrateMode, "CBR");
    // Without a VBR header the stream counts as constant bitrate, and the frame count is the
    // stream size over the first frame's length, capped at UINT32_MAX.
    uint64_t frames = info.frameLength ? info.streamSize / info.frameLength : 0;
    info.cbrFrameCount = frames > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(frames);
  } else if (std::strcmp(info.bitrateMode, "VBR") == 0 && headerFrames > 1 && info.streamSize != 0) {
    // Without a byte count in the header the caller's stream size stands in.
    uint32_t samples = MpegAudioSamplesPerFrame(info);
    // Example: Layer III at 44100 Hz with 500,000 bytes over 1001 frames gives 500 bytes per frame
    // × 8 × 44100 / 1152 ≈ 153.1 kbit/s; a LAME CBR method has already changed the mode, so the
    // header's rate stays.
    info.bitrate = 0.001 * info.sampleRate * (static_cast<double>(info.streamSize) / (headerFrames - 1)) * 8 / samples;
  }
  return true;
}

bool AnalyzeMpegAudioStream(MpegAudioInfo& info, FileReader& reader) {
  // The end of the file is searched for tags only when a stream size is known.
  info.tags.searchEnd = info.streamSize != 0;
  if (!info.tags.scanned) FindTags(reader, info.tags);
  auto subtract = [&](uint64_t n) { info.streamSize = info.streamSize > n ? info.streamSize - n : 0; };
  if (info.tags.hasId3v1) subtract(info.tags.id3v1Size);
  if (info.tags.hasApe) subtract(info.tags.apeSize);
  if (info.tags.hasLyrics3) subtract(info.tags.lyrics3Size);
  if (info.tags.hasId3v2) {
    // After an ID3v2 tag, the reader moves to the tag's end and then on by firstFrameOffset from
    // there.
    reader.Seek(static_cast<int64_t>(info.tags.id3v2Offset + info.tags.id3v2Size), 0);
    subtract(info.tags.id3v2Size);
  }
  reader.Seek(info.firstFrameOffset, 1);

  uint8_t header[16] = {};
  size_t got = reader.Read(header, sizeof header, false);
  // The sync search also stops at ID3v2 tags behind other data. "ID3" itself
  // reads as a valid MPEG-2.5 header, so the tags are passed over first.
  for (int k = 0; k < kMaxInnerTags && got >= 10 && EqualNoCase(header, "ID3", 3); ++k) {
    reader.Seek(int64_t{Id3v2BodySize(header)} + 10, 1);
    std::memset(header, 0, sizeof header);
    got = reader.Read(header, sizeof header, false);
  }
  if (!ParseMpegAudioHeader(header, got, info)) {
    // Free format: the frame runs to the next header like it.
    std::vector<uint8_t> ahead(16 * 1024, 0);
    size_t k = reader.Read(ahead.data(), ahead.size(), false);
    if (!ParseMpegAudioFreeFormat(ahead.data(), k, info)) return false;
  }
  info.firstFramePosition = reader.Tell();

  // The first frame is read at its full length so that the VBR headers inside it can be found.
  std::vector<uint8_t> frame(info.frameLength, 0);
  size_t n = reader.Read(frame.data(), frame.size(), true);
  ParseMpegAudioVbrHeader(info, frame.data(), n);

  // The duration from size and bitrate is set here; a later frame walk may replace it.
  if (info.streamSize != 0 && info.computeDuration) info.duration = MpegAudioDuration(info);
  return true;
}

// The typed facts behind the MPEG audio line.
static void FillMpegAudioStream(const MpegAudioInfo& info, StreamDescription& s) {
  static const char* const kLayers[] = {"", "mp1", "mp2", "mp3"};
  if (info.layer >= 1 && info.layer <= 3) s.codec = kLayers[info.layer];
  SetPositive(s.sampleRate, info.sampleRate);
  // Any mode other than Mono counts as two channels, and the bitrate is stored in bit/s.
  SetChannels(s, std::strcmp(info.channelMode, "Mono") == 0 ? 1.0 : 2.0);
  SetPositive(s.bitRate, info.bitrate * 1000);
  // constantBitRate is left unset for any other mode text, such as "VBR(est.)".
  if (std::strcmp(info.bitrateMode, "CBR") == 0) s.constantBitRate = true;
  if (std::strcmp(info.bitrateMode, "VBR") == 0) s.constantBitRate = false;
}
void DescribeMpegAudio(char* out, size_t size, const MpegAudioInfo& info) {
  if (StreamDescription* s = TargetStream()) FillMpegAudioStream(info, *s);
  if (size == 0) return;
  // The template key follows a fixed priority: VBRI, then LAME, then Xing, then CBR with or
  // without a frame count.
  const char* key = info.hasVbri ? "VBRI"
                    : info.hasLame ? "LAME"
                    : info.hasXing ? "XING"
                    : info.cbrFrameCount ? "CBR1"
                                         : "CBR2";
  Description d("MP3", key);
  d.SetText("#version#", info.version == 1 ? "1" : info.version == 2 ? "2" : "2.5");
  d.SetText("#layer#", info.layer == 1 ? "I" : info.layer == 2 ? "II" : "III");
  d.Set("#sampleratek#", "%.2f", info.sampleRate * 0.001);
  d.Set("#samplerate#", "%lld", WholeNumber(info.sampleRate));
  d.Set("#bitratek#", "%.2f", info.bitrate);
  d.Set("#bitrate#", "%.2f", info.bitrate * 1000);
  d.SetText("#bitratemode#", info.bitrateMode[0] ? info.bitrateMode : "CBR");
  if (info.modeExtension[0]) {
    d.Set("#channel#", "%s/%s", info.channelMode, info.modeExtension);
  } else {
    d.SetText("#channel#", info.channelMode);
  }
  if (info.hasVbri) {
    d.SetText("#vbrformat#", info.vbrHeaderName);
    d.Set("#frame#", "%d", static_cast<int>(info.vbriFrames));
    d.Set("#vbri-qr#", "%d", static_cast<int>(info.vbriQuality));
  } else if (info.hasXing) {
    d.SetText("#vbrformat#", info.vbrHeaderName);
    d.Set("#frame#", "%d", static_cast<int>(info.xingFrames));
    // No encoder text: the placeholder goes rather than show itself.
    d.SetText("#encname#", info.encoderName);
  } else if (info.cbrFrameCount) {
    d.Set("#frame#", "%d", static_cast<int>(info.cbrFrameCount));
  }
  if (info.hasLame) {
    d.SetText("#lame-version#", info.lameVersion);
    d.SetText("#lame-vbrmode#", info.lameVbrMethod);
    d.SetText("#lame-channel#", info.lameStereoMode);
    uint32_t rate = std::strcmp(info.lameVbrMethod, "ABR") == 0 ? info.lameAbrBitrate : info.lameMinBitrate;
    d.Set("#lame-bitratek#", "%d", static_cast<int>(rate));
    d.Set("#lame-bitrate#", "%d", static_cast<int>(rate * 1000));
  }
  CopyText(out, size, d.Text());
}

void AddMpegAudioDescription(MediaInfo& media, const MpegAudioInfo& info) {
  char line[PROBEX_TEXT_BYTES];
  DescribeMpegAudio(line, sizeof line, info);
  AddAudioText(media, line);
  DescribeTags(line, sizeof line, info.tags);
  // The tag line is added only when DescribeTags wrote something.
  if (line[0]) AddExtraText(media, line);
  media.duration = info.duration;
}

void AnalyzeMpegAudio(MediaInfo& media, FileReader& reader) {

  MpegAudioInfo info{};
  info.tags.searchEnd = true;
  FindTags(reader, info.tags);
  uint64_t audioStart = 0;
  if (info.tags.hasId3v2) {
    audioStart = info.tags.id3v2Offset + info.tags.id3v2Size;
    reader.Seek(static_cast<int64_t>(audioStart), 0);
    // More than one ID3v2 tag adds an extra line giving their count.
    if (info.tags.id3v2Count > 1) {
      char text[PROBEX_TEXT_BYTES];
      FormatText(text, sizeof text, msg::kManyId3v2, info.tags.id3v2Count);
      AddExtraText(media, text);
    }
  }

  // Junk before the first frame (a broken tag, a downloader's zero run) is
  // passed over up to a frame that the next ones confirm.
  std::vector<uint8_t> window(kMpegAudioResyncWindow, 0);
  size_t got = reader.Read(window.data(), window.size(), false);
  int64_t offset = FindConfirmedMpegAudioSync(window.data(), got, 0);
  // With no confirmed frame and no early candidate in the window, the analysis stops with an
  // error.
  if (offset < 0) {
    SetErrorText(media, msg::kMp3NoHeader);
    return;
  }
  info.firstFrameOffset = static_cast<uint32_t>(offset);
  info.computeDuration = true;
  info.streamSize = media.fileSize;
  // Bytes skipped before the first frame are reported with their count.
  if (offset != 0) {
    char text[PROBEX_TEXT_BYTES];
    FormatText(text, sizeof text, msg::kInvalidData, static_cast<int>(offset));
    AddExtraText(media, text);
  }

  // The reader goes back to the audio start, because AnalyzeMpegAudioStream moves on by
  // firstFrameOffset itself.
  reader.Seek(static_cast<int64_t>(audioStart), 0);
  if (!AnalyzeMpegAudioStream(info, reader)) {
    SetErrorText(media, msg::kMp3BadHeader);
    return;
  }
  // Without a VBR header, frames that change rate are counted: the audio
  // runs from the first frame to the tags at the end.
  uint64_t audioEnd = audioStart + info.streamSize;
  // The walk runs only when the first frame starts inside the audio range; it may replace the
  // bitrate, frame count, stream size and duration.
  if (!info.hasXing && !info.hasVbri && info.firstFramePosition < audioEnd)
    WalkMpegAudioFrames(reader, info.firstFramePosition, audioEnd, info);
  AddMpegAudioDescription(media, info);
}

}  // namespace probex
