/*
 * Reads HEVC sequence parameter sets and HDR-bearing SEI into an HevcVideoInfo and turns it into
 * names, the summary line, report lines and a stream description. ParseHevcDecoderConfig walks the
 * arrays of an hvcC-style record and FindHevcHeaders walks Annex-B start codes; both hand SPS
 * units to ParseHevcSps and SEI units to ParseHevcSei. ParseHevcSps unescapes the unit and reads
 * it with NalBits through ProfileTierLevel, the picture size and the fields up to ParseVui. Each
 * parser fills a copy and assigns it to out only once the picture size is read, while SEI results
 * accumulate in the same hdr. The text functions only read the filled struct.
 */
#include "hevc.h"

#include "nal_bits.h"
#include "stream_description.h"

namespace probex {

namespace {

// No SPS or SEI of a real stream comes near this; longer ones are cut.
constexpr size_t kMaxNalBytes = 64 * 1024;
// Larger coded dimensions are taken as a damaged SPS.
constexpr uint32_t kMaxDimension = 65536;

// The general part is 2+1+5+32+48+8 = 96 bits. The sub-layer flag pairs are padded to eight pairs:
// with maxSubLayersMinus1 = 2, four flag bits are read and 2*(8-2) = 12 bits are skipped. The
// arrays hold 8 entries because callers pass at most 6.
void ProfileTierLevel(NalBits& bits, unsigned maxSubLayersMinus1, HevcVideoInfo& out) {
  out.profileSpace = static_cast<uint8_t>(bits.Bits(2));
  out.highTier = bits.Flag();
  out.profileIdc = static_cast<uint8_t>(bits.Bits(5));
  out.compatibilityFlags = bits.Bits(32);
  out.constraintFlags = bits.Bits64(48);
  out.levelIdc = static_cast<uint8_t>(bits.Bits(8));
  bool profilePresent[8] = {}, levelPresent[8] = {};
  for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
    profilePresent[i] = bits.Flag();
    levelPresent[i] = bits.Flag();
  }
  if (maxSubLayersMinus1 > 0) bits.Skip(2 * (8 - maxSubLayersMinus1));
  for (unsigned i = 0; i < maxSubLayersMinus1; ++i) {
    // Each sub-layer's profile part is 88 bits and its level 8 bits; only their sizes matter here.
    if (profilePresent[i]) bits.Skip(88);
    if (levelPresent[i]) bits.Skip(8);
  }
}

// Only the bit positions matter: the 4x4 size has 16 coefficients and every larger size is capped
// at 64 (sizeId 2 gives 1<<8 = 256, cut to 64). 32x32 has only matrices 0 and 3, and sizes above
// 8x8 carry a leading DC coefficient.
void SkipScalingListData(NalBits& bits) {
  for (unsigned sizeId = 0; sizeId < 4 && !bits.Exhausted(); ++sizeId) {
    for (unsigned matrixId = 0; matrixId < 6; matrixId += sizeId == 3 ? 3 : 1) {
      // When the prediction mode flag is clear, only the reference matrix delta follows.
      if (!bits.Flag()) {
        bits.Ue();
        continue;
      }
      unsigned coefficients = 1u << (4 + (sizeId << 1));
      if (coefficients > 64) coefficients = 64;
      if (sizeId > 1) bits.Se();
      for (unsigned i = 0; i < coefficients && !bits.Exhausted(); ++i) bits.Se();
    }
  }
}

// st_ref_pic_set of the SPS; deltaPocs holds NumDeltaPocs of the sets before.
bool SkipShortTermRefPicSet(NalBits& bits, unsigned index, std::vector<uint32_t>& deltaPocs) {
  // Inter-set prediction exists only for sets after the first, and the short-circuit reads its
  // flag only then. The loop runs NumDeltaPocs of the previous set plus one times. An entry counts
  // when used_by_curr_pic_flag or use_delta_flag is set, and use_delta_flag is read only when the
  // first flag is clear.
  if (index != 0 && bits.Flag()) {
    bits.Skip(1);  // delta_rps_sign
    bits.Ue();     // abs_delta_rps_minus1
    uint32_t reference = deltaPocs[index - 1];
    uint32_t count = 0;
    for (uint32_t j = 0; j <= reference; ++j) {
      bool used = bits.Flag();
      if (used || bits.Flag()) ++count;
    }
    deltaPocs.push_back(count);
    return !bits.Exhausted();
  }
  uint32_t negative = bits.Ue(), positive = bits.Ue();
  // More than 16 pictures each way is taken as garbage; false makes the caller stop before the
  // VUI.
  if (negative > 16 || positive > 16) return false;
  for (uint32_t i = 0; i < negative + positive; ++i) {
    bits.Ue();
    bits.Skip(1);
  }
  deltaPocs.push_back(negative + positive);
  return !bits.Exhausted();
}

// Reads the VUI only as far as its timing info.
void ParseVui(NalBits& bits, unsigned maxSubLayersMinus1, HevcVideoInfo& out) {
  (void)maxSubLayersMinus1;
  if (bits.Flag()) {  // aspect_ratio_info_present_flag
    // aspect_ratio_idc 255 (extended SAR) carries a 16-bit width and a 16-bit height.
    if (bits.Bits(8) == 255) bits.Skip(32);
  }
  if (bits.Flag()) bits.Skip(1);  // overscan
  if (bits.Flag()) {              // video_signal_type_present_flag
    // video_format.
    bits.Skip(3);
    bool fullRange = bits.Flag();
    if (bits.Flag()) {
      ColourDescription& colour = out.hdr.colour;
      colour.primaries = static_cast<uint8_t>(bits.Bits(8));
      colour.transfer = static_cast<uint8_t>(bits.Bits(8));
      colour.matrix = static_cast<uint8_t>(bits.Bits(8));
      colour.fullRange = fullRange;
      // The description counts only when all three bytes were really there.
      colour.present = !bits.Exhausted();
    }
  }
  if (bits.Flag()) {  // chroma_loc_info_present_flag
    bits.Ue();
    bits.Ue();
  }
  bits.Skip(1);  // neutral_chroma_indication_flag
  bool fieldSeq = bits.Flag();
  bits.Skip(1);       // frame_field_info_present_flag
  if (bits.Flag()) {  // default_display_window_flag
    for (int i = 0; i < 4; ++i) bits.Ue();
  }
  if (bits.Flag()) {  // vui_timing_info_present_flag
    uint32_t unitsInTick = bits.Bits(32), timeScale = bits.Bits(32);
    if (!bits.Exhausted() && unitsInTick != 0 && timeScale != 0) {
      // timeScale 60000 and unitsInTick 1001 give 59.94; a field-sequence stream halves it to
      // 29.97.
      out.frameRate = static_cast<double>(timeScale) / unitsInTick / (fieldSeq ? 2 : 1);
    }
  }
}

// Walks the SEI messages of an unescaped RBSP (after the NAL header).
void ParseSeiMessages(const std::vector<uint8_t>& rbsp, HdrSignals& hdr) {
  // 0x80 is the RBSP trailing byte, the end of the messages.
  size_t at = 0;
  // Type and size are each coded as a run of 0xFF bytes plus a final byte: FF FF 05 gives
  // 255+255+5 = 515. The 0x10000 cap bounds the runs.
  while (at < rbsp.size() && rbsp[at] != 0x80) {
    uint32_t type = 0, size = 0;
    while (at < rbsp.size() && rbsp[at] == 0xFF && type < 0x10000) type += rbsp[at++];
    if (at >= rbsp.size()) return;
    type += rbsp[at++];
    while (at < rbsp.size() && rbsp[at] == 0xFF && size < 0x10000) size += rbsp[at++];
    if (at >= rbsp.size()) return;
    size += rbsp[at++];
    // A payload running past the unit ends the walk.
    if (size > rbsp.size() - at) return;
    const uint8_t* payload = rbsp.data() + at;
    if (type == 137) {
      ParseMasteringDisplay(payload, size, hdr.mastering);
    } else if (type == 144) {
      ParseContentLightLevel(payload, size, hdr.light);
    } else if (type == 4 && IsHdr10PlusT35(payload, size)) {
      hdr.hdr10Plus = true;
    }
    at += size;
  }
}

}  // namespace

