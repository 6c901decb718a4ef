/*
 * Walks the blocks of a WavPack file to find its audio format, sample count and flags, then
 * describes it. AnalyzeWavPack finds tags to bound the audio between a leading ID3v2 tag and the
 * end tags. WalkWavPackBlocks reads each 32-byte block header and hands the block's sub-blocks to
 * WalkSubBlocks, which gathers state into a shared BlockWalk and into WavPackInfo. The WAVE fields
 * come from the RIFF header a block embeds, or, when there is none, are built from the first
 * block's flags.
 */
#include "wavpack.h"

#include <iterator>

#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/stream_description.h"
#include "../core/templates.h"
#include "../core/text.h"
#include "audio_file.h"

namespace probex {

namespace {

constexpr size_t kBlockHeaderBytes = 32;
// A block's size field counts everything after its first 8 bytes.
constexpr uint32_t kMinBlockSize = kBlockHeaderBytes - 8;

constexpr uint32_t kFlagHybrid = 0x08;
constexpr uint32_t kFlagJointStereo = 0x10;
constexpr uint32_t kFlagInitialBlock = 0x800;
constexpr uint32_t kUnknownSamples = 0xFFFFFFFF;

constexpr uint8_t kIdMask = 0x3F;
constexpr uint8_t kIdLarge = 0x80;
constexpr uint8_t kIdFirstCritical = 0x0E;  // below: decoder data the walk skips
constexpr uint8_t kIdOptional = 0x20;
constexpr uint8_t kIdAudioBitstream = 0x0A;
constexpr uint8_t kIdChannelInfo = 0x0D;
constexpr uint8_t kIdRiffHeader = 0x21;
constexpr uint8_t kIdRiffTrailer = 0x22;
constexpr uint8_t kIdSampleRate = 0x27;

constexpr uint32_t kFlagMono = 0x04;
constexpr uint32_t kFlagFloat = 0x80;
// Indexed by the 4-bit rate field of the flags; index 15 falls past the table, and the custom rate
// sub-block is used instead.
constexpr uint32_t kSampleRates[] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                     32000, 44100, 48000, 64000, 88200, 96000, 192000};

// What the walk needs of a RIFF header: the fmt chunk is looked for, as a
// JUNK or other chunk may come first.
constexpr size_t kRiffHeaderWindow = 1024;

// Steps from chunk to chunk after the 12-byte prefix and pads odd sizes by one, so a JUNK chunk of
// 28 bytes moves p from 12 to 48. Returns false when no fmt chunk lies in the n bytes or its 16
// bytes are cut off; the name match ignores case.
bool ReadFormatChunk(const uint8_t* riff, size_t n, WavPackInfo::WaveFields& format) {
  size_t p = 12;  // "RIFF", size, "WAVE"
  while (p + 8 <= n) {
    uint64_t size = ReadU32LE(riff, p + 4);
    if (EqualNoCase(riff + p, "fmt ", 4)) {
      if (p + 8 + 16 > n) return false;
      const uint8_t* f = riff + p + 8;
      format.formatTag = static_cast<uint16_t>(ReadU16LE(f, 0));
      format.channels = static_cast<uint16_t>(ReadU16LE(f, 2));
      format.sampleRate = ReadU32LE(f, 4);
      format.averageBytesPerSecond = ReadU32LE(f, 8);
      format.blockAlign = static_cast<uint16_t>(ReadU16LE(f, 12));
      format.bitsPerSample = static_cast<uint16_t>(ReadU16LE(f, 14));
      return true;
    }
    p += 8 + size + (size & 1);
  }
  return false;
}

// State shared across all blocks of one walk; channel info and custom rate keep the first non-zero
// value found, and totalSamples starts as unknown.
struct BlockWalk {
  bool riffFound = false;
  // Raw WavPack (no RIFF header, as FFmpeg and "wavpack -r" write it) is
  // described from its first block instead; a correction file has no audio
  // bitstream and stays an error.
  bool audioSeen = false;
  uint32_t firstFlags = 0;
  bool haveFirstFlags = false;
  uint32_t channelInfo = 0;
  uint32_t customRate = 0;
  uint64_t totalSamples = kUnknownSamples;
  uint64_t countedSamples = 0;  // of the blocks, for a file that did not know its length
};

// The sub-blocks of one block, from the reader's position to end.
bool WalkSubBlocks(WavPackInfo& info, FileReader& reader, uint64_t end, BlockWalk& walk) {
  // Each pass seeks to the sub-block's start, so a case that reads only part of its data, or none
  // of it, still lands on the next one; the loop also stops at the file's end.
  uint64_t pos = reader.Tell();
  while (pos + 2 <= end && pos < reader.Size()) {
    reader.Seek(static_cast<int64_t>(pos), 0);
    uint8_t head[4] = {};
    reader.Read(head, 2);
    // The low six bits name the sub-block. With bit 0x80 set, the length is the 24-bit value in
    // bytes 1 to 3 instead of byte 1. Lengths count 16-bit words, so {0x8A, 0x10, 0, 0} is an
    // audio bitstream of 32 data bytes behind a 4-byte head.
    uint8_t id = head[0] & kIdMask;
    uint64_t words = head[1];
    uint64_t headBytes = 2;
    if (head[0] & kIdLarge) {
      reader.Read(head + 2, 2);
      words = ReadU24LE(head, 1);
      headBytes = 4;
    }
    uint64_t dataBytes = words * 2;
    if (id == kIdRiffHeader) {
      uint8_t riff[kRiffHeaderWindow] = {};
      size_t n = reader.Read(riff, dataBytes < sizeof riff ? static_cast<size_t>(dataBytes) : sizeof riff);
      ReadFormatChunk(riff, n, info.format);
      // Set even when the window holds no fmt chunk; this ends the per-block flag updates and
      // rules out the fallback from flags.
      walk.riffFound = true;
    } else if (id == kIdAudioBitstream) {
      walk.audioSeen = true;
    } else if (id == kIdChannelInfo && dataBytes >= 1 && walk.channelInfo == 0) {
      // The first byte of the channel info is taken as the channel count.
      walk.channelInfo = reader.ReadByte();
    } else if (id == kIdSampleRate && dataBytes >= 3 && walk.customRate == 0) {
      uint8_t rate[3] = {};
      reader.Read(rate, sizeof rate);
      walk.customRate = ReadU24LE(rate, 0);
    } else if (id == kIdRiffTrailer) {
      uint8_t trailer[12] = {};
      size_t n = reader.Read(trailer, dataBytes < sizeof trailer ? static_cast<size_t>(dataBytes) : sizeof trailer);
      // The trailer counts only when all 12 bytes are read and bytes 8 to 11 say INFO, without
      // regard to case.
      if (n == sizeof trailer && EqualNoCase(trailer + 8, "INFO", 4)) info.tags.hasInfoTag = true;
    } else if (id >= kIdFirstCritical && !(id & kIdOptional)) {
      // Data a decoder must understand and this walk does not.
      FormatText(info.error, sizeof info.error, msg::kWavPackBadBlockType, id);
      return false;
    }
    // Other ids: decoder data, or optional data this walk needs not.
    pos += headBytes + dataBytes;
  }
  return true;
}

// The WAVE fields of a raw WavPack stream, from its first block's flags.
void DescribeFromFlags(const BlockWalk& walk, WavPackInfo::WaveFields& format) {
  uint32_t flags = walk.firstFlags;
  // E.g. low flag bits of 1 and rate index 9 give 2 bytes per sample, 16 bits and 44100 Hz; in
  // stereo, blockAlign is 4 and the average is 176400 bytes per second.
  uint32_t bytes = (flags & 3) + 1;
  uint32_t rateIndex = (flags >> 23) & 0xF;
  format.formatTag = (flags & kFlagFloat) ? 3 : 1;
  // Channel info wins; otherwise the mono flag picks 1 channel or 2.
  format.channels = static_cast<uint16_t>(walk.channelInfo ? walk.channelInfo : (flags & kFlagMono) ? 1 : 2);
  format.sampleRate = rateIndex < std::size(kSampleRates) ? kSampleRates[rateIndex] : walk.customRate;
  format.bitsPerSample = static_cast<uint16_t>(bytes * 8);
  format.blockAlign = static_cast<uint16_t>(bytes * format.channels);
  format.averageBytesPerSecond = format.sampleRate * format.blockAlign;
}

}  // namespace

