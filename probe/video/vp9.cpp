/*
 * Parses VP9 from two sources, the vpcC configuration record and a key frame's uncompressed
 * header, into one Vp9VideoInfo, and parses the VP8 key frame tag. Both VP9 parsers start from a
 * copy of out and write it back only on success. Fields that one source lacks, such as level and
 * colour from the record, therefore survive a parse from the other. ParseVp9KeyFrame splits a
 * superframe with Vp9SuperframeSizes first. The output functions use recordSeen and keyFrameSeen
 * to choose what to show.
 */
#include "vp9.h"

#include "nal_bits.h"

namespace probex {

namespace {

constexpr uint8_t kColorSpaceRgb = 7;

bool KeyFrameHeader(const uint8_t* data, size_t size, Vp9VideoInfo& out) {
  NalBits bits(data, size);
  if (bits.Bits(2) != 2) return false;  // frame_marker
  unsigned low = bits.Bits(1), high = bits.Bits(1);
  // The profile bits arrive low bit first, so low 0 and high 1 give profile 2.
  unsigned profile = high << 1 | low;
  // Profile 3 carries a reserved bit that must be zero.
  if (profile == 3 && bits.Flag()) return false;
  if (bits.Flag()) return false;  // show_existing_frame
  if (bits.Flag()) return false;  // not a key frame
  bits.Skip(2);                   // show_frame, error_resilient_mode
  // The key frame sync code; any other value means the chunk is not a key frame header.
  if (bits.Bits(24) != 0x498342) return false;
  Vp9VideoInfo parsed = out;
  parsed.profile = static_cast<uint8_t>(profile);
  // Profiles 2 and 3 carry one bit choosing 12 over 10 bits; profiles 0 and 1 are always 8-bit.
  parsed.bitDepth = profile >= 2 ? (bits.Flag() ? 12 : 10) : 8;
  parsed.colorSpace = static_cast<uint8_t>(bits.Bits(3));
  if (parsed.colorSpace != kColorSpaceRgb) {
    bits.Skip(1);  // color_range
    if (profile == 1 || profile == 3) {
      parsed.subsamplingX = bits.Flag();
      parsed.subsamplingY = bits.Flag();
      bits.Skip(1);
    } else {
      parsed.subsamplingX = parsed.subsamplingY = true;
    }
  } else {
    parsed.subsamplingX = parsed.subsamplingY = false;
    // RGB carries no subsampling flags, only a reserved bit in profiles 1 and 3.
    if (profile == 1 || profile == 3) bits.Skip(1);
  }
  // Sizes are stored minus one, so a stored 1919 means 1920.
  parsed.width = bits.Bits(16) + 1;
  parsed.height = bits.Bits(16) + 1;
  parsed.renderWidth = parsed.width;
  parsed.renderHeight = parsed.height;
  if (bits.Flag()) {
    parsed.renderWidth = bits.Bits(16) + 1;
    parsed.renderHeight = bits.Bits(16) + 1;
  }
  // A header cut off before this point leaves out untouched.
  if (bits.Exhausted()) return false;
  parsed.keyFrameSeen = true;
  out = parsed;
  return true;
}

}  // namespace

bool ParseVpCodecConfig(const uint8_t* data, size_t size, Vp9VideoInfo& out) {
  if (data == nullptr || size < 12 || data[0] != 1) return false;
  // After the version byte come flags in bytes 1 to 3, profile in 4 and level in 5. Byte 6 packs
  // depth, chroma and full range; 7 to 9 are primaries, transfer and matrix. Bytes 10 and 11 hold
  // the initialisation size, which must fit after the 12 fixed bytes.
  size_t init = size_t{data[10]} << 8 | data[11];
  if (init > size - 12) return false;
  Vp9VideoInfo parsed = out;
  parsed.profile = data[4];
  parsed.level = data[5];
  parsed.bitDepth = data[6] >> 4;
  // Chroma 0 and 1 are 4:2:0, 2 is 4:2:2 and 3 is 4:4:4, so chroma 2 sets only subsamplingX.
  unsigned chroma = data[6] >> 1 & 7;
  parsed.subsamplingX = chroma <= 2;
  parsed.subsamplingY = chroma <= 1;
  ColourDescription& colour = parsed.hdr.colour;
  colour.fullRange = (data[6] & 1) != 0;
  colour.primaries = data[7];
  colour.transfer = data[8];
  colour.matrix = data[9];
  colour.present = true;
  parsed.recordSeen = true;
  out = parsed;
  return true;
}

std::vector<uint32_t> Vp9SuperframeSizes(const uint8_t* data, size_t size) {
  std::vector<uint32_t> sizes;
  if (data == nullptr || size == 0) return sizes;
  uint8_t marker = data[size - 1];
  if ((marker & 0xE0) != 0xC0) return sizes;
  // The index starts and ends with a marker byte 110xxxxx. Bits 3-4 hold bytes per size minus one,
  // and bits 0-2 hold frames minus one. Marker 0xC9 gives 2 frames with 2-byte sizes and an index
  // of 2 + 4 = 6 bytes.
  size_t bytesPerSize = (marker >> 3 & 3) + 1, frames = (marker & 7) + 1;
  size_t indexSize = 2 + bytesPerSize * frames;
  if (indexSize > size || data[size - indexSize] != marker) return sizes;
  uint64_t total = 0;
  for (size_t f = 0; f < frames; ++f) {
    const uint8_t* at = data + size - indexSize + 1 + f * bytesPerSize;
    uint32_t frameSize = 0;
    // Each size is little-endian.
    for (size_t b = 0; b < bytesPerSize; ++b) frameSize |= uint32_t{at[b]} << (8 * b);
    total += frameSize;
    sizes.push_back(frameSize);
  }
  // Sizes that add up to more than the data before the index are all dropped, so the caller gets
  // every size or none.
  if (total > size - indexSize) sizes.clear();
  return sizes;
}

bool ParseVp9KeyFrame(const uint8_t* data, size_t size, Vp9VideoInfo& out) {
  if (data == nullptr) return false;
  std::vector<uint32_t> frames = Vp9SuperframeSizes(data, size);
  // Without an index the chunk is one frame. With one, the frames are tried in order and the first
  // key frame wins.
  if (frames.empty()) return KeyFrameHeader(data, size, out);
  size_t at = 0;
  for (uint32_t frameSize : frames) {
    if (KeyFrameHeader(data + at, frameSize, out)) return true;
    at += frameSize;
  }
  return false;
}

const char* Vp9ChromaName(const Vp9VideoInfo& info) {
  if (info.subsamplingX) return info.subsamplingY ? "4:2:0" : "4:2:2";
  return info.subsamplingY ? "4:4:0" : "4:4:4";
}

const char* Vp9ColorSpaceName(uint8_t colorSpace) {
  static const char* const kNames[] = {"Unknown",    "BT.601",  "BT.709",   "SMPTE 170M",
                                       "SMPTE 240M", "BT.2020", "Reserved", "sRGB"};
  return kNames[colorSpace & 7];
}

std::string Vp9VideoText(const Vp9VideoInfo& info) {
  std::string text = LineF("VP9 Profile %u", info.profile);
  if (info.keyFrameSeen) text += LineF(" %ux%u", info.renderWidth, info.renderHeight);
  text += LineF(" %ubit %s", info.bitDepth, Vp9ChromaName(info));
  std::string tag = HdrTag(info.hdr);
  if (!tag.empty()) text += " " + tag;
  return text;
}

void FormatVp9Text(char* out, size_t size, const Vp9VideoInfo& info, uint32_t width, uint32_t height,
                   double frameRate, double bitRate) {
  std::string profile = LineF("Profile %u", info.profile);
  // The level is stored as ten times its value, so 41 prints "@L4.1".
  if (info.level) profile += LineF("@L%u.%u", info.level / 10u, info.level % 10u);
  // A key frame's render size replaces the container's.
  if (info.keyFrameSeen) width = info.renderWidth, height = info.renderHeight;
  if (StreamDescription* s = TargetStream()) {
    DescribeVp9(info, *s);
    SetPositive(s->width, width);
    SetPositive(s->height, height);
    SetPositive(s->frameRate, frameRate);
  }
  FormatHdrVideoLine(out, size, "VP9", profile, width, height, info.bitDepth, Vp9ChromaName(info), frameRate, bitRate,
                     info.hdr);
}

void Vp9DetailLines(const Vp9VideoInfo& info, std::vector<std::string>& lines) {
  lines.push_back("Format: VP9");
  lines.push_back(LineF("Format profile: %u", info.profile));
  if (info.level != 0) lines.push_back(LineF("Format level: %u.%u", info.level / 10u, info.level % 10u));
  if (info.keyFrameSeen) {
    lines.push_back(LineF("Size: %ux%u", info.renderWidth, info.renderHeight));
    if (info.renderWidth != info.width || info.renderHeight != info.height) {
      lines.push_back(LineF("Coded size: %ux%u", info.width, info.height));
    }
    lines.push_back(std::string("Colour space: ") + Vp9ColorSpaceName(info.colorSpace));
  }
  lines.push_back(LineF("Bit depth: %u bits", info.bitDepth));
  lines.push_back(std::string("Chroma subsampling: ") + Vp9ChromaName(info));
  HdrDetailLines(info.hdr, lines);
}

bool ParseVp8KeyFrame(const uint8_t* data, size_t size, Vp8VideoInfo& out) {
  // Bit 0 of the 3-byte frame tag is clear for key frames, and bits 1 to 3 are the version; the
  // start code 9D 01 2A follows the tag.
  if (data == nullptr || size < 10 || (data[0] & 1) != 0) return false;
  if (data[3] != 0x9D || data[4] != 0x01 || data[5] != 0x2A) return false;
  // Each dimension is 14 bits with a 2-bit scale above, so bytes B0 40 give width 176 and scale 1.
  uint32_t w = uint32_t{data[6]} | uint32_t{data[7]} << 8, h = uint32_t{data[8]} | uint32_t{data[9]} << 8;
  Vp8VideoInfo parsed;
  parsed.version = data[0] >> 1 & 7;
  parsed.width = w & 0x3FFF;
  parsed.height = h & 0x3FFF;
  parsed.horizontalScale = static_cast<uint8_t>(w >> 14);
  parsed.verticalScale = static_cast<uint8_t>(h >> 14);
  if (parsed.width == 0 || parsed.height == 0 || parsed.version > 3) return false;
  out = parsed;
  return true;
}

std::string Vp8VideoText(const Vp8VideoInfo& info) { return LineF("VP8 %ux%u", info.width, info.height); }

void DescribeVp9(const Vp9VideoInfo& info, StreamDescription& out) {
  out.codec = "vp9";
  out.profile = LineF("%u", info.profile);
  if (info.level) out.level = LineF("%u.%u", info.level / 10u, info.level % 10u);
  SetPositive(out.width, info.width);
  SetPositive(out.height, info.height);
  // Depth and chroma are described only once a record or key frame supplied them, never from the
  // defaults.
  if (info.recordSeen || info.keyFrameSeen) {
    out.bitDepth = info.bitDepth;
    out.chroma = Vp9ChromaName(info);
  }
  DescribeHdr(info.hdr, out);
}

}  // namespace probex