bool ParseHevcSps(const uint8_t* nal, size_t size, HevcVideoInfo& out) {
  // The header is two bytes, and the type is bits 1 to 6 of the first: 0x42 >> 1 & 0x3F = 33.
  if (nal == nullptr || size < 3 || (nal[0] >> 1 & 0x3F) != 33) return false;
  std::vector<uint8_t> rbsp = UnescapeNal(nal + 2, size - 2, kMaxNalBytes);
  NalBits bits(rbsp.data(), rbsp.size());
  // The next fields are max_sub_layers_minus1 (3 bits) and, skipped below, temporal_id_nesting.
  bits.Skip(4);  // sps_video_parameter_set_id
  unsigned maxSubLayersMinus1 = bits.Bits(3);
  if (maxSubLayersMinus1 > 6) return false;
  bits.Skip(1);
  // out stays untouched when the SPS fails before its size.
  HevcVideoInfo parsed = out;
  ProfileTierLevel(bits, maxSubLayersMinus1, parsed);
  bits.Ue();  // sps_seq_parameter_set_id
  uint32_t chroma = bits.Ue();
  if (chroma > 3) return false;
  if (chroma == 3) bits.Skip(1);  // separate_colour_plane_flag
  uint32_t width = bits.Ue(), height = bits.Ue();
  if (bits.Exhausted() || width == 0 || height == 0 || width > kMaxDimension || height > kMaxDimension) return false;
  uint32_t left = 0, right = 0, top = 0, bottom = 0;
  if (bits.Flag()) {
    left = bits.Ue();
    right = bits.Ue();
    top = bits.Ue();
    bottom = bits.Ue();
  }
  uint32_t depthLuma = bits.Ue() + 8, depthChroma = bits.Ue() + 8;
  if (bits.Exhausted() || depthLuma > 16 || depthChroma > 16) return false;
  // Conformance window offsets are in chroma sample units. For 4:2:0 both factors are 2, so
  // 1920x1088 with a bottom offset of 4 becomes 1920x1080.
  uint32_t subWidth = chroma == 1 || chroma == 2 ? 2 : 1, subHeight = chroma == 1 ? 2 : 1;
  uint64_t cropX = (uint64_t{left} + right) * subWidth, cropY = (uint64_t{top} + bottom) * subHeight;
  parsed.codedWidth = width;
  parsed.codedHeight = height;
  // A window as large as the picture is ignored and the coded size kept.
  parsed.width = cropX < width ? width - static_cast<uint32_t>(cropX) : width;
  parsed.height = cropY < height ? height - static_cast<uint32_t>(cropY) : height;
  parsed.chromaFormat = static_cast<uint8_t>(chroma);
  parsed.bitDepthLuma = static_cast<uint8_t>(depthLuma);
  parsed.bitDepthChroma = static_cast<uint8_t>(depthChroma);
  parsed.spsSeen = true;
  // From here every failure still returns true, because size, depth and profile are already
  // stored.
  out = parsed;

  // The rest only leads to the VUI; a stream cut here still has its size.
  uint32_t log2MaxPocLsb = bits.Ue() + 4;
  bool orderingInfo = bits.Flag();
  // Without per-sub-layer ordering info, only the highest sub-layer's three values are present.
  for (unsigned i = orderingInfo ? 0 : maxSubLayersMinus1; i <= maxSubLayersMinus1; ++i) {
    bits.Ue();
    bits.Ue();
    bits.Ue();
  }
  for (int i = 0; i < 6; ++i) bits.Ue();  // block sizes and transform depths
  // scaling_list_enabled_flag, then sps_scaling_list_data_present_flag; the second is read only
  // when the first is set.
  if (bits.Flag() && bits.Flag()) SkipScalingListData(bits);
  bits.Skip(2);       // amp, sample_adaptive_offset
  if (bits.Flag()) {  // pcm_enabled_flag
    // The PCM sample bit depths (4+4), two size ues and the loop filter flag.
    bits.Skip(8);
    bits.Ue();
    bits.Ue();
    bits.Skip(1);
  }
  uint32_t sets = bits.Ue();
  // Out-of-range counts mean the remaining bits cannot be located.
  if (sets > 64 || log2MaxPocLsb > 16) return true;
  std::vector<uint32_t> deltaPocs;
  for (uint32_t i = 0; i < sets; ++i) {
    if (!SkipShortTermRefPicSet(bits, i, deltaPocs)) return true;
  }
  if (bits.Flag()) {  // long_term_ref_pics_present_flag
    uint32_t longTerm = bits.Ue();
    if (longTerm > 32) return true;
    // Each long-term picture has a POC LSB of log2MaxPocLsb bits plus a used flag.
    for (uint32_t i = 0; i < longTerm; ++i) bits.Skip(log2MaxPocLsb + 1);
  }
  bits.Skip(2);  // temporal MVP, strong intra smoothing
  if (bits.Flag() && !bits.Exhausted()) {
    // The VUI goes into a copy so that a truncated one cannot overwrite good values.
    HevcVideoInfo withVui = out;
    ParseVui(bits, maxSubLayersMinus1, withVui);
    // A VUI cut short keeps what it had fully read before the cut.
    if (!bits.Exhausted()) {
      out = withVui;
    } else if (withVui.hdr.colour.present) {
      out.hdr.colour = withVui.hdr.colour;
    }
  }
  return true;
}