bool WalkWavPackBlocks(WavPackInfo& info, FileReader& reader, uint64_t audioEnd) {
  BlockWalk walk;
  for (;;) {
    uint64_t start = reader.Tell();
    uint8_t header[kBlockHeaderBytes] = {};
    size_t got = reader.Read(header, sizeof header);
    // The walk ends without error on a short read, or when the header just read ends at or past
    // audioEnd, so a block whose header reaches into the end tags is not walked.
    if (got < sizeof header || reader.Tell() >= audioEnd || reader.AtEnd()) break;
    uint32_t blockSize = ReadU32LE(header, 4);
    // The magic compares without regard to case; a size below 24 cannot cover the header, and the
    // error reports the block's offset.
    if (!EqualNoCase(header, "wvpk", 4) || blockSize < kMinBlockSize) {
      FormatText(info.error, sizeof info.error, msg::kWavPackNoBlock, static_cast<unsigned long long>(start));
      return false;
    }
    uint32_t flags = ReadU32LE(header, 24);
    if (!walk.haveFirstFlags) {
      walk.firstFlags = flags;
      walk.haveFirstFlags = true;
      // The first block's count serves files without a RIFF header; below, it is replaced by the
      // count of the block that carries one.
      uint64_t first = ReadU32LE(header, 12);
      if (first != kUnknownSamples && header[11]) first += (uint64_t{header[11]} << 32) - header[11];
      walk.totalSamples = first;
    }
    if (!walk.riffFound) {  // the block that carries the RIFF header describes the file
      // Overwritten by each block up to and including the one with the RIFF header, whose flags
      // then stay; without one, the last block's flags stay.
      info.isHybrid = (flags & kFlagHybrid) != 0;
      info.isJointStereo = (flags & kFlagJointStereo) != 0;
    }
    // Files of more than 2^32 samples keep the high bits in byte 11.
    uint64_t total = ReadU32LE(header, 12);
    // E.g. a low word of 5 with byte 11 equal to 1 gives 5 + 4294967296 - 1 = 4294967300 samples;
    // the unknown marker is left as it is.
    if (total != kUnknownSamples && header[11]) total += (uint64_t{header[11]} << 32) - header[11];
    uint64_t end = start + 8 + blockSize;
    bool hadRiff = walk.riffFound;
    if (!WalkSubBlocks(info, reader, end, walk)) return false;
    if (walk.riffFound && !hadRiff) walk.totalSamples = total;
    // Blocks with the initial flag add their own sample count from offset 20; this sum is used
    // when the total stays unknown.
    if (flags & kFlagInitialBlock) walk.countedSamples += ReadU32LE(header, 20);
    // The next block is found from the size field, not from where the sub-block walk stopped.
    reader.Seek(static_cast<int64_t>(end), 0);
  }
  if (!walk.riffFound) {
    // Without a RIFF header, only a stream that showed an audio bitstream is described.
    if (!walk.audioSeen) {
      CopyText(info.error, sizeof info.error, msg::kWavPackNoRiff);
      return false;
    }
    DescribeFromFlags(walk, info.format);
  }
  char key[8];
  FormatText(key, sizeof key, "%04X", info.format.formatTag);
  LookupCodec(info.codecName, sizeof info.codecName, "WAV", key);
  uint64_t samples = walk.totalSamples == kUnknownSamples ? walk.countedSamples : walk.totalSamples;
  if (info.computeDuration) {
    info.duration = SafeDivide(static_cast<double>(samples), info.format.sampleRate);
    info.bitrate = SafeDivide(info.streamSize * 8.0, info.duration);
  }
  // The version reads "4(Hybrid)" only when a hybrid file's correction file exists at the derived
  // path.
  if (info.isHybrid && FileExists(info.correctionPath))
    CopyText(info.versionText, sizeof info.versionText, "4(Hybrid)");
  return true;
}

