/*
 * Reads the first sync frame of a raw AC-3 or E-AC-3 stream and derives sample rate, channel
 * layout, service type, bit rate and a duration from the file size. AnalyzeAc3 reads the head of
 * the file once and closes the reader. FindAc3Sync then locates the sync word in the first 2048
 * bytes, and ParseAc3SyncInfo picks the AC-3 or E-AC-3 parser by the bsid field. Both parsers fill
 * the same Ac3Info through SetServiceType and SetChannels. DescribeAc3 copies the numbers into the
 * current stream description, when there is one, and renders the text line from the AC3/AUDIO
 * template.
 */
#include "ac3.h"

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

// Width of the sync search window at the start of the file; the rest of the read buffer only
// serves frames that begin inside it.
constexpr size_t kHeadBytes = 2048;
// Eight independent substreams of 4096-byte frames with a dependent one each.
constexpr size_t kReadBytes = 2048 + 16 * 4096;
// The longest path through ParseAc3 (acmod 7 with both mix levels) ends at bit 56, so 7 bytes hold
// every field it takes; FindAc3Sync also demands this many bytes after a candidate.
constexpr size_t kSyncInfoBytes = 7;
// Enough for every E-AC-3 bsi field up to the bit stream mode.
constexpr size_t kEac3BsiBytes = 96;
// Independent substreams (8) times their dependent ones (8 + 1).
constexpr int kMaxSubstreams = 72;

// Rates in kbit/s indexed by frmsizecod / 2, so codes 0..37 map onto these 19 entries.
constexpr uint32_t kBitrates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                    192, 224, 256, 320, 384, 448, 512, 576, 640};

// One entry per 3-bit acmod value; channels leaves out the LFE, which SetChannels adds as 0.1.
struct Mode {
  double channels;
  const char* config;
  const char* order;
};
constexpr Mode kModes[8] = {{2, "1+1", "Ch1+Ch2"}, {1, "1/0", "C"},       {2, "2/0", "L+R"},
                            {3, "3/0", "L+C+R"},   {3, "2/1", "L+R+S"},   {4, "3/1", "L+C+R+S"},
                            {4, "2/2", "L+R+SL+SR"}, {5, "3/2", "L+C+R+SL+SR"}};

// bsmod 0..6 reads the table directly; bsmod 7 depends on acmod, giving "VO" for acmod 1 and
// "Karaoke" otherwise, so kTypes[7] is never read.
void SetServiceType(Ac3Info& info, uint32_t bsmod, uint32_t acmod) {
  static constexpr const char* kTypes[8] = {"CM", "ME", "VI", "HI", "D", "C", "E", nullptr};
  const char* text = bsmod < 7 ? kTypes[bsmod] : (acmod == 1 ? "VO" : "Karaoke");
  CopyText(info.serviceType, sizeof info.serviceType, text);
}

// acmod must be 0..7 because it indexes kModes; for example acmod 7 with LFE gives 5.1 channels
// and "L+C+R+SL+SR+LFE", and Dolby Surround is appended after any LFE suffix.
void SetChannels(Ac3Info& info, uint32_t acmod, bool lfe, bool dolbySurround) {
  info.channels = kModes[acmod].channels;
  CopyText(info.channelConfig, sizeof info.channelConfig, kModes[acmod].config);
  CopyText(info.channelOrder, sizeof info.channelOrder, kModes[acmod].order);
  if (lfe) {
    info.channels += 0.1;
    AppendText(info.channelOrder, sizeof info.channelOrder, "+LFE");
  }
  if (dolbySurround) AppendText(info.channelOrder, sizeof info.channelOrder, ":Dolby Surround");
}

