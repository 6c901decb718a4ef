/*
 * Maps format ids to short container names by a linear search of one table, and tells which
 * formats hold a single still picture. Several ids share a name: the Ogg variants give "ogg",
 * MPEG-1 and MPEG-2 PS give "mpeg", and the four DTS layouts give "dts".
 */
#include "format_short_names.h"

#include "probex_formats.h"

namespace probex {

namespace {

struct ShortName {
  int32_t formatId;
  const char* name;
};

// The lookup returns the first row with the id, so a later repeat of an id is never reached. Ids
// absent from the table give the empty string.
constexpr ShortName kShortNames[] = {
    {format::kAvi, "avi"},           {format::kMpeg1, "mpeg"},        {format::kCdxa, "cdxa"},
    {format::kOggOther, "ogg"},      {format::kMpeg2Ps, "mpeg"},      {format::kMpeg2Ts, "mpegts"},
    {format::kAsfVideo, "asf"},      {format::kRealMedia, "rm"},      {format::kQuickTime, "mov"},
    {format::kMp4, "mp4"},           {format::kMatroska, "matroska"}, {format::kFlashVideo, "flv"},
    {format::kBmp, "bmp"},           {format::kJpeg, "jpeg"},         {format::kGif, "gif"},
    {format::kWave, "wav"},          {format::kMidi, "midi"},         {format::kRmid, "rmid"},
    {format::kSunAudio, "au"},       {format::kAiff, "aiff"},         {format::kMpegAudio, "mp3"},
    {format::kCdda, "cdda"},         {format::kRmp3, "rmp3"},         {format::kOggVorbis, "ogg"},
    {format::kOggSpeex, "ogg"},      {format::kOggFlac, "ogg"},       {format::kAsfAudio, "asf"},
    {format::kAc3, "ac3"},           {format::kMonkeysAudio, "ape"},  {format::kMusePack, "mpc"},
    {format::kFlac, "flac"},         {format::kAac, "aac"},           {format::kRealAudio, "ra"},
    {format::kTta, "tta"},           {format::kDts14Le, "dts"},       {format::kDts14Be, "dts"},
    {format::kDts16Le, "dts"},       {format::kDts16Be, "dts"},       {format::kWavPack, "wv"},
    {format::kOptimFrog, "ofr"},     {format::kTwinVq, "vqf"},        {format::kShockwaveAudio, "swa"},
    {format::kQlcm, "qcp"},          {format::kS98, "s98"},           {format::kPng, "png"},
    {format::kWebp, "webp"},         {format::kCaf, "caf"},
};

}  // namespace

const char* FormatShortName(int32_t formatId) {
  for (const ShortName& s : kShortNames)
    if (s.formatId == formatId) return s.name;
  return "";
}

// The JSON export uses this to relabel the video streams of these formats as images. Any format
// not listed here is never treated as a still picture.
bool IsStillImage(int32_t formatId) {
  return formatId == format::kBmp || formatId == format::kJpeg || formatId == format::kGif || formatId == format::kPng ||
         formatId == format::kWebp;
}

}  // namespace probex
