/*
 * Collects colour and HDR signalling into HdrSignals and renders it. The parsers fill its parts
 * from big-endian payloads (mastering display, content light level) or from a Matroska Colour
 * element; IsHdr10PlusT35 only recognises a payload header. HdrTag derives the short label that
 * every output reuses: the detail lines, the template video line, the summary extra and the
 * StreamDescription fields. Code-to-name tables give readable text for the detail lines, and
 * separate short identifiers serve DescribeHdr.
 */
#include "hdr_metadata.h"

#include <initializer_list>
#include <utility>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "bits.h"
#include "media_info.h"
#include "templates.h"
#include "text.h"

namespace probex {

namespace {

// Returns null past the table's end, which NameOr turns into Unknown(code).
const char* Named(const char* const* names, size_t count, uint32_t code) {
  return code < count ? names[code] : nullptr;
}

// The named gamut whose primaries and white point the display's match.
const char* GamutName(const MasteringDisplay& m) {
  // Every component must lie within 0.0005 of the gamut's value, and the first gamut that matches
  // wins. Display P3 and DCI P3 share primaries, so only the white point separates them.
  static const struct {
    const char* name;
    double v[8];  // R, G, B, white: x, y
  } kGamuts[] = {{"Display P3", {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290}},
                 {"DCI P3", {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.314, 0.351}},
                 {"BT.2020", {0.708, 0.292, 0.170, 0.797, 0.131, 0.046, 0.3127, 0.3290}},
                 {"BT.709", {0.640, 0.330, 0.300, 0.600, 0.150, 0.060, 0.3127, 0.3290}}};
  const double have[8] = {m.redX, m.redY, m.greenX, m.greenY, m.blueX, m.blueY, m.whiteX, m.whiteY};
  for (const auto& gamut : kGamuts) {
    bool same = true;
    for (int i = 0; i < 8 && same; ++i) same = std::fabs(have[i] - gamut.v[i]) < 0.0005;
    if (same) return gamut.name;
  }
  return nullptr;
}

// An empty table slot counts as unknown: primaries code 3 gives "Unknown(3)".
std::string NameOr(const char* name, uint32_t code) {
  return name != nullptr && name[0] != '\0' ? std::string(name) : LineF("Unknown(%u)", code);
}

}  // namespace

// Output longer than 255 characters is cut to fit the buffer; an encoding error gives an empty
// string.
std::string LineF(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return n < 0 ? std::string() : std::string(buffer);
}

// The 24 bytes hold green, blue and red x/y, then the white point, each in units of 0.00002,
// followed by 32-bit max and min luminance in units of 0.0001 cd/m2. For example, a green x of
// 13250 becomes 0.265, and a max of 10000000 becomes 1000 cd/m2. Short input leaves out untouched.
bool ParseMasteringDisplay(const uint8_t* data, size_t size, MasteringDisplay& out) {
  if (data == nullptr || size < 24) return false;
  constexpr double kChroma = 0.00002, kLuma = 0.0001;
  out.greenX = ReadU16BE(data) * kChroma;
  out.greenY = ReadU16BE(data + 2) * kChroma;
  out.blueX = ReadU16BE(data + 4) * kChroma;
  out.blueY = ReadU16BE(data + 6) * kChroma;
  out.redX = ReadU16BE(data + 8) * kChroma;
  out.redY = ReadU16BE(data + 10) * kChroma;
  out.whiteX = ReadU16BE(data + 12) * kChroma;
  out.whiteY = ReadU16BE(data + 14) * kChroma;
  out.maxLuminance = ReadU32BE(data + 16) * kLuma;
  out.minLuminance = ReadU32BE(data + 20) * kLuma;
  out.present = true;
  return true;
}

// Reads two big-endian 16-bit values, MaxCLL then MaxFALL, in cd/m2; short input leaves out
// untouched.
bool ParseContentLightLevel(const uint8_t* data, size_t size, ContentLightLevel& out) {
  if (data == nullptr || size < 4) return false;
  out.maxCll = ReadU16BE(data);
  out.maxFall = ReadU16BE(data + 2);
  out.present = true;
  return true;
}

// Checks only the first six bytes of the T.35 payload: the country code, the 16-bit provider code,
// the 16-bit provider-oriented code and the application identifier.
bool IsHdr10PlusT35(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 6 && data[0] == 0xB5 && ReadU16BE(data + 1) == 0x003C &&
         ReadU16BE(data + 3) == 0x0001 && data[5] == 4;
}

void ApplyMatroskaColour(const MatroskaColour& c, HdrSignals& hdr) {
  // Unset Matroska values are negative. Once any of the three codes is set, every unset or
  // out-of-range one becomes 2 (unspecified), which keeps later name lookups meaningful. A Range
  // value of 2 means full range.
  auto code = [](int64_t v) { return static_cast<uint8_t>(v >= 0 && v <= 255 ? v : 2); };
  if (c.matrix >= 0 || c.transfer >= 0 || c.primaries >= 0) {
    hdr.colour.present = true;
    hdr.colour.matrix = code(c.matrix);
    hdr.colour.transfer = code(c.transfer);
    hdr.colour.primaries = code(c.primaries);
    hdr.colour.fullRange = c.range == 2;
  }
  // Primaries are copied only when all eight coordinates lie in 0..1, and luminance only when the
  // maximum is positive and finite; a bad minimum becomes 0. Either part alone marks mastering
  // present and leaves the other part as it was.
  const double xy[] = {c.redX, c.redY, c.greenX, c.greenY, c.blueX, c.blueY, c.whiteX, c.whiteY};
  bool primaries = true;
  for (double v : xy) primaries = primaries && v >= 0 && v <= 1;
  bool luminance = c.luminanceMax > 0 && std::isfinite(c.luminanceMax);
  if (primaries || luminance) {
    MasteringDisplay& m = hdr.mastering;
    if (primaries) {
      m.redX = c.redX, m.redY = c.redY, m.greenX = c.greenX, m.greenY = c.greenY;
      m.blueX = c.blueX, m.blueY = c.blueY, m.whiteX = c.whiteX, m.whiteY = c.whiteY;
    }
    if (luminance) {
      m.maxLuminance = c.luminanceMax;
      m.minLuminance = c.luminanceMin >= 0 && std::isfinite(c.luminanceMin) ? c.luminanceMin : 0;
    }
    m.present = true;
  }
  if (c.maxCll >= 0 || c.maxFall >= 0) {
    // When only one of the pair is set, the unset one becomes 0; values above 65535 are capped.
    auto level = [](int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 65535 ? 65535 : v); };
    hdr.light.maxCll = level(c.maxCll);
    hdr.light.maxFall = level(c.maxFall);
    hdr.light.present = true;
  }
}