// Types 39 and 40 are prefix and suffix SEI. True means the unit was an SEI, even when none of its
// messages was understood.
bool ParseHevcSei(const uint8_t* nal, size_t size, HdrSignals& hdr) {
  if (nal == nullptr || size < 3) return false;
  unsigned type = nal[0] >> 1 & 0x3F;
  if (type != 39 && type != 40) return false;
  ParseSeiMessages(UnescapeNal(nal + 2, size - 2, kMaxNalBytes), hdr);
  return true;
}

// Record layout: byte 0 is version 1, bytes 1 to 12 the general profile/tier/level, chroma in the
// low bits of byte 16, depths minus 8 in bytes 17 and 18, and the array count in byte 22. Each
// array has a type byte and a 2-byte count, and each unit a 2-byte length. The SPS, when parsed,
// overrides the head's profile fields.
bool ParseHevcDecoderConfig(const uint8_t* data, size_t size, HevcVideoInfo& out) {
  if (data == nullptr || size < 23 || data[0] != 1) return false;
  NalBits head(data + 1, 12);
  HevcVideoInfo parsed = out;
  ProfileTierLevel(head, 0, parsed);
  parsed.chromaFormat = data[16] & 3;
  parsed.bitDepthLuma = static_cast<uint8_t>((data[17] & 7) + 8);
  parsed.bitDepthChroma = static_cast<uint8_t>((data[18] & 7) + 8);
  size_t at = 23;
  unsigned arrays = data[22];
  bool sps = false;
  for (unsigned a = 0; a < arrays; ++a) {
    // at never passes size, since it advances only past checked lengths, so size - at cannot wrap.
    if (size - at < 3) return false;
    unsigned type = data[at] & 0x3F;
    unsigned count = uint32_t{data[at + 1]} << 8 | data[at + 2];
    at += 3;
    for (unsigned n = 0; n < count; ++n) {
      if (size - at < 2) return false;
      size_t length = size_t{data[at]} << 8 | data[at + 1];
      at += 2;
      if (length > size - at) return false;
      // Only the first SPS that parses is used.
      if (type == 33 && !sps) {
        sps = ParseHevcSps(data + at, length, parsed);
      } else if (type == 39 || type == 40) {
        ParseHevcSei(data + at, length, parsed.hdr);
      }
      at += length;
    }
  }
  // A record without a usable SPS leaves out unchanged.
  if (!sps) return false;
  out = parsed;
  return true;
}

