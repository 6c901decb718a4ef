/*
 * Reads the head of a PNG or WebP file, parses its signature and leading chunks into a PngInfo or
 * WebpInfo, and turns the result into one summary line plus a picture description. AnalyzePng and
 * AnalyzeWebp read a bounded head with ReadHead, which also closes the reader, then call the
 * parser. On failure they set an error text and return; otherwise DescribePicture and AddVideoText
 * take the result. Both parsers write out only when they return true.
 */
#include "still_image_modern.h"

#include <cstring>
#include <vector>

#include "bits.h"
#include "file_reader.h"
#include "media_info.h"
#include "messages.h"
#include "hdr_metadata.h"
#include "still_image.h"
#include "vp9.h"

namespace probex {

namespace {

// Bounds each chunk walk to this many chunks, however many small chunks the head holds.
constexpr uint32_t kMaxChunks = 4096;

// Compares exactly four bytes, so tags such as "VP8 " keep their trailing space.
bool Is(const uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Takes the size from a VP8 or VP8L image chunk and returns false for any other tag. It overwrites
// width and height, so callers that already hold a canvas size put it back afterwards.
bool WebpImageChunk(const uint8_t* type, const uint8_t* body, size_t size, WebpInfo& info) {
  if (Is(type, "VP8 ")) {
    Vp8VideoInfo vp8;
    if (!ParseVp8KeyFrame(body, size, vp8)) return false;
    info.width = vp8.width;
    info.height = vp8.height;
    info.lossless = false;
    return true;
  }
  if (Is(type, "VP8L")) {
    // VP8L needs its 0x2F signature byte and four more bytes. For example, a 100x50 image stores
    // 99 in bits 0 to 13 and 49 in bits 14 to 27.
    if (size < 5 || body[0] != 0x2F) return false;
    uint32_t bits = ReadU32LE(body + 1);  // LSB first: width-1, height-1, alpha, version
    info.width = (bits & 0x3FFF) + 1;
    info.height = (bits >> 14 & 0x3FFF) + 1;
    // OR-ed in so that an alpha flag already set from VP8X stays set.
    info.alpha = info.alpha || (bits >> 28 & 1);
    info.lossless = true;
    // Only version 0 passes, although the fields above are written in either case.
    return (bits >> 29) == 0;
  }
  return false;
}

}  // namespace

bool ParsePng(const uint8_t* data, size_t size, PngInfo& out) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes is the smallest head holding a whole IHDR: 8 signature bytes, then 4 for the length,
  // 4 for the type, 13 of data and 4 of CRC.
  if (data == nullptr || size < 33 || std::memcmp(data, kSignature, 8) != 0) return false;
  if (ReadU32BE(data + 8) != 13 || !Is(data + 12, "IHDR")) return false;
  PngInfo info;
  info.width = ReadU32BE(data + 16);
  info.height = ReadU32BE(data + 20);
  info.bitDepth = data[24];
  info.colorType = data[25];
  info.interlaced = data[28] == 1;
  if (info.width == 0 || info.height == 0 || info.width > 0x7FFFFFFF || info.height > 0x7FFFFFFF) return false;
  bool depthOk =
      info.bitDepth == 1 || info.bitDepth == 2 || info.bitDepth == 4 || info.bitDepth == 8 || info.bitDepth == 16;
  // Colour types 1, 5 and anything above 6 are rejected; the depth is not checked against the
  // colour type.
  if (!depthOk || info.colorType == 1 || info.colorType == 5 || info.colorType > 6) return false;
  // The walk starts right after IHDR; each chunk takes 12 bytes of length, type and CRC plus its
  // data.
  size_t at = 33;
  for (uint32_t n = 0; n < kMaxChunks && size - at >= 12; ++n) {
    uint32_t length = ReadU32BE(data + at);
    const uint8_t* type = data + at + 4;
    // The walk ends at the first IDAT, since only the chunks before it are looked for.
    if (length > 0x7FFFFFFF || Is(type, "IDAT")) break;
    if (Is(type, "acTL") && length >= 8 && size - at - 8 >= 8) {
      info.animated = true;
      info.frames = ReadU32BE(data + at + 8);
      info.plays = ReadU32BE(data + at + 12);
    } else if (Is(type, "tRNS")) {
      info.transparency = true;
    }
    // A chunk cut off by the end of the head ends the walk, and what was found so far is kept.
    if (length > size - at - 12) break;
    at += 12 + length;
  }
  out = info;
  return true;
}

const char* PngColorTypeName(uint8_t colorType) {
  switch (colorType) {
    case 0:
      return "Greyscale";
    case 2:
      return "RGB";
    case 3:
      return "Indexed";
    case 4:
      return "Greyscale+Alpha";
    case 6:
      return "RGBA";
    default:
      return "Unknown";
  }
}

uint32_t PngBitsPerPixel(const PngInfo& info) {
  // Samples per pixel, indexed by colour type; the zeros belong to the types ParsePng rejects.
  // RGBA (6) at depth 8 gives 4 x 8 = 32.
  static const uint8_t kSamples[] = {1, 0, 3, 1, 2, 0, 4};
  return info.colorType <= 6 ? kSamples[info.colorType] * uint32_t{info.bitDepth} : 0;
}

std::string PngText(const PngInfo& info) {
  std::string text = LineF("%s %ux%u %uBit %s", info.animated ? "APNG" : "PNG", info.width, info.height,
                           PngBitsPerPixel(info), PngColorTypeName(info.colorType));
  if (info.animated) text += LineF(" %uframes", info.frames);
  if (info.interlaced) text += " Interlaced";
  return text;
}

bool ParseWebp(const uint8_t* data, size_t size, WebpInfo& out) {
  // 20 bytes covers the 12-byte RIFF header plus the first 8-byte chunk header; the RIFF size
  // field is never read.
  if (data == nullptr || size < 20 || !Is(data, "RIFF") || !Is(data + 8, "WEBP")) return false;
  WebpInfo info;
  size_t at = 12;
  bool sized = false;
  for (uint32_t n = 0; n < kMaxChunks && size - at >= 8; ++n) {
    const uint8_t* type = data + at;
    uint32_t length = ReadU32LE(data + at + 4);
    size_t available = size - at - 8;
    const uint8_t* body = data + at + 8;
    // A chunk longer than what remains is parsed from the bytes present, then ends the walk
    // further down.
    size_t bodySize = length < available ? length : available;
    // The first chunk decides the layout: VP8X gives the extended form, a bare VP8 or VP8L is a
    // simple image, and any other tag rejects the file.
    if (n == 0) {
      if (Is(type, "VP8X")) {
        if (bodySize < 10) return false;
        info.extended = true;
        info.alpha = (body[0] & 0x10) != 0;
        info.animated = (body[0] & 0x02) != 0;
        // The canvas size is stored as 24-bit values minus one, so a stored 0x00027F gives a width
        // of 640.
        info.width = ReadU24LE(body + 4) + 1;
        info.height = ReadU24LE(body + 7) + 1;
        info.frames = 0;
        sized = true;
      } else if (WebpImageChunk(type, body, bodySize, info)) {
        sized = true;
      } else {
        return false;
      }
    } else if (Is(type, "ANIM") && bodySize >= 6) {
      // The loop count is read from bytes 4 and 5, little-endian.
      info.loops = static_cast<uint16_t>(body[4] | body[5] << 8);
    } else if (Is(type, "ANMF")) {
      ++info.frames;
      // The first frame's image tells lossy from lossless.
      if (info.frames == 1 && bodySize >= 24) {
        // An ANMF body holds a 16-byte frame header, then a nested chunk whose tag is at offset 16
        // and whose data is at offset 24. The image is read only to learn lossless and alpha; the
        // canvas size is restored afterwards.
        uint32_t canvasWidth = info.width, canvasHeight = info.height;
        WebpImageChunk(body + 16, body + 24, bodySize - 24, info);
        info.width = canvasWidth;
        info.height = canvasHeight;
      }
    } else if (info.extended && !info.animated && (Is(type, "VP8 ") || Is(type, "VP8L"))) {
      uint32_t canvasWidth = info.width, canvasHeight = info.height;
      WebpImageChunk(type, body, bodySize, info);
      info.width = canvasWidth;
      info.height = canvasHeight;
      info.frames = 1;
    }
    if (length > available) break;
    // Chunks are padded to even length, so a length of 7 advances 8 + 7 + 1 = 16 bytes.
    at += 8 + length + (length & 1);
    if (at > size) break;
  }
  if (!sized) return false;
  // A simple image, or an animation with no ANMF inside the head, counts as one frame.
  if (info.frames == 0) info.frames = 1;
  out = info;
  return true;
}

std::string WebpText(const WebpInfo& info) {
  std::string text = LineF("WebP %ux%u %s", info.width, info.height, info.lossless ? "Lossless" : "Lossy");
  if (info.alpha) text += " Alpha";
  if (info.animated) text += LineF(" Animated %uframes", info.frames);
  return text;
}

namespace {

// PNG's IHDR and acTL come first; a WebP animation's frames are counted
// within this much of the file.
constexpr size_t kPngHead = 64 * 1024;
constexpr size_t kWebpHead = 1024 * 1024;

std::vector<uint8_t> ReadHead(FileReader& reader, size_t limit) {
  // The buffer is shrunk to the bytes actually read, and the reader is closed before returning.
  std::vector<uint8_t> head(reader.Size() < limit ? static_cast<size_t>(reader.Size()) : limit);
  head.resize(reader.Read(head.data(), head.size(), false));
  reader.Close();
  return head;
}

}  // namespace

void AnalyzePng(MediaInfo& info, FileReader& reader) {
  std::vector<uint8_t> head = ReadHead(reader, kPngHead);
  PngInfo png;
  if (!ParsePng(head.data(), head.size(), png)) {
    SetErrorText(info, msg::kPngNoHeader);
    return;
  }
  // The depth passed is per sample, unlike the per-pixel figure in the text line.
  DescribePicture(png.animated ? "apng" : "png", png.width, png.height, png.bitDepth);
  AddVideoText(info, PngText(png).c_str());
}

void AnalyzeWebp(MediaInfo& info, FileReader& reader) {
  std::vector<uint8_t> head = ReadHead(reader, kWebpHead);
  WebpInfo webp;
  if (!ParseWebp(head.data(), head.size(), webp)) {
    SetErrorText(info, msg::kWebpNoImage);
    return;
  }
  DescribePicture("webp", webp.width, webp.height, 0);
  AddVideoText(info, WebpText(webp).c_str());
}

}  // namespace probex