std::string HdrTag(const HdrSignals& hdr) {
  std::string tag = hdr.dolbyVision;
  const char* form = nullptr;
  // An absent colour block counts as transfer 2, so only the later branches can apply. Dolby
  // Vision text stays first and blocks the transfer-based labels, but HDR10+ is still appended:
  // "<text> HDR10+". Transfer 16 gives HDR10 with static metadata and PQ without it; transfer 18
  // gives HLG; primaries 9 alone give BT.2020.
  uint8_t transfer = hdr.colour.present ? hdr.colour.transfer : 2;
  if (hdr.hdr10Plus) {
    form = "HDR10+";
  } else if (!tag.empty()) {
    form = nullptr;  // the record's text already names the base layer
  } else if (transfer == 16) {
    form = hdr.mastering.present || hdr.light.present ? "HDR10" : "PQ";
  } else if (transfer == 18) {
    form = "HLG";
  } else if (hdr.colour.present && hdr.colour.primaries == 9) {
    form = "BT.2020";
  } else if (hdr.mastering.present) {
    // Mastering data with the transfer unsignalled (e.g. no VUI colour):
    // what ships like that is HDR10 in practice.
    form = "HDR10";
  }
  if (form != nullptr) {
    if (!tag.empty()) tag += ' ';
    tag += form;
  }
  return tag;
}

