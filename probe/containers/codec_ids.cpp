/*
 * Fixed tables map each container's codec identifiers to short codec ids, each searched linearly
 * by its own lookup function. The first matching row wins, so row order matters where keys
 * overlap, and every function returns "" when no row matches. Matroska ids also match by longest
 * prefix for rows ending in '/', and WAVE PCM tags are picked by bit depth before the table is
 * searched.
 */
#include "codec_ids.h"

#include <cstring>

#include "text.h"

namespace probex {

namespace {

struct TextRow {
  const char* key;
  const char* id;
};

// Keys are four characters compared case-insensitively, so trailing spaces such as "rle " are part
// of the key.
constexpr TextRow kMp4Entries[] = {
    {"avc1", "h264"}, {"avc3", "h264"},   {"hvc1", "hevc"},     {"hev1", "hevc"},    {"dvh1", "hevc"},
    {"dvhe", "hevc"}, {"av01", "av1"},    {"vp09", "vp9"},      {"vp08", "vp8"},     {"mp4v", "mpeg4"},
    {"s263", "h263"}, {"h263", "h263"},   {"jpeg", "mjpeg"},    {"mjpa", "mjpeg"},   {"mjpb", "mjpegb"},
    {"apch", "prores"}, {"apcn", "prores"}, {"apcs", "prores"}, {"apco", "prores"},  {"ap4h", "prores"},
    {"ap4x", "prores"}, {"svq1", "svq1"}, {"svq3", "svq3"},     {"cvid", "cinepak"}, {"rle ", "qtrle"},
    {"png ", "png"},  {"dvc ", "dvvideo"}, {"dvcp", "dvvideo"}, {"mp4a", "aac"},     {"ac-3", "ac3"},
    {"ec-3", "eac3"}, {"ac-4", "ac4"},    {"dtsc", "dts"},      {"dtsh", "dts"},     {"dtsl", "dts"},
    {"dtse", "dts"},  {"opus", "opus"},   {"flac", "flac"},     {"alac", "alac"},    {"mlpa", "truehd"},
    {"samr", "amr_nb"}, {"sawb", "amr_wb"}, {".mp3", "mp3"},    {"sowt", "pcm_s16le"}, {"twos", "pcm_s16be"},
    {"in24", "pcm_s24be"}, {"in32", "pcm_s32be"}, {"fl32", "pcm_f32be"}, {"fl64", "pcm_f64be"},
    {"raw ", "pcm_u8"}, {"ulaw", "pcm_mulaw"}, {"alaw", "pcm_alaw"}, {"ima4", "adpcm_ima_qt"},
    {"qdm2", "qdm2"}, {"tx3g", "mov_text"}, {"text", "mov_text"}, {"wvtt", "webvtt"},  {"stpp", "ttml"},
    {"c608", "eia_608"}, {"c708", "eia_708"},
};

// first and last are inclusive, e.g. 0x62 falls in 0x60..0x65 and gives mpeg2video.
constexpr struct {
  uint8_t first, last;
  const char* id;
} kObjectTypes[] = {
    {0x20, 0x20, "mpeg4"},      {0x21, 0x21, "h264"},       {0x23, 0x23, "hevc"},  {0x40, 0x40, "aac"},
    {0x60, 0x65, "mpeg2video"}, {0x66, 0x68, "aac"},        {0x69, 0x69, "mp3"},   {0x6A, 0x6A, "mpeg1video"},
    {0x6B, 0x6B, "mp3"},        {0x6C, 0x6C, "mjpeg"},      {0x6D, 0x6D, "png"},   {0xA5, 0xA5, "ac3"},
    {0xA6, 0xA6, "eac3"},       {0xA9, 0xA9, "dts"},        {0xAD, 0xAD, "opus"},  {0xDD, 0xDD, "vorbis"},
};

// Rows ending in '/' also serve as prefixes, e.g. "A_AAC/MPEG4/LC" has no exact row and matches
// "A_AAC/", giving aac.
constexpr TextRow kMatroska[] = {
    {"V_MPEG4/ISO/AVC", "h264"},  {"V_MPEGH/ISO/HEVC", "hevc"}, {"V_AV1", "av1"},          {"V_VP9", "vp9"},
    {"V_VP8", "vp8"},             {"V_MPEG4/ISO/", "mpeg4"},    {"V_MPEG4/MS/V3", "msmpeg4v3"},
    {"V_MPEG1", "mpeg1video"},    {"V_MPEG2", "mpeg2video"},    {"V_THEORA", "theora"},    {"V_MJPEG", "mjpeg"},
    {"V_PRORES", "prores"},       {"V_FFV1", "ffv1"},           {"V_REAL/RV10", "rv10"},   {"V_REAL/RV20", "rv20"},
    {"V_REAL/RV30", "rv30"},      {"V_REAL/RV40", "rv40"},      {"V_DIRAC", "dirac"},
    {"A_AAC", "aac"},             {"A_AAC/", "aac"},            {"A_AC3", "ac3"},          {"A_AC3/", "ac3"},
    {"A_EAC3", "eac3"},           {"A_DTS", "dts"},             {"A_DTS/", "dts"},         {"A_TRUEHD", "truehd"},
    {"A_MLP", "mlp"},             {"A_FLAC", "flac"},           {"A_ALAC", "alac"},        {"A_OPUS", "opus"},
    {"A_VORBIS", "vorbis"},       {"A_MPEG/L3", "mp3"},         {"A_MPEG/L2", "mp2"},      {"A_MPEG/L1", "mp1"},
    {"A_PCM/INT/LIT", "pcm_s16le"}, {"A_PCM/INT/BIG", "pcm_s16be"}, {"A_PCM/FLOAT/IEEE", "pcm_f32le"},
    {"A_TTA1", "tta"},            {"A_WAVPACK4", "wavpack"},    {"A_REAL/COOK", "cook"},   {"A_REAL/ATRC", "atrac3"},
    {"A_REAL/SIPR", "sipr"},      {"A_REAL/28_8", "ra_288"},    {"A_REAL/14_4", "ra_144"},
    {"S_TEXT/UTF8", "subrip"},    {"S_TEXT/ASCII", "subrip"},   {"S_TEXT/SSA", "ssa"},     {"S_TEXT/ASS", "ass"},
    {"S_SSA", "ssa"},             {"S_ASS", "ass"},             {"S_TEXT/WEBVTT", "webvtt"}, {"S_TEXT/USF", "usf"},
    {"S_HDMV/PGS", "hdmv_pgs_subtitle"}, {"S_HDMV/TEXTST", "hdmv_text_subtitle"}, {"S_VOBSUB", "dvd_subtitle"},
    {"S_DVBSUB", "dvb_subtitle"}, {"S_KATE", "kate"},           {"S_ARIBSUB", "arib_caption"},
};

// PCM tags 0x0001 and 0xFFFE are not here; WaveFormatCodecId maps them by bit depth first.
constexpr struct {
  uint16_t tag;
  const char* id;
} kWaveTags[] = {
    {0x0002, "adpcm_ms"}, {0x0003, "pcm_f32le"}, {0x0006, "pcm_alaw"}, {0x0007, "pcm_mulaw"},
    {0x0011, "adpcm_ima_wav"}, {0x0031, "gsm_ms"}, {0x0050, "mp2"},    {0x0055, "mp3"},
    {0x00FF, "aac"},      {0x0160, "wmav1"},     {0x0161, "wmav2"},    {0x0162, "wmapro"},
    {0x0163, "wmalossless"}, {0x1610, "aac"},    {0x706D, "aac"},      {0x2000, "ac3"},
    {0x2001, "dts"},      {0xF1AC, "flac"},      {0x566F, "vorbis"},   {0x674F, "vorbis"},
    {0x6750, "vorbis"},   {0x6751, "vorbis"},    {0x676F, "vorbis"},   {0x6770, "vorbis"},
    {0x6771, "vorbis"},   {0x704F, "opus"},
};

// Compared case-insensitively on four characters, so "xvid" and "XviD" both give mpeg4.
constexpr TextRow kVfw[] = {
    {"H264", "h264"}, {"X264", "h264"}, {"AVC1", "h264"}, {"DAVC", "h264"}, {"HEVC", "hevc"}, {"H265", "hevc"},
    {"HVC1", "hevc"}, {"AV01", "av1"},  {"VP90", "vp9"},  {"VP80", "vp8"},  {"XVID", "mpeg4"}, {"DIVX", "mpeg4"},
    {"DX50", "mpeg4"}, {"FMP4", "mpeg4"}, {"MP4V", "mpeg4"}, {"3IV2", "mpeg4"}, {"DIV3", "msmpeg4v3"},
    {"MP43", "msmpeg4v3"}, {"MP42", "msmpeg4v2"}, {"MPG4", "msmpeg4v1"}, {"WMV1", "wmv1"}, {"WMV2", "wmv2"},
    {"WMV3", "wmv3"}, {"WVC1", "vc1"}, {"MJPG", "mjpeg"}, {"MPG1", "mpeg1video"}, {"MPG2", "mpeg2video"},
    {"H263", "h263"}, {"FFV1", "ffv1"}, {"HFYU", "huffyuv"}, {"FFVH", "ffvhuff"}, {"CVID", "cinepak"},
    {"IV50", "indeo5"}, {"IV41", "indeo4"}, {"IV32", "indeo3"}, {"MSVC", "msvideo1"}, {"CRAM", "msvideo1"},
    {"MRLE", "msrle"}, {"TSCC", "tscc"}, {"DVSD", "dvvideo"}, {"UYVY", "rawvideo"}, {"YUY2", "rawvideo"},
    {"YV12", "rawvideo"}, {"I420", "rawvideo"}, {"UTVD", "utvideo"}, {"ULY0", "utvideo"}, {"ULH0", "utvideo"},
    {"LAGS", "lagarith"}, {"MAGY", "magicyuv"}, {"PNG ", "png"},
};

// MPEG transport and program stream_type values; first matching byte wins.
constexpr struct {
  uint8_t type;
  const char* id;
} kStreamTypes[] = {
    {0x01, "mpeg1video"}, {0x02, "mpeg2video"}, {0x03, "mp2"},  {0x04, "mp2"},  {0x0F, "aac"},
    {0x10, "mpeg4"},      {0x11, "aac_latm"},   {0x1B, "h264"}, {0x24, "hevc"}, {0x33, "vvc"},
    {0x42, "cavs"},       {0x80, "pcm_bluray"}, {0x81, "ac3"},  {0x82, "dts"},  {0x83, "truehd"},
    {0x84, "eac3"},       {0x85, "dts"},        {0x86, "dts"},  {0x87, "eac3"}, {0x90, "hdmv_pgs_subtitle"},
    {0x92, "hdmv_text_subtitle"}, {0xA1, "eac3"}, {0xA2, "dts"}, {0xEA, "vc1"},
};

}  // namespace

// type must have at least four readable bytes; it need not be terminated.
const char* Mp4SampleEntryCodecId(const char* type) {
  for (const TextRow& row : kMp4Entries)
    if (EqualNoCase(type, row.key, 4)) return row.id;
  return "";
}

// The first range containing objectType wins.
const char* Mp4ObjectTypeCodecId(uint32_t objectType) {
  for (const auto& row : kObjectTypes)
    if (objectType >= row.first && objectType <= row.last) return row.id;
  return "";
}

// codecId is compared by length, not by terminator. An exact row returns at once; otherwise the
// longest '/'-ending row that is a strict prefix wins, e.g. "V_MPEG4/ISO/ASP" (15 bytes) matches
// "V_MPEG4/ISO/" (12) and gives mpeg4, while "V_MPEG4/ISO/AVC" hits its exact row and gives h264.
const char* MatroskaCodecId(const char* codecId, size_t length) {
  const char* best = "";
  size_t bestLength = 0;
  for (const TextRow& row : kMatroska) {
    size_t n = std::strlen(row.key);
    // Every key is non-empty, so n - 1 is in range.
    bool prefix = row.key[n - 1] == '/';
    if (n == length && std::memcmp(codecId, row.key, n) == 0) return row.id;
    // n < length keeps a prefix row from matching a codecId equal to it; that case is an exact
    // match above.
    if (prefix && n < length && n > bestLength && std::memcmp(codecId, row.key, n) == 0) {
      best = row.id;
      bestLength = n;
    }
  }
  return best;
}

// PCM and extensible tags map by sample size, e.g. 0x0001 at 24 bits gives pcm_s24le; other sizes
// give "pcm". Other tags use the table regardless of bitsPerSample.
const char* WaveFormatCodecId(uint16_t formatTag, uint16_t bitsPerSample) {
  if (formatTag == 0x0001 || formatTag == 0xFFFE) {
    switch (bitsPerSample) {
      case 8: return "pcm_u8";
      case 16: return "pcm_s16le";
      case 24: return "pcm_s24le";
      case 32: return "pcm_s32le";
      default: return "pcm";
    }
  }
  for (const auto& row : kWaveTags)
    if (row.tag == formatTag) return row.id;
  return "";
}

const char* VfwCodecId(const char* fourcc) {
  for (const TextRow& row : kVfw)
    if (EqualNoCase(fourcc, row.key, 4)) return row.id;
  return "";
}

// rfind at position 0 is a prefix test, so every id beginning "pcm", such as pcm_bluray, counts;
// the others must equal a listed id exactly.
bool CodecHasSampleSize(const std::string& codec) {
  static const char* const kLossless[] = {"flac", "alac", "truehd", "mlp", "wavpack", "tta", "ape", "wmalossless"};
  if (codec.rfind("pcm", 0) == 0) return true;
  for (const char* id : kLossless)
    if (codec == id) return true;
  return false;
}

// Exact byte match; unknown types give "".
const char* MpegStreamTypeCodecId(uint8_t streamType) {
  for (const auto& row : kStreamTypes)
    if (row.type == streamType) return row.id;
  return "";
}

}  // namespace probex
