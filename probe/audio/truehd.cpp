/*
 * Parses the major sync block that opens MLP and Dolby TrueHD access units into a TrueHdInfo,
 * either at a known position or by scanning a buffer for it. It then turns that info into a
 * one-line stream summary and into detail lines. ParseMlpMajorSync fills a local copy and assigns
 * out only on success, so a failed parse or search leaves the caller's struct untouched.
 * TrueHdText also writes codec, rate, channels and depth into the current target stream when there
 * is one.
 */
#include "truehd.h"

#include "../video/hdr_metadata.h"
#include "../video/nal_bits.h"
#include "eac3.h"

namespace probex {

namespace {

constexpr size_t kMajorSyncBytes = 28;

// Rate codes 0 to 2 give 48000, 96000 or 192000 Hz, and codes 8 to 10 give 44100, 88200 or 176400
// Hz; any other code yields 0, which makes the major sync parse fail.
uint32_t MlpRate(unsigned code) {
  if (code <= 2) return 48000u << code;
  if (code >= 8 && code <= 10) return 44100u << (code - 8);
  return 0;
}

// Speaker groups of a TrueHD channel assignment, LSB first: L/R, C, LFE,
// Ls/Rs, Tfl/Tfr, Cs, Lrs/Rrs, Lc/Rc, Lw/Rw, Tsl/Tsr, LFE2, Tc, Tfc.
uint8_t TrueHdChannels(uint32_t assignment, bool& lfe) {
  static const uint8_t kWidth[] = {2, 1, 1, 2, 2, 1, 2, 2, 2, 2, 1, 1, 1};
  uint8_t count = 0;
  // Adds the width of each set bit, so assignment 0b1111 gives 2+1+1+2 = 6 channels; bits 13 and
  // up are ignored.
  for (unsigned bit = 0; bit < 13; ++bit) {
    if (assignment >> bit & 1) count += kWidth[bit];
  }
  // LFE is reported when either bit 2 or bit 10 is set, the LFE and LFE2 groups.
  lfe = (assignment & 4) != 0 || (assignment >> 10 & 1) != 0;
  return count;
}

}  // namespace

bool ParseMlpMajorSync(const uint8_t* data, size_t size, TrueHdInfo& out) {
  if (data == nullptr || size < kMajorSyncBytes) return false;
  if (data[0] != 0xF8 || data[1] != 0x72 || data[2] != 0x6F || (data[3] != 0xBA && data[3] != 0xBB)) return false;
  if (data[8] != 0xB7 || data[9] != 0x52) return false;
  // Both branches below read exactly 32 bits from byte 4, so the shared tail starts at byte 8, and
  // its 48-bit skip passes over the signature checked above.
  NalBits bits(data + 4, size - 4);
  TrueHdInfo info;
  info.trueHd = data[3] == 0xBA;
  if (info.trueHd) {
    info.sampleRate = MlpRate(bits.Bits(4));
    bits.Skip(4 + 2 + 2);
    bool lfe6 = false, lfe8 = false;
    info.channels6ch = TrueHdChannels(bits.Bits(5), lfe6);
    bits.Skip(2);
    // A non-zero 8-channel assignment wins over the 6-channel one for both channels and LFE; the
    // 2-channel presentation is always reported as 2 and the depth as 24.
    uint8_t eight = TrueHdChannels(bits.Bits(13), lfe8);
    info.channels = eight > 0 ? eight : info.channels6ch;
    info.lfe = eight > 0 ? lfe8 : lfe6;
    info.channels2ch = 2;
    info.bitDepth = 24;
  } else {
    static const uint8_t kQuant[] = {16, 20, 24};
    static const uint8_t kChannels[] = {1, 2, 3, 4, 3, 4, 5, 3, 4, 5, 4, 5, 6, 4, 5, 4, 5, 6, 5, 5, 6};
    static const bool kLfe[] = {false, false, false, false, true, true, true, false, false, false, true,
                                true,  true,  false, false, true, true, true, true,  false, true};
    unsigned quant = bits.Bits(4);
    bits.Skip(4);
    info.bitDepth = quant < 3 ? kQuant[quant] : 0;
    info.sampleRate = MlpRate(bits.Bits(4));
    bits.Skip(4 + 11);
    unsigned arrangement = bits.Bits(5);
    // An arrangement past the end of the table rejects the whole sync, while a quantisation code
    // of 3 or more only leaves the depth at 0.
    if (arrangement >= sizeof kChannels) return false;
    info.channels = kChannels[arrangement];
    info.lfe = kLfe[arrangement];
  }
  if (info.sampleRate == 0) return false;
  bits.Skip(48);  // signature, flags, reserved
  info.variableRate = bits.Flag();
  // The 15-bit field times the rate, divided by 16 with rounding: 160 at 48000 Hz gives (7680000 +
  // 8) >> 4 = 480000 b/s.
  info.peakBitRate = static_cast<uint32_t>((uint64_t{bits.Bits(15)} * info.sampleRate + 8) >> 4);
  info.substreams = static_cast<uint8_t>(bits.Bits(4));
  // Atmos is inferred only from a TrueHD stream with exactly four substreams.
  info.atmos = info.trueHd && info.substreams == 4;
  out = info;
  return true;
}

bool FindMlpMajorSync(const uint8_t* data, size_t size, TrueHdInfo& out) {
  if (data == nullptr) return false;
  // Only offsets from 4 on are tried, and each needs 28 bytes left; the first offset that parses
  // wins and is stored in majorSyncOffset.
  for (size_t at = 4; at + kMajorSyncBytes <= size; ++at) {
    if (data[at] == 0xF8 && data[at + 1] == 0x72 && ParseMlpMajorSync(data + at, size - at, out)) {
      out.majorSyncOffset = static_cast<uint32_t>(at);
      return true;
    }
  }
  return false;
}

std::string TrueHdText(const TrueHdInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    s->codec = info.trueHd ? "truehd" : "mlp";
    SetPositive(s->sampleRate, info.sampleRate);
    SetPositive(s->channels, info.channels);
    SetPositive(s->bitsPerSample, info.bitDepth);
  }
  std::string text =
      LineF("%s %.2fkHz %ubit ", info.trueHd ? "Dolby TrueHD" : "MLP", info.sampleRate / 1000.0, info.bitDepth) +
      ChannelText(info.channels, info.lfe);
  if (info.atmos) text += " Atmos";
  return text;
}

void TrueHdDetailLines(const TrueHdInfo& info, std::vector<std::string>& lines) {
  lines.push_back(std::string("Format: ") + (info.trueHd ? "Dolby TrueHD" : "MLP"));
  // The peak rate is shown in whole kb/s, truncated.
  lines.push_back(LineF("Peak bit rate: %u kb/s%s", info.peakBitRate / 1000, info.variableRate ? " (VBR)" : ""));
  lines.push_back(LineF("Substreams: %u", info.substreams));
  if (info.trueHd && info.channels6ch != info.channels) {
    lines.push_back(LineF("6-channel presentation: %u channels", info.channels6ch));
  }
  if (info.atmos) lines.push_back("Atmos: 16-channel presentation present");
}

}  // namespace probex