bool FindHevcHeaders(const uint8_t* data, size_t size, HevcVideoInfo& out) {
  if (data == nullptr) return false;
  HevcVideoInfo parsed = out;
  bool sps = false;
  size_t at = 0;
  // Start code positions: each NAL runs up to the next 00 00 01.
  auto next = [&](size_t from) {
    for (size_t i = from; i + 3 <= size; ++i) {
      if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) return i;
    }
    return size;
  };
  // Bytes before the first start code are skipped.
  at = next(0);
  while (at < size) {
    size_t start = at + 3;
    size_t end = next(start);
    size_t length = end - start;
    // A trailing zero belongs to the next four-byte start code.
    while (length > 0 && data[start + length - 1] == 0) --length;
    if (length >= 2) {
      unsigned type = data[start] >> 1 & 0x3F;
      if (type == 33 && !sps) {
        sps = ParseHevcSps(data + start, length, parsed);
      } else if (type == 39 || type == 40) {
        ParseHevcSei(data + start, length, parsed.hdr);
      } else if (type < 32 && sps) {
        break;  // the first picture's slice: its prefix SEI are read
      }
    }
    at = end;
  }
  if (!sps) return false;
  out = parsed;
  return true;
}

// A profile_idc of 0 or above 11 falls back to the lowest set compatibility flag j, found at bit
// 31-j. Flags 0x60000000 set j = 1 and 2, so the name is Main. If no flag is set, the original idc
// is printed as Unknown.
std::string HevcProfileName(const HevcVideoInfo& info) {
  unsigned idc = info.profileIdc;
  if (idc == 0 || idc > 11) {
    for (unsigned j = 1; j <= 11; ++j) {
      if (info.compatibilityFlags >> (31 - j) & 1) {
        idc = j;
        break;
      }
    }
  }
  switch (idc) {
    case 1:
      return "Main";
    case 2:
      return "Main 10";
    case 3:
      return "Main Still Picture";
    case 5:
      return "High Throughput";
    case 6:
      return "Multiview Main";
    case 7:
      return "Scalable Main";
    case 8:
      return "3D Main";
    case 9:
      return "Screen Extended";
    case 10:
      return "Scalable RExt";
    case 11:
      return "High Throughput Screen Extended";
    // Range extensions take their name from the constraint flags below.
    case 4:
      break;
    default:
      return LineF("Unknown(%u)", info.profileIdc);
  }
  // Range extensions are named by their constraint flags, or by the SPS
  // when an encoder left those flags clear.
  uint64_t c = info.constraintFlags;
  auto flag = [c](int bit) { return (c >> bit & 1) != 0; };
  unsigned depth = info.bitDepthLuma;
  uint8_t chroma = info.chromaFormat;
  // Constraint bits 41, 42 and 43 select depth 8, 10 or 12 in that priority, with 16 when none is
  // set. Bits 38, 39 and 40 select 4:0:0, 4:2:0 or 4:2:2, with 4:4:4 otherwise. Bits 42 and 40
  // together give "Main 4:2:2 10".
  if (flag(43) || flag(42) || flag(41) || flag(40) || flag(39) || flag(38)) {
    depth = flag(41) ? 8 : flag(42) ? 10 : flag(43) ? 12 : 16;
    chroma = flag(38) ? 0 : flag(39) ? 1 : flag(40) ? 2 : 3;
  }
  std::string name = chroma == 0 ? "Monochrome" : "Main";
  if (chroma >= 2) name += std::string(" ") + ChromaFormatName(chroma);
  if (depth > 8 || (chroma == 0 && depth > 8)) name += LineF(" %u", depth);
  if (flag(36)) {
    name += " Still Picture";
  } else if (flag(37)) {
    name += " Intra";
  }
  return name;
}