std::string ColourPrimariesName(uint32_t code) {
  static const char* const kNames[] = {
      "",           "BT.709",       "Unspecified", "",    "BT.470 System M", "BT.601 PAL", "BT.601 NTSC",
      "SMPTE 240M", "Generic film", "BT.2020",     "XYZ", "DCI P3",          "Display P3"};
  // Code 22 lies past the table, so it is matched before the lookup; codes 13..21 and above 22
  // print as Unknown(n).
  if (code == 22) return "EBU Tech 3213";
  return NameOr(Named(kNames, sizeof kNames / sizeof *kNames, code), code);
}

std::string TransferName(uint32_t code) {
  static const char* const kNames[] = {"",
                                       "BT.709",
                                       "Unspecified",
                                       "",
                                       "BT.470 System M",
                                       "BT.470 System B/G",
                                       "BT.601",
                                       "SMPTE 240M",
                                       "Linear",
                                       "Logarithmic (100:1)",
                                       "Logarithmic (316.22777:1)",
                                       "xvYCC",
                                       "BT.1361",
                                       "sRGB/sYCC",
                                       "BT.2020 (10-bit)",
                                       "BT.2020 (12-bit)",
                                       "PQ",
                                       "SMPTE 428M",
                                       "HLG"};
  return NameOr(Named(kNames, sizeof kNames / sizeof *kNames, code), code);
}

std::string MatrixName(uint32_t code) {
  static const char* const kNames[] = {"Identity",
                                       "BT.709",
                                       "Unspecified",
                                       "",
                                       "FCC 73.682",
                                       "BT.470 System B/G",
                                       "BT.601",
                                       "SMPTE 240M",
                                       "YCgCo",
                                       "BT.2020 non-constant",
                                       "BT.2020 constant",
                                       "Y'D'zD'x",
                                       "Chromaticity-derived non-constant",
                                       "Chromaticity-derived constant",
                                       "ICtCp"};
  return NameOr(Named(kNames, sizeof kNames / sizeof *kNames, code), code);
}

// The lines come in a fixed order: tag, the four colour lines, the mastering gamut (only when
// GamutName matches), its coordinates and luminance, then the light levels. Each group is added
// only when its present flag is set.
void HdrDetailLines(const HdrSignals& hdr, std::vector<std::string>& lines) {
  std::string tag = HdrTag(hdr);
  if (!tag.empty()) lines.push_back("HDR format: " + tag);
  if (hdr.colour.present) {
    lines.push_back("Colour primaries: " + ColourPrimariesName(hdr.colour.primaries));
    lines.push_back("Transfer characteristics: " + TransferName(hdr.colour.transfer));
    lines.push_back("Matrix coefficients: " + MatrixName(hdr.colour.matrix));
    lines.push_back(std::string("Colour range: ") + (hdr.colour.fullRange ? "Full" : "Limited"));
  }
  if (hdr.mastering.present) {
    const MasteringDisplay& m = hdr.mastering;
    if (const char* gamut = GamutName(m)) lines.push_back(std::string("Mastering display colour primaries: ") + gamut);
    lines.push_back(
        LineF("Mastering display primaries: R x=%.4f y=%.4f, G x=%.4f y=%.4f, B x=%.4f y=%.4f, "
              "white point x=%.4f y=%.4f",
              m.redX, m.redY, m.greenX, m.greenY, m.blueX, m.blueY, m.whiteX, m.whiteY));
    lines.push_back(
        LineF("Mastering display luminance: min: %.4f cd/m2, max: %.0f cd/m2", m.minLuminance, m.maxLuminance));
  }
  if (hdr.light.present) {
    lines.push_back(LineF("Maximum Content Light Level: %u cd/m2", hdr.light.maxCll));
    lines.push_back(LineF("Maximum Frame-Average Light Level: %u cd/m2", hdr.light.maxFall));
  }
}

void FormatHdrVideoLine(char* out, size_t size, const char* section, const std::string& profile, uint32_t width,
                        uint32_t height, unsigned bitDepth, const char* chroma, double frameRate, double bitRate,
                        const HdrSignals& hdr) {
  Description d(section, "VIDEO");
  d.SetText("#profile#", profile.c_str());
  d.Set("#width#", "%u", width);
  d.Set("#height#", "%u", height);
  d.Set("#bitdepth#", "%u", bitDepth);
  d.SetText("#chroma#", chroma);
  d.SetKnown("#framerate#", "%.2f", frameRate);
  d.SetKnown("#bitratek#", "%.2f", bitRate * 0.001);
  d.SetText("#hdr#", HdrTag(hdr).c_str());
  // The text is copied first and then trimmed in out itself, so a copy cut by size is trimmed too.
  CopyText(out, size, d.Text());
  // Without an HDR tag the line would end in the blank before it.
  for (size_t n = std::strlen(out); n > 0 && out[n - 1] == ' '; --n) out[n - 1] = '\0';
}