void AnalyzeWavPack(MediaInfo& info, FileReader& reader) {
  WavPackInfo wv = {};
  CopyText(wv.versionText, sizeof wv.versionText, "4");
  wv.computeDuration = true;
  wv.tags.searchEnd = true;
  FindTags(reader, wv.tags);
  const TagInfo& tags = wv.tags;
  // End tags are cut from the end and a leading ID3v2 tag from the start; the block walk stops at
  // audioEnd.
  uint64_t audioEnd = SubtractOrZero(
      reader.Size(), uint64_t{tags.id3v1Size} + (tags.hasLyrics3 ? tags.lyrics3Size : 0) + (tags.hasApe ? tags.apeSize : 0));
  uint64_t audioStart = tags.hasId3v2 ? tags.id3v2Offset + tags.id3v2Size : 0;
  wv.streamSize = SubtractOrZero(audioEnd, audioStart);
  // The path is cleared when none can be made from the file's own path.
  if (!MakeCorrectionPath(info.path, ".wvc", wv.correctionPath)) wv.correctionPath[0] = u'\0';
  SkipLeadingId3v2(reader, tags);
  if (!WalkWavPackBlocks(wv, reader, audioEnd)) {
    SetErrorText(info, wv.error);
    return;
  }
  info.duration = wv.duration;

  Description d("WAVPACK", "AUDIO");
  d.SetText("#version#", wv.versionText);
  d.SetText("#hybrid#", wv.isHybrid ? "Lossy" : "Lossless");
  d.SetText("#codec#", wv.codecName);
  SetSampleRate(d, wv.format.sampleRate);
  d.Set("#bitdepth#", "%u", wv.format.bitsPerSample);
  d.Set("#channel#", "%u", wv.format.channels);
  if (StreamDescription* s = TargetStream()) {
    SetChannels(*s, wv.format.channels);
    SetPositive(s->bitsPerSample, wv.format.bitsPerSample);
  }
  SetBitrate(d, wv.bitrate);
  AddAudioText(info, d.Text());
  AddTagText(info, tags);
}

}  // namespace probex