std::string HevcLevelText(uint8_t levelIdc) {
  // level_idc is 30 times the level: 153 gives "5.1" and 120 gives "4".
  if (levelIdc % 30 == 0) return LineF("%u", levelIdc / 30u);
  return LineF("%u.%u", levelIdc / 30u, levelIdc % 30u / 3u);
}

const char* ChromaFormatName(uint8_t chromaFormat) {
  static const char* const kNames[] = {"4:0:0", "4:2:0", "4:2:2", "4:4:4"};
  // The mask keeps any value inside the table.
  return kNames[chromaFormat & 3];
}

std::string HevcVideoText(const HevcVideoInfo& info) {
  std::string text =
      "HEVC " + HevcProfileName(info) + "@L" + HevcLevelText(info.levelIdc) + "@" + (info.highTier ? "High" : "Main");
  if (info.spsSeen) text += LineF(" %ux%u", info.width, info.height);
  text += LineF(" %ubit %s", info.bitDepthLuma, ChromaFormatName(info.chromaFormat));
  std::string tag = HdrTag(info.hdr);
  if (!tag.empty()) text += " " + tag;
  return text;
}

void FormatHevcText(char* out, size_t size, const HevcVideoInfo& info, double frameRate, double bitRate) {
  // Fills the current target stream description too, when one is set.
  if (StreamDescription* s = TargetStream()) {
    DescribeHevc(info, *s);
    SetPositive(s->frameRate, frameRate);
  }
  std::string profile =
      HevcProfileName(info) + "@L" + HevcLevelText(info.levelIdc) + "@" + (info.highTier ? "High" : "Main");
  // A caller's frame rate, such as one from the container, wins over the VUI timing.
  FormatHdrVideoLine(out, size, "HEVC", profile, info.width, info.height, info.bitDepthLuma,
                     ChromaFormatName(info.chromaFormat), frameRate > 0 ? frameRate : info.frameRate, bitRate, info.hdr);
}