// Reads only the 7-byte window; on success it sets sampleRate, bitrate, frameSize, bsid, service
// type and channels, and on a reserved fscod or frmsizecod it writes info.error and returns false.
bool ParseAc3(Ac3Info& info, const uint8_t* bytes) {
  BitText bits(bytes, kSyncInfoBytes);
  bits.Skip(32);  // sync word, CRC
  uint32_t fscod = static_cast<uint32_t>(bits.Take(2));
  static constexpr uint32_t kRates[3] = {48000, 44100, 32000};
  if (fscod == 3) {
    FormatText(info.error, sizeof info.error, "[AC3] Unknown fscod(%d)", static_cast<int>(fscod));
    return false;
  }
  info.sampleRate = kRates[fscod];
  uint32_t frmsizecod = static_cast<uint32_t>(bits.Take(6));
  if (frmsizecod > 37) {
    FormatText(info.error, sizeof info.error, "[AC3] Unknown frmsizecod(%d)", static_cast<int>(frmsizecod));
    return false;
  }
  // Example: frmsizecod 30 or 31 both give kBitrates[15] = 448, so 448000 bit/s.
  info.bitrate = kBitrates[frmsizecod / 2] * 1000;
  // 16-bit words per frame: 2 * kbit/s at 48 kHz, 3 * at 32 kHz; 44.1 kHz pads one word.
  uint32_t words = fscod == 0 ? kBitrates[frmsizecod / 2] * 2
                   : fscod == 2 ? kBitrates[frmsizecod / 2] * 3
                                : kBitrates[frmsizecod / 2] * 320 / 147 + (frmsizecod & 1);
  // Example at 44.1 kHz with frmsizecod 31: 448 * 320 / 147 = 975 words plus 1 for the odd code,
  // giving 1952 bytes; at 48 kHz the same code gives 896 words, or 1792 bytes.
  info.frameSize = words * 2;
  info.bsid = static_cast<uint32_t>(bits.Take(5));
  uint32_t bsmod = static_cast<uint32_t>(bits.Take(3));
  uint32_t acmod = static_cast<uint32_t>(bits.Take(3));
  SetServiceType(info, bsmod, acmod);
  // The mix-level fields exist only for acmod 3, 5, 7 (centre) and 4..7 (surround); skipping them
  // keeps dsurmod and lfeon at the right bit positions.
  if ((acmod & 1) && acmod != 1) bits.Skip(2);  // centre mix level
  if (acmod & 4) bits.Skip(2);                 // surround mix level
  // dsurmod exists only in 2/0 mode, and only its value 2 marks the stream as Dolby Surround.
  uint32_t dsurmod = acmod == 2 ? static_cast<uint32_t>(bits.Take(2)) : 0;
  bool lfe = bits.Take(1) != 0;
  SetChannels(info, acmod, lfe, acmod == 2 && dsurmod == 2);
  return true;
}

// Header fields from the first 6 bytes of a frame, enough to chain the substreams that follow the
// first frame.
struct Eac3Frame {
  uint32_t strmtyp;
  uint32_t substreamid;
  uint32_t frameSize;  // bytes
  uint32_t bsid;
};

// The fields every E-AC-3 syncinfo/bsi starts with (ETSI TS 102 366 Annex E).
bool PeekEac3(const uint8_t* b, size_t length, Eac3Frame& frame) {
  // Example: a frame-size field of 767 gives (767 + 1) * 2 = 1536 bytes.
  if (length < 6 || b[0] != 0x0B || b[1] != 0x77) return false;
  frame.strmtyp = b[2] >> 6;
  frame.substreamid = (b[2] >> 3) & 7;
  frame.frameSize = ((((b[2] & 7u) << 8) | b[3]) + 1) * 2;
  frame.bsid = b[5] >> 3;
  return true;
}