std::string HdrSummary(const HdrSignals& hdr) {
  // The tag is on the video line already; the entry is for the numbers.
  if (HdrTag(hdr).empty() || (!hdr.mastering.present && !hdr.light.present)) return "";
  std::vector<std::string> parts;
  if (hdr.colour.present)
    parts.push_back(ColourPrimariesName(hdr.colour.primaries) + " " + TransferName(hdr.colour.transfer));
  if (hdr.mastering.present) {
    const MasteringDisplay& m = hdr.mastering;
    const char* gamut = GamutName(m);
    parts.push_back(LineF("%s%s%.4f-%.0f cd/m2", gamut ? gamut : "mastering", " ", m.minLuminance, m.maxLuminance));
  }
  if (hdr.light.present) parts.push_back(LineF("MaxCLL %u, MaxFALL %u", hdr.light.maxCll, hdr.light.maxFall));
  std::string line;
  for (size_t i = 0; i < parts.size(); ++i) line += (i ? ", " : "") + parts[i];
  return line;
}

// Adds nothing when the summary is empty.
void AddHdrExtra(MediaInfo& media, const HdrSignals& hdr) {
  std::string line = HdrSummary(hdr);
  if (!line.empty()) AddExtraText(media, line.c_str());
}

namespace {

// A code that is not listed, such as 2 (unspecified), gives an empty string.
const char* CodeName(uint32_t code, std::initializer_list<std::pair<uint32_t, const char*>> names) {
  for (const auto& [c, name] : names)
    if (c == code) return name;
  return "";
}

}  // namespace

// Names come from the lists below, not from the detail-line tables, so transfer 16 reads
// "smpte2084" here but "PQ" there. Only present parts write their fields, while out.hdr is always
// overwritten, possibly with an empty tag.
void DescribeHdr(const HdrSignals& hdr, StreamDescription& out) {
  if (hdr.colour.present) {
    out.colourPrimaries = CodeName(hdr.colour.primaries, {{1, "bt709"}, {4, "bt470m"}, {5, "bt470bg"}, {6, "smpte170m"},
                                                          {7, "smpte240m"}, {8, "film"}, {9, "bt2020"}, {10, "smpte428"},
                                                          {11, "smpte431"}, {12, "smpte432"}, {22, "jedec-p22"}});
    out.transfer = CodeName(hdr.colour.transfer, {{1, "bt709"}, {4, "gamma22"}, {5, "gamma28"}, {6, "smpte170m"},
                                                  {7, "smpte240m"}, {8, "linear"}, {9, "log100"}, {10, "log316"},
                                                  {11, "iec61966-2-4"}, {12, "bt1361e"}, {13, "iec61966-2-1"},
                                                  {14, "bt2020-10"}, {15, "bt2020-12"}, {16, "smpte2084"},
                                                  {17, "smpte428"}, {18, "arib-std-b67"}});
    out.matrix = CodeName(hdr.colour.matrix, {{0, "gbr"}, {1, "bt709"}, {4, "fcc"}, {5, "bt470bg"}, {6, "smpte170m"},
                                              {7, "smpte240m"}, {8, "ycgco"}, {9, "bt2020nc"}, {10, "bt2020c"},
                                              {11, "smpte2085"}, {12, "chroma-derived-nc"}, {13, "chroma-derived-c"},
                                              {14, "ictcp"}});
  }
  out.hdr = HdrTag(hdr);
  if (hdr.mastering.present) {
    SetPositive(out.masteringMaxLuminance, hdr.mastering.maxLuminance);
    SetPositive(out.masteringMinLuminance, hdr.mastering.minLuminance);
  }
  if (hdr.light.present) {
    out.maxCll = hdr.light.maxCll;
    out.maxFall = hdr.light.maxFall;
  }
}

}  // namespace probex