void HevcDetailLines(const HevcVideoInfo& info, std::vector<std::string>& lines) {
  lines.push_back("Format: HEVC");
  lines.push_back("Format profile: " + HevcProfileName(info));
  lines.push_back("Format level: " + HevcLevelText(info.levelIdc));
  lines.push_back(std::string("Format tier: ") + (info.highTier ? "High" : "Main"));
  if (info.spsSeen) {
    lines.push_back(LineF("Size: %ux%u", info.width, info.height));
    // Coded size is listed only when the conformance window cropped the picture.
    if (info.codedWidth != info.width || info.codedHeight != info.height) {
      lines.push_back(LineF("Coded size: %ux%u", info.codedWidth, info.codedHeight));
    }
  }
  if (info.bitDepthChroma != info.bitDepthLuma) {
    lines.push_back(LineF("Bit depth: %u bits (chroma %u bits)", info.bitDepthLuma, info.bitDepthChroma));
  } else {
    lines.push_back(LineF("Bit depth: %u bits", info.bitDepthLuma));
  }
  lines.push_back(std::string("Chroma subsampling: ") + ChromaFormatName(info.chromaFormat));
  if (info.frameRate > 0) lines.push_back(LineF("Frame rate: %.3f fps", info.frameRate));
  HdrDetailLines(info.hdr, lines);
}

void DescribeHevc(const HevcVideoInfo& info, StreamDescription& out) {
  out.codec = "hevc";
  out.profile = HevcProfileName(info);
  out.level = HevcLevelText(info.levelIdc);
  out.tier = info.highTier ? "High" : "Main";
  // Size, depth and chroma are meaningful only after an SPS was read.
  if (info.spsSeen) {
    SetPositive(out.width, info.width);
    SetPositive(out.height, info.height);
    out.bitDepth = info.bitDepthLuma;
    out.chroma = ChromaFormatName(info.chromaFormat);
  }
  SetPositive(out.frameRate, info.frameRate);
  DescribeHdr(info.hdr, out);
}

}  // namespace probex