// Walks the bsi in order up to the informational metadata to reach bsmod and dsurmod. It then adds
// the frames of the same time span to the size, so both frameSize and bitrate cover all
// substreams.
bool ParseEac3(Ac3Info& info, const uint8_t* bytes, size_t length) {
  info.isEac3 = true;
  // The bit reader is bounded by the bytes actually available, at most 96.
  size_t n = length < kEac3BsiBytes ? length : kEac3BsiBytes;
  BitText bits(bytes, n);
  bits.Skip(16);
  uint32_t strmtyp = static_cast<uint32_t>(bits.Take(2));
  bits.Skip(3);  // substream id
  uint32_t frameSize = (static_cast<uint32_t>(bits.Take(11)) + 1) * 2;
  uint32_t fscod = static_cast<uint32_t>(bits.Take(2));
  // Reduced-rate streams (fscod 3) carry no numblkscod and always have six blocks; numblkscod
  // stays 3 so the per-block branch below treats them as multi-block.
  uint32_t blocks = 6;
  uint32_t numblkscod = 3;
  if (fscod == 3) {
    uint32_t fscod2 = static_cast<uint32_t>(bits.Take(2));
    static constexpr uint32_t kHalfRates[3] = {24000, 22050, 16000};
    if (fscod2 == 3) {
      FormatText(info.error, sizeof info.error, "[AC3] Unknown fscod2(%d)", static_cast<int>(fscod2));
      return false;
    }
    info.sampleRate = kHalfRates[fscod2];
  } else {
    static constexpr uint32_t kRates[3] = {48000, 44100, 32000};
    static constexpr uint32_t kBlocks[4] = {1, 2, 3, 6};
    info.sampleRate = kRates[fscod];
    numblkscod = static_cast<uint32_t>(bits.Take(2));
    blocks = kBlocks[numblkscod];
  }
  uint32_t acmod = static_cast<uint32_t>(bits.Take(3));
  bool lfe = bits.Take(1) != 0;
  info.bsid = static_cast<uint32_t>(bits.Take(5));

  // Every skipped field must be consumed in order, because each later flag's position depends on
  // them; acmod 0 (1+1) repeats dialnorm and compr for the second channel.
  bits.Skip(5);                    // dialnorm
  if (bits.Take(1)) bits.Skip(8);  // compr
  if (acmod == 0) {
    bits.Skip(5);
    if (bits.Take(1)) bits.Skip(8);
  }
  // The channel map field exists only in dependent substreams (strmtyp 1).
  if (strmtyp == 1 && bits.Take(1)) bits.Skip(16);  // chanmap
  if (bits.Take(1)) {                               // mixing metadata
    if (acmod > 2) bits.Skip(2);
    if ((acmod & 1) && acmod > 2) bits.Skip(6);
    if (acmod & 4) bits.Skip(6);
    if (lfe && bits.Take(1)) bits.Skip(5);
    if (strmtyp == 0) {
      if (bits.Take(1)) bits.Skip(6);
      if (acmod == 0 && bits.Take(1)) bits.Skip(6);
      if (bits.Take(1)) bits.Skip(6);
      switch (bits.Take(2)) {
        case 1: bits.Skip(5); break;
        case 2: bits.Skip(12); break;
        // Mix-data bytes: a 5-bit count n gives n + 2 bytes, so n = 0 skips 16 bits.
        case 3: bits.Skip((bits.Take(5) + 2) * 8); break;
        default: break;
      }
      if (acmod < 2) {
        if (bits.Take(1)) bits.Skip(14);
        if (acmod == 0 && bits.Take(1)) bits.Skip(14);
      }
      if (bits.Take(1)) {
        // A single-block frame has one 5-bit field; otherwise each block carries its own presence
        // flag.
        if (numblkscod == 0) {
          bits.Skip(5);
        } else {
          for (uint32_t k = 0; k < blocks; ++k)
            if (bits.Take(1)) bits.Skip(5);
        }
      }
    }
  }
  // Without informational metadata bsmod stays 0, which is read as "CM", and Dolby Surround stays
  // off.
  uint32_t bsmod = 0, dsurmod = 0;
  if (bits.Take(1)) {  // informational metadata
    bsmod = static_cast<uint32_t>(bits.Take(3));
    bits.Skip(2);
    if (acmod == 2) dsurmod = static_cast<uint32_t>(bits.Take(2));
  }
  SetServiceType(info, bsmod, acmod);
  SetChannels(info, acmod, lfe, acmod == 2 && dsurmod == 2);

  // Further substreams of the same time span (dependent ones, other
  // programs) share the stream's bytes: their sizes count towards the rate.
  uint64_t total = frameSize;
  // Both counters start past the first frame; the loop adds at most 72 following frames that lie
  // wholly or partly inside the buffer.
  uint64_t at = frameSize;
  for (int k = 0; k < kMaxSubstreams; ++k) {
    Eac3Frame next;
    if (at >= length || !PeekEac3(bytes + at, length - at, next)) break;
    // A bsid outside 11..16 means the bytes at this offset are not another E-AC-3 frame.
    if (next.bsid <= 10 || next.bsid > 16) break;
    if (next.strmtyp != 1 && next.substreamid == 0) break;  // the next time span begins
    total += next.frameSize;
    at += next.frameSize;
  }
  // frameSize saturates at UINT32_MAX rather than wrapping.
  info.frameSize = total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
  // A frame spans blocks * 256 samples, so for example 1536 bytes at 48 kHz with 6 blocks gives
  // 1536 * 8 * 48000 / 1536 = 384000 bit/s.
  double rate = static_cast<double>(total) * 8 * info.sampleRate / (blocks * 256.0);
  info.bitrate = rate > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(rate + 0.5);
  return true;
}

}  // namespace

// Returns the first offset at or after start holding the sync bytes with at least 7 bytes left
// from there, or -1 for a null buffer or no match.
int64_t FindAc3Sync(const uint8_t* buffer, size_t length, size_t start) {
  if (!buffer) return -1;
  for (size_t i = start; i < length && length - i >= kSyncInfoBytes; ++i)
    if (buffer[i] == 0x0B && buffer[i + 1] == 0x77) return static_cast<int64_t>(i);
  return -1;
}

// The error is cleared first, so a false return with an empty error means null, short or unsynced
// input; an unknown bsid is still stored in info.bsid.
bool ParseAc3SyncInfo(Ac3Info& info, const uint8_t* bytes, size_t length) {
  info.error[0] = '\0';
  if (!bytes || length < kSyncInfoBytes || bytes[0] != 0x0B || bytes[1] != 0x77) return false;
  uint32_t bsid = bytes[5] >> 3;
  bool ok;
  if (bsid <= 10) {
    info.isEac3 = false;
    ok = ParseAc3(info, bytes);
  } else if (bsid <= 16) {
    ok = ParseEac3(info, bytes, length);
  } else {
    info.bsid = bsid;
    FormatText(info.error, sizeof info.error, "[AC3] Unknown bsid(%d)", static_cast<int>(bsid));
    ok = false;
  }
  // Duration is streamSize * 8 / bitrate, for example 10,000,000 bytes at 384000 bit/s gives about
  // 208.33 s; a zero bitrate leaves duration untouched.
  if (ok && info.computeDuration && info.bitrate != 0)
    info.duration = static_cast<double>(info.streamSize) * 8 / info.bitrate;
  return ok;
}

// The stream description is updated even when size is 0; only the text rendering is skipped then.
void DescribeAc3(char* out, size_t size, const Ac3Info& info) {
  if (StreamDescription* s = TargetStream()) {
    s->codec = info.isEac3 ? "eac3" : "ac3";
    SetPositive(s->sampleRate, info.sampleRate);
    SetChannels(*s, info.channels);
    SetPositive(s->bitRate, info.bitrate);
  }
  if (size == 0) return;
  Description d("AC3", "AUDIO");
  d.SetText("#codec#", info.codec);
  d.Set("#sampleratek#", "%.2f", info.sampleRate * 0.001);
  d.Set("#samplerate#", "%d", static_cast<int>(info.sampleRate));
  d.Set("#channel#", "%.1f", info.channels);
  d.SetText("#channelconfig#", info.channelConfig);
  d.SetText("#channelorder#", info.channelOrder);
  d.SetText("#servicetype#", info.serviceType);
  d.Set("#bitratek#", "%.2f", info.bitrate * 0.001);
  d.Set("#bitrate#", "%.2f", static_cast<double>(info.bitrate));
  CopyText(out, size, d.Text());
}

void AnalyzeAc3(MediaInfo& media, FileReader& reader) {
  // The sync word is looked for in the first 2048 bytes; more are read so
  // that the substreams of a large E-AC-3 frame are seen whole.
  std::vector<uint8_t> head(kReadBytes, 0);
  // All later parsing works on this one buffer, so the reader can be closed at once.
  size_t got = reader.Read(head.data(), head.size());
  reader.Close();

  // Only offsets inside the first 2048 bytes, or inside fewer bytes if the read was shorter, are
  // tried.
  int64_t offset = FindAc3Sync(head.data(), got < kHeadBytes ? got : kHeadBytes, 0);
  if (offset < 0) {
    SetErrorText(media, msg::kAc3NoSync);
    return;
  }
  Ac3Info info{};
  info.computeDuration = true;
  // The stream is taken to run from the sync word to the end of the file.
  info.streamSize = media.fileSize - static_cast<uint64_t>(offset);
  if (!ParseAc3SyncInfo(info, head.data() + offset, got - static_cast<size_t>(offset))) {
    SetErrorText(media, info.error);
    return;
  }
  // The parsers leave info.codec untouched, so it is set here before DescribeAc3 reads it for
  // #codec#.
  CopyText(info.codec, sizeof info.codec, info.isEac3 ? kEac3Codec : kAc3Codec);
  char line[PROBEX_TEXT_BYTES];
  DescribeAc3(line, sizeof line, info);
  AddAudioText(media, line);
  media.duration = info.duration;
}

}  // namespace probex
