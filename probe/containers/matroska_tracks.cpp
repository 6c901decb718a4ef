/*
 * Describes every track of a parsed Matroska file as a text line in the media record and as a
 * typed stream description. For each track, ReadTrackElements walks the TrackEntry's children into
 * a TrackState (codec id, zero-padded CodecPrivate, picture and sound fields, Colour, Dolby Vision
 * record, language, name and flags). DescribeTrack remaps some ACM format tags to native codec
 * ids, begins the typed description, counts subtitle tracks, then runs the first codec row whose
 * CodecID prefix matches. CompleteTrackStream runs after that row because describers may update
 * the TrackState it reads. After all tracks come one chapter and subtitle line and the collected
 * HDR summaries.
 */
#include "matroska_tracks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "../audio/aac.h"
#include "../audio/ac3.h"
#include "../audio/alac.h"
#include "../audio/audio_file.h"
#include "../audio/audio_frames.h"
#include "../audio/audio_line.h"
#include "../audio/dts.h"
#include "../audio/dts_hd.h"
#include "../audio/flac.h"
#include "../audio/mpeg_audio.h"
#include "../audio/opus.h"
#include "../audio/real_audio.h"
#include "../audio/truehd.h"
#include "../audio/vorbis.h"
#include "../audio/wave_format.h"
#include "../video/av1.h"
#include "../video/avc.h"
#include "../video/dolby_vision.h"
#include "../video/hdr_metadata.h"
#include "../video/hevc.h"
#include "../video/mpeg4_visual.h"
#include "../video/mpeg_video.h"
#include "../video/real_video.h"
#include "../video/theora.h"
#include "../video/video_line.h"
#include "../video/vp9.h"
#include "bits.h"
#include "codec_ids.h"
#include "file_reader.h"
#include "matroska.h"
#include "media_info.h"
#include "mp4_sample_description.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {
namespace {

// CodecPrivate is kept with this many zero bytes after it, so that parsers
// reading a fixed layout from a short one read zeros, not past the buffer.
constexpr size_t kPrivatePadding = 256;
// Cap on how much of a CodecPrivate is read; a larger element is kept cut to its first 16 MiB.
constexpr uint64_t kMaxPrivate = 16ull << 20;

// Scratch for one track: filled by ReadTrackElements, then read, and in places updated, by the
// codec describers and CompleteTrackStream.
struct TrackState {
  // At most 31 bytes of the CodecID element are copied in, and every reader bounds its scan at 32,
  // so this always holds a terminated string.
  char codecId[32];
  // Holds privateSize read bytes and at least kPrivatePadding zeros after them; ReadTrackElements
  // never leaves it empty.
  std::vector<uint8_t> privateData;  // padded
  // Bytes actually read, which can be fewer than the element claims when the file ends early.
  size_t privateSize = 0;
  VideoStream video{};
  AudioStream audio{};
  // Video Colour with its MasteringMetadata, and a Dolby Vision record from
  // a BlockAdditionMapping ('dvcC'/'dvvC'/'dvwC').
  MatroskaColour colour;
  // Set when a Colour master is met, even an empty one; it gates ApplyMatroskaColour.
  bool hasColour = false;
  // The last BlockAddIDType seen; it must come before the extra data for that data to be tested as
  // Dolby Vision.
  uint32_t addIdType = 0;
  DolbyVisionConfig dolbyVision;
  // Once a record parses this stays true; a later record that fails does not clear it.
  bool hasDolbyVision = false;
  // Filled by describers that parse HDR signals; DescribeTrack moves it into Summary::hdr.
  std::string hdrSummary;  // for the extra list, after the chapters and subtitles
  // What the typed description takes from the TrackEntry. Matroska's
  // defaults: language "eng", default flag set, forced flag clear.
  std::string language = "eng";
  // Tells an explicit Language element apart from the "eng" default; BeginTrackStream's choice of
  // language depends on it.
  bool languageGiven = false;
  std::string languageBcp47;
  std::string name;
  bool flagDefault = true;
  bool flagForced = false;
};

// TrackEntry elements that only the typed description reads.
constexpr uint32_t kLanguageId = 0x22B59C;
constexpr uint32_t kLanguageBcp47Id = 0x22B59D;
constexpr uint32_t kNameId = 0x536E;
constexpr uint32_t kFlagDefaultId = 0x88;
constexpr uint32_t kFlagForcedId = 0x55AA;
// Longest title kept; longer ones are cut.
constexpr uint64_t kMaxTrackText = 1024;

// Reads up to min(inside, 1024) bytes, shrinks the string to what was really read, then to
// BoundedLength's count so zero bytes at the end of the element are not kept. The caller seeks
// past the element afterwards, so any part left unread is skipped.
std::string ReadElementText(FileReader& reader, uint64_t inside) {
  std::string text(static_cast<size_t>(std::min(inside, kMaxTrackText)), '\0');
  text.resize(reader.Read(text.data(), text.size(), false));
  text.resize(BoundedLength(text.c_str(), text.size()));
  return text;
}

// Packs four characters big-endian: the first character ends up in the top byte, matching how the
// BlockAddIDType value is compared.
constexpr uint32_t FourCc(const char* t) {
  return static_cast<uint32_t>(static_cast<uint8_t>(t[0])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(t[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(t[2])) << 8 | static_cast<uint8_t>(t[3]);
}

// Indexes Summary::counts and the kNames table in DescribeChaptersAndSubtitles; the three must
// keep the same order, and kSubtitleKinds is their length.
enum Subtitle { kUtf8, kSsa, kAss, kUsf, kAscii, kBmp, kVobSub, kSubtitleKinds };

// Collected across all tracks of the file and written out only after the last track.
struct Summary {
  bool subtitles = false;
  uint32_t counts[kSubtitleKinds] = {};
  std::vector<std::string> hdr;
};

// Case-insensitive prefix test that never looks at more than 32 bytes of the codec id.
bool Starts(const char* codecId, const char* literal) {
  return StartsWithNoCase(codecId, BoundedLength(codecId, 32), literal);
}

// Flattens the TrackEntry: master elements continue without a seek, so their children are read in
// the same loop as the entry's own. Cases that continue after ReadElementUInt or ReadElementFloat
// depend on that read leaving the reader at the element's end; cases that break are followed by a
// seek to position + size, which discards wherever their read stopped. When an element appears
// twice, the later one wins.
void ReadTrackElements(FileReader& reader, const MatroskaTrack& track, TrackState& state) {
  using namespace ebml;
  // Matroska's defaults: muxers leave out elements that hold them.
  state.audio.sampleRate = 8000.0;
  // One channel, set alongside the 8000 Hz default so tracks without these elements still report
  // something.
  state.audio.channels = 1;
  reader.Seek(static_cast<int64_t>(track.start), 0);
  // track.start is the offset of the TrackEntry's content; end is one past it.
  uint64_t end = track.start + track.size;
  while (reader.Tell() < end) {
    uint32_t id;
    uint64_t size;
    // A header that cannot be read ends the walk; what was read so far is kept.
    if (!ReadElementId(reader, id) || !ReadElementSize(reader, size)) break;
    uint64_t position = reader.Tell();
    // The element's size clipped to what is left of the TrackEntry, or 0 past its end. Example:
    // end 100, position 90, size 50 gives inside 10.
    uint64_t inside = end > position ? std::min(size, end - position) : 0;
    switch (id) {
      case kVideo:
      case kAudio:
      case kColour:
      case kMasteringMetadata:
      case kBlockAdditionMapping:
        // Only the Colour id sets the flag; the other masters are entered without marking
        // anything.
        state.hasColour = state.hasColour || id == kColour;
        continue;
      case kMatrixCoefficients:
        state.colour.matrix = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kRange:
        state.colour.range = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kTransferCharacteristics:
        state.colour.transfer = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kPrimaries:
        state.colour.primaries = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kMaxCll:
        state.colour.maxCll = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kMaxFall:
        state.colour.maxFall = static_cast<int64_t>(ReadElementUInt(reader, size));
        continue;
      case kPrimaryRChromaticityX:
      case kPrimaryRChromaticityX + 1:
      case kPrimaryRChromaticityX + 2:
      case kPrimaryRChromaticityX + 3:
      case kPrimaryRChromaticityX + 4:
      case kPrimaryRChromaticityX + 5:
      case kPrimaryRChromaticityX + 6:
      case kPrimaryRChromaticityX + 7: {
        // The eight chromaticity ids are taken as consecutive, in the order red x, y, green x, y,
        // blue x, y, white x, y; id minus the first id is always 0 to 7 here.
        double* fields[] = {&state.colour.redX,  &state.colour.redY,  &state.colour.greenX, &state.colour.greenY,
                            &state.colour.blueX, &state.colour.blueY, &state.colour.whiteX, &state.colour.whiteY};
        *fields[id - kPrimaryRChromaticityX] = ReadElementFloat(reader, size);
        continue;
      }
      case kLuminanceMax:
        state.colour.luminanceMax = ReadElementFloat(reader, size);
        continue;
      case kLuminanceMin:
        state.colour.luminanceMin = ReadElementFloat(reader, size);
        continue;
      case kBlockAddIdType:
        state.addIdType = static_cast<uint32_t>(ReadElementUInt(reader, size));
        continue;
      case kBlockAddIdExtraData: {
        // The type comes first in muxers' output; a record of another type is no Dolby Vision.
        uint8_t record[64] = {};
        // At most 64 bytes go into the zeroed buffer, so a short record is read with zeros after
        // it; got is the real count passed to the parser.
        size_t got = reader.Read(record, static_cast<size_t>(std::min<uint64_t>(inside, sizeof record)), false);
        if (state.addIdType == FourCc("dvcC") || state.addIdType == FourCc("dvvC") || state.addIdType == FourCc("dvwC"))
          state.hasDolbyVision = ParseDolbyVisionConfig(record, got, state.dolbyVision) || state.hasDolbyVision;
        break;
      }
      case kCodecId: {
        char text[32] = {};
        // The buffer is zeroed and filled with at most 31 bytes, so a longer CodecID is cut and
        // the text stays terminated.
        reader.Read(text, static_cast<size_t>(std::min<uint64_t>(inside, sizeof text - 1)), false);
        CopyText(state.codecId, sizeof state.codecId, text);
        break;
      }
      case kLanguageId:
        state.language = ReadElementText(reader, inside);
        state.languageGiven = true;
        break;
      case kLanguageBcp47Id:
        state.languageBcp47 = ReadElementText(reader, inside);
        break;
      case kNameId:
        state.name = ReadElementText(reader, inside);
        break;
      case kFlagDefaultId:
        // Any nonzero value counts as set.
        state.flagDefault = ReadElementUInt(reader, size) != 0;
        continue;
      case kFlagForcedId:
        state.flagForced = ReadElementUInt(reader, size) != 0;
        continue;
      case kCodecPrivate: {
        // Any earlier CodecPrivate is replaced. The buffer is sized n + padding and zeroed before
        // the read, so the bytes after privateSize are zeros even after a short read.
        size_t n = static_cast<size_t>(std::min(inside, kMaxPrivate));
        state.privateData.assign(n + kPrivatePadding, 0);
        state.privateSize = reader.Read(state.privateData.data(), n, false);
        break;
      }
      case kPixelWidth:
        state.video.width = static_cast<int32_t>(ReadElementUInt(reader, size));
        continue;
      case kPixelHeight:
        state.video.height = static_cast<int32_t>(ReadElementUInt(reader, size));
        continue;
      case kFrameRate:
        state.video.frameRate = ReadElementFloat(reader, size);
        continue;
      case kDefaultDuration: {
        // Nanoseconds per frame; 0 says nothing about the rate.
        uint64_t ns = ReadElementUInt(reader, size);
        if (ns) state.video.frameRate = 1000000000.0 / static_cast<double>(ns);
        continue;
      }
      case kSamplingFrequency:
        state.audio.sampleRate = ReadElementFloat(reader, size);
        continue;
      case kChannels:
        state.audio.channels = static_cast<uint16_t>(ReadElementUInt(reader, size));
        continue;
      case kBitDepth:
        state.audio.bitDepth = static_cast<uint16_t>(ReadElementUInt(reader, size));
        continue;
      default:
        break;
    }
    // Stops when the element claims more bytes than remain in the file; the min keeps the
    // subtraction from wrapping when position is already past the file size.
    if (size > reader.Size() - std::min(reader.Size(), position)) break;
    reader.Seek(static_cast<int64_t>(position + size), 0);
  }
  // Without a CodecPrivate, describers still get a buffer of zeros with privateSize 0, so fixed
  // reads such as DescribeRealVideo's bytes 8 to 11 stay in range.
  if (state.privateData.empty()) state.privateData.assign(kPrivatePadding, 0);
}

void AddAudioLine(MediaInfo& media, const AudioStream& audio) {
  char line[kLineBytes];
  FormatMatroskaAudioText(line, sizeof line, audio);
  AddAudioText(media, line);
}

void AddVideoLine(MediaInfo& media, const VideoStream& video) {
  char line[kLineBytes];
  FormatMatroskaVideoText(line, sizeof line, video);
  AddVideoText(media, line);
}

// The CodecPrivate is a bitmap header: its compression code names the codec through the "AVI"
// table, and its size and bit count describe the picture; the track gives only the frame rate.
void DescribeVfw(FileReader& reader, const MatroskaTrack& track, TrackState& s, MediaInfo& media) {
  BitmapInfo bitmap = {};
  ParseBitmapInfo(s.privateData.data(), s.privateSize, bitmap);
  VideoStream video = {};
  LookupCodec(video.codec, sizeof video.codec, "AVI", bitmap.compression);
  // Only DivX 5 and XviD names trigger a read of the first block, which RefineMpeg4VisualName uses
  // to narrow the name.
  if (std::strncmp(video.codec, "DivX 5", 6) == 0 || std::strncmp(video.codec, "XviD", 4) == 0) {
    std::vector<uint8_t> block = ReadFirstBlock(reader, track);
    RefineMpeg4VisualName(video.codec, sizeof video.codec, block.data(), block.size());
  }
  video.width = bitmap.width;
  video.height = bitmap.height;
  video.bitDepth = bitmap.bitCount;
  video.frameRate = s.video.frameRate;
  char line[kLineBytes];
  FormatRiffVideoText(line, sizeof line, video);
  AddVideoText(media, line);
}

// The avcC result is not checked, so a record that does not parse is formatted from the
// zero-initialised fields plus the track's frame rate.
void DescribeAvc(TrackState& s, MediaInfo& media) {
  AvcVideoInfo avc = {};
  ParseAvcDecoderConfig(s.privateData.data(), s.privateSize, avc);
  avc.frameRate = s.video.frameRate;
  char line[kLineBytes];
  FormatAvcVideoText(line, sizeof line, avc);
  AddVideoText(media, line);
}

// The track's Colour and Dolby Vision mapping, over what the codec's own
// record says.
void NoteContainerHdr(const TrackState& s, HdrSignals& hdr) {
  if (s.hasColour) ApplyMatroskaColour(s.colour, hdr);
  if (s.hasDolbyVision) NoteDolbyVision(s.dolbyVision, hdr);
}

// HEVC (hvcC) or AV1 (av1C) from the CodecPrivate record; without a readable
// record only the codec is named.
template <typename Info>
void DescribeFromRecord(TrackState& s, MediaInfo& media, bool (*parse)(const uint8_t*, size_t, Info&),
                        void (*format)(char*, size_t, const Info&, double, double), const char* name) {
  // A failed parse falls back to the track's own elements under the given codec name, and no HDR
  // summary is set.
  Info record;
  if (!parse(s.privateData.data(), s.privateSize, record)) {
    CopyText(s.video.codec, sizeof s.video.codec, name);
    AddVideoLine(media, s.video);
    return;
  }
  // The container's signals are merged before the summary and the line are built, so both reflect
  // them.
  NoteContainerHdr(s, record.hdr);
  s.hdrSummary = HdrSummary(record.hdr);
  char line[kLineBytes];
  format(line, sizeof line, record, s.video.frameRate, 0);
  AddVideoText(media, line);
}

// MPEG-1 and MPEG-2 carry no config here; the first frame is searched for the sequence header,
// whose fields begin right after its four-byte start code.
void DescribeMpegVideo(FileReader& reader, const MatroskaInfo& info, const MatroskaTrack& track,
                       MediaInfo& media, bool mpeg2) {
  MpegVideoInfo video = {};
  CopyText(video.codec, sizeof video.codec, mpeg2 ? "MPEG2" : "MPEG1");
  std::vector<uint8_t> frame = ReadFirstFrame(reader, info, track);
  int64_t header = FindStartCode(frame.data(), frame.size(), kMpegSequenceHeaderCode);
  if (header >= 0) {
    size_t at = static_cast<size_t>(header) + 4;
    ParseMpegSequenceHeader(video, frame.data() + at, frame.size() - at);
  }
  if (mpeg2) {
    size_t start = 0;
    int64_t hit;
    // Walks each extension start code in turn until one parses as a sequence extension; start
    // moves four bytes past the last hit so the same code is not found again.
    while ((hit = FindStartCode(frame.data(), frame.size(), kMpegExtensionStartCode, start)) >= 0) {
      size_t at = static_cast<size_t>(hit);
      if (ParseMpegSequenceExtension(video, frame.data() + at, frame.size() - at)) break;
      start = at + 4;
    }
  }
  char line[kLineBytes];
  FormatMpegVideoText(line, sizeof line, video);
  AddVideoText(media, line);
}

void DescribeRealVideo(TrackState& s, MediaInfo& media) {
  RealVideoInfo rv = {};
  ParseRealVideoHeader(s.privateData.data(), s.privateSize, rv);
  char key[5] = {};
  // Bytes 8 to 11 of the CodecPrivate are the lookup key; padding keeps these reads in range even
  // for an empty CodecPrivate.
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>(s.privateData[8 + i]);
  LookupCodec(rv.codec, sizeof rv.codec, "REAL-VIDEO", key);
  char line[kLineBytes];
  FormatRealVideoText(line, sizeof line, rv);
  AddVideoText(media, line);
}

// Rebuilds a buffer the MP4 sample description parser accepts: 20 zero bytes, the CodecPrivate
// copied after them, then padding zeros like privateData has.
void DescribeQuickTime(TrackState& s, MediaInfo& media, bool video) {
  // The private data is a sample description entry from its format code on:
  // put an stsd header, entry count and entry size in front of it.
  std::vector<uint8_t> stsd(20 + s.privateSize + kPrivatePadding, 0);
  std::copy(s.privateData.begin(), s.privateData.begin() + static_cast<std::ptrdiff_t>(s.privateSize),
            stsd.begin() + 20);
  Mp4Track track{};
  ParseMp4SampleDescription(stsd.data(), s.privateSize + 20, video ? kMp4Video : kMp4Audio, track, nullptr);
  char line[kLineBytes];
  if (video) {
    FormatMp4VideoText(line, sizeof line, track);
    AddVideoText(media, line);
  } else {
    // A ready line from the parser is used as is; otherwise the line is built from the parsed
    // track fields.
    if (track.audioText[0])
      CopyText(line, sizeof line, track.audioText);
    else
      FormatMp4AudioText(line, sizeof line, track);
    AddAudioText(media, line);
  }
}

// The CodecPrivate holds Xiph-laced header packets; packet 0 is the identification header that the
// Theora or Vorbis parser reads.
void DescribeXiph(TrackState& s, MediaInfo& media, bool theora, double measuredBitRate = 0) {
  size_t offset = 0, length = 0;
  const uint8_t* data = s.privateData.data();
  if (!XiphPacket(data, s.privateSize, 0, offset, length)) {
    // Lacing that does not add up: the packet after a two-size header.
    offset = std::min<size_t>(3, s.privateSize);
    length = s.privateSize - offset;
  }
  char line[kLineBytes];
  if (theora) {
    TheoraInfo theoraInfo = {};
    ParseTheoraIdHeader(data + offset, length, theoraInfo);
    FormatTheoraText(line, sizeof line, theoraInfo);
    AddVideoText(media, line);
  } else {
    VorbisInfo vorbis = {};
    ParseVorbisIdHeader(data + offset, length, vorbis);
    // The header's nominal rate is the encoder's aim: the blocks' average
    // shows where they give one, under the header's word for it.
    if (measuredBitRate > 0) vorbis.bitRate = measuredBitRate;
    FormatVorbisText(line, sizeof line, vorbis);
    AddAudioText(media, line);
  }
}

// The CodecPrivate is a wave format record; its tag names the codec and its fields fill rate,
// depth and channels. Example: avgBytesPerSec 16000 gives 128000 bit/s.
void DescribeWaveFormat(TrackState& s, MediaInfo& media) {
  WaveFormat format = {};
  ParseWaveFormat(s.privateData.data(), s.privateSize, format);
  AudioStream audio = {};
  LookupWaveCodec(audio.codec, sizeof audio.codec, format.formatTag);
  audio.sampleRate = format.samplesPerSec;
  audio.bitDepth = format.bitsPerSample;
  audio.channels = format.channels;
  audio.bitRate = format.avgBytesPerSec * 8.0;
  char line[kLineBytes];
  FormatRiffAudioText(line, sizeof line, audio);
  AddAudioText(media, line);
}

void DescribeRealAudio(TrackState& s, MediaInfo& media) {
  RealAudioInfo ra = {};
  ParseRealAudioHeader(s.privateData.data(), s.privateSize, ra);
  // The derived bitrate is used only when both fields are nonzero; otherwise whatever the parser
  // left stays.
  if (ra.dataSize && ra.bytesPerMinute) ra.bitRate = RealAudioBitRate(ra);
  LookupCodec(ra.codec, sizeof ra.codec, "REAL-AUDIO", ra.codecKey);
  char line[kLineBytes];
  FormatRealAudioText(line, sizeof line, ra);
  AddAudioText(media, line);
}

void DescribeAacTrack(TrackState& s, MediaInfo& media, double measuredBitRate) {
  AacInfo aac = {};
  ParseAudioSpecificConfig(s.privateData.data(), s.privateSize, aac);
  // The track's rate and channels are passed in for what the AudioSpecificConfig does not settle.
  InferAacFromTrack(aac, s.audio.sampleRate, s.audio.channels);
  // What the blocks carry, not the format's maximum for the rate and
  // channels; left out when the blocks cannot tell.
  aac.bitrate = measuredBitRate;
  char line[kLineBytes];
  DescribeAac(line, sizeof line, aac);
  AddAudioText(media, line);
}

// WavPack has no config: the first frame's flags word at byte 4 gives the hybrid bit (value 8),
// and an embedded RIFF header after the 8-byte block id gives the wave format.
void DescribeWavPack(FileReader& reader, const MatroskaInfo& info, const MatroskaTrack& track, TrackState& s,
                     MediaInfo& media) {
  std::vector<uint8_t> frame = ReadFirstFrame(reader, info, track);
  bool hybrid = frame.size() >= 8 && (ReadU32LE(frame.data(), 4) & 8);
  std::ptrdiff_t riff = frame.size() > 8 ? FindNoCase(frame.data() + 8, frame.size() - 8, "RIFF") : -1;
  if (riff < 0) {
    CopyText(s.audio.codec, sizeof s.audio.codec, "Wavpack4");
    AddAudioLine(media, s.audio);
    return;
  }
  // riff was found from frame + 8, so r is where "RIFF" starts in the frame; 20 more bytes skip
  // the RIFF header, the form type and the fmt chunk's id and size.
  size_t r = static_cast<size_t>(riff) + 8;
  WaveFormat format = {};
  if (r + 20 < frame.size()) ParseWaveFormat(frame.data() + r + 20, frame.size() - r - 20, format);
  char codec[256];
  LookupWaveCodec(codec, sizeof codec, format.formatTag);
  // A hybrid stream is shown as "4(Hybrid)" only when a correction file exists at
  // info.correctionPath.
  bool correction = hybrid && FileExists(info.correctionPath);
  Description d("WAVPACK", "AUDIO");
  d.SetText("#version#", correction ? "4(Hybrid)" : "4");
  d.SetText("#hybrid#", hybrid ? "Lossy" : "Lossless");
  d.SetText("#codec#", codec);
  SetSampleRate(d, format.samplesPerSec);
  d.Set("#bitdepth#", "%u", format.bitsPerSample);
  d.Set("#channel#", "%u", format.channels);
  SetBitrate(d, format.avgBytesPerSec * 8.0);
  AddAudioText(media, d.Text());
}

// First sync in the frame whose header parses, described by its own family;
// otherwise the generic line with the fallback label.
void DescribeFromFrame(FileReader& reader, const MatroskaInfo& info, const MatroskaTrack& track, TrackState& s,
                       MediaInfo& media, AudioFrames family, const char* fallback) {
  std::vector<uint8_t> frame = ReadFirstFrame(reader, info, track);
  char line[kLineBytes];
  if (DescribeAudioFrames(family, frame.data(), frame.size(), line, sizeof line)) {
    AddAudioText(media, line);
    return;
  }
  // The fallback keeps the track's own rate and channels under the given label.
  CopyText(s.audio.codec, sizeof s.audio.codec, fallback);
  AddAudioLine(media, s.audio);
}

// Each kind matches either its short id or its S_TEXT or S_IMAGE form; the first match counts it,
// and a true result makes DescribeTrack stop, so counted subtitle tracks get no codec line.
bool CountSubtitle(const char* id, Summary& summary) {
  static const struct {
    const char* a;
    const char* b;
    Subtitle kind;
  } kKinds[] = {
      {"S_UTF8", "S_TEXT/UTF8", kUtf8}, {"S_SSA", "S_TEXT/SSA", kSsa},       {"S_ASS", "S_TEXT/ASS", kAss},
      {"S_USF", "S_TEXT/USF", kUsf},    {"S_ASCII", "S_TEXT/ASCII", kAscii}, {"S_BMP", "S_IMAGE/BMP", kBmp},
      {"S_VOBSUB", "S_VOBSUB", kVobSub},
  };
  for (const auto& k : kKinds) {
    if (Starts(id, k.a) || Starts(id, k.b)) {
      ++summary.counts[k.kind];
      return true;
    }
  }
  return false;
}

// What a track's codec needs: the file for its first frame, the track's
// elements and the record its line goes to.
struct TrackContext {
  FileReader& reader;
  const MatroskaInfo& info;
  const MatroskaTrack& track;
  TrackState& s;
  MediaInfo& media;
};

// Example: "A_PCM/INT/BIG" has "/BIG" after its first 9 characters and gives "PCM(BE)";
// "A_PCM/FLOAT/IEEE" has "/FLOAT" after "A_PCM" and gives "PCM(Float)". The "A_PCM/" row
// guarantees at least 6 characters, so id + 5 stays in the string.
void DescribePcm(TrackContext& c) {
  const char* id = c.s.codecId;
  const char* suffix = "";
  size_t n = BoundedLength(id, sizeof c.s.codecId);
  if (n >= 9 && StartsWithNoCase(id + 9, n - 9, "/BIG"))
    suffix = "(BE)";
  else if (n >= 9 && StartsWithNoCase(id + 9, n - 9, "/LIT"))
    suffix = "(LE)";
  else if (StartsWithNoCase(id + 5, n - 5, "/FLOAT"))
    suffix = "(Float)";
  FormatText(c.s.audio.codec, sizeof c.s.audio.codec, "PCM%s", suffix);
  AddAudioLine(c.media, c.s.audio);
}

// "A_AAC/MPEG4/LC" and the like: version and profile from the identifier.
void DescribeAacById(TrackContext& c) {
  const char* id = c.s.codecId;
  size_t n = BoundedLength(id, sizeof c.s.codecId);
  char version[6] = {};
  CopyText(version, sizeof version, id + 6);
  char profile[16] = {};
  if (n > 12) CopyText(profile, sizeof profile, id + 12);
  FormatText(c.s.audio.codec, sizeof c.s.audio.codec, "%s-AAC(%s)", version, profile);
  AddAudioLine(c.media, c.s.audio);
}

// VP9: the key frame that starts the track gives profile, depth, chroma and
// size; a CodecPrivate (vpcC-like features) is rarely there. VP8: the size.
void DescribeVp9(TrackContext& c) {
  std::vector<uint8_t> frame = ReadFirstFrame(c.reader, c.info, c.track);
  Vp9VideoInfo vp9;
  if (!ParseVp9KeyFrame(frame.data(), frame.size(), vp9)) {
    CopyText(c.s.video.codec, sizeof c.s.video.codec, "VP9");
    AddVideoLine(c.media, c.s.video);
    return;
  }
  NoteContainerHdr(c.s, vp9.hdr);
  c.s.hdrSummary = HdrSummary(vp9.hdr);
  char line[kLineBytes];
  // The track's size is clamped at zero before the unsigned cast, so a negative value becomes 0.
  FormatVp9Text(line, sizeof line, vp9, static_cast<uint32_t>(std::max(0, c.s.video.width)),
                static_cast<uint32_t>(std::max(0, c.s.video.height)), c.s.video.frameRate, 0);
  AddVideoText(c.media, line);
}

void DescribeVp8(TrackContext& c) {
  std::vector<uint8_t> frame = ReadFirstFrame(c.reader, c.info, c.track);
  Vp8VideoInfo vp8;
  // The name is set first so the line names VP8 even when the key frame does not parse; a parsed
  // key frame's size replaces the TrackEntry's.
  CopyText(c.s.video.codec, sizeof c.s.video.codec, "On2 VP8");
  if (ParseVp8KeyFrame(frame.data(), frame.size(), vp8)) {
    c.s.video.width = static_cast<int32_t>(vp8.width);
    c.s.video.height = static_cast<int32_t>(vp8.height);
  }
  AddVideoLine(c.media, c.s.video);
}

// MPEG-4 Visual in its native mode: the CodecPrivate holds the stream's
// headers (profile, aspect); an encoder's user data in the first frame names
// DivX or XviD.
void DescribeMpeg4Visual(TrackContext& c) {
  char profile[kMpeg4ProfileTextBytes] = {};
  char aspect[kMpeg4AspectTextBytes] = {};
  ParseMpeg4VisualConfig(c.s.privateData.data(), c.s.privateSize, profile, sizeof profile, aspect, sizeof aspect);
  // Encoders with global headers put their user data in the CodecPrivate.
  std::vector<uint8_t> frame(c.s.privateData.begin(), c.s.privateData.begin() + static_cast<std::ptrdiff_t>(c.s.privateSize));
  std::vector<uint8_t> first = ReadFirstFrame(c.reader, c.info, c.track);
  frame.insert(frame.end(), first.begin(), first.end());
  char codec[128] = {};
  if (FindNoCase(frame.data(), frame.size(), "XviD") >= 0) CopyText(codec, sizeof codec, "XviD");
  // Tested after XviD, so a buffer naming both is reported as DivX 5.
  if (FindNoCase(frame.data(), frame.size(), "DivX") >= 0) CopyText(codec, sizeof codec, "DivX 5");
  // With no encoder named, or a name RefineMpeg4VisualName rejects, the codec becomes the profile
  // text instead.
  if (!codec[0] || !RefineMpeg4VisualName(codec, sizeof codec, frame.data(), frame.size()))
    FormatText(codec, sizeof codec, profile[0] ? "MPEG-4 Visual %s" : "MPEG-4 Visual", profile);
  CopyText(c.s.video.codec, sizeof c.s.video.codec, codec);
  AddVideoLine(c.media, c.s.video);
}

void DescribeOpus(TrackContext& c) {
  OpusInfo opus{};
  if (!ParseOpusHead(c.s.privateData.data(), c.s.privateSize, opus)) {
    CopyText(c.s.audio.codec, sizeof c.s.audio.codec, "Opus");
    AddAudioLine(c.media, c.s.audio);
    return;
  }
  char line[kLineBytes];
  FormatOpusText(line, sizeof line, opus);
  AddAudioText(c.media, line);
}

// "fLaC" and the metadata blocks, STREAMINFO first: its rate, depth and
// channels over the track's elements, which muxers may leave out.
void DescribeFlacTrack(TrackContext& c) {
  FlacInfo flac{};
  const uint8_t* p = c.s.privateData.data();
  CopyText(c.s.audio.codec, sizeof c.s.audio.codec, "FLAC");
  // Needs at least 42 bytes: the four-byte magic, a four-byte block header whose type bits are 0
  // (STREAMINFO) and the 34-byte STREAMINFO. Any other case keeps the track's elements.
  if (c.s.privateSize >= 8 + 34 && std::memcmp(p, "fLaC", 4) == 0 && (p[4] & 0x7F) == 0 &&
      ParseFlacStreamInfo(p + 8, c.s.privateSize - 8, flac) && flac.sampleRate != 0) {
    c.s.audio.sampleRate = flac.sampleRate;
    c.s.audio.bitDepth = static_cast<uint16_t>(flac.bitsPerSample);
    c.s.audio.channels = static_cast<uint16_t>(flac.channels);
  }
  AddAudioLine(c.media, c.s.audio);
}

void DescribeAlac(TrackContext& c) {
  AlacConfig alac;
  CopyText(c.s.audio.codec, sizeof c.s.audio.codec, "Apple Lossless");
  // A parsed config replaces the track's rate, depth and channels; otherwise the elements stay.
  if (ParseAlacConfig(c.s.privateData.data(), c.s.privateSize, alac)) {
    c.s.audio.sampleRate = alac.sampleRate;
    c.s.audio.bitDepth = alac.bitDepth;
    c.s.audio.channels = alac.channels;
  }
  AddAudioLine(c.media, c.s.audio);
}

void DescribeTrueHd(TrackContext& c) {
  std::vector<uint8_t> frame = ReadFirstFrame(c.reader, c.info, c.track);
  TrueHdInfo hd;
  if (!FindMlpMajorSync(frame.data(), frame.size(), hd)) {
    CopyText(c.s.audio.codec, sizeof c.s.audio.codec, "Dolby TrueHD");
    AddAudioLine(c.media, c.s.audio);
    return;
  }
  AddAudioText(c.media, TrueHdText(hd).c_str());
}

// The core frame's line, named after the extension substream that follows
// it (DTS-HD MA, HRA, Express) when there is one.
void DescribeDts(TrackContext& c) {
  std::vector<uint8_t> frame = ReadFirstFrame(c.reader, c.info, c.track);
  char line[kLineBytes];
  // When no core frame describes, an extension substream alone can still give the line; only then
  // does the plain "DTS" line with the track's elements follow.
  if (!DescribeAudioFrames(AudioFrames::kDts, frame.data(), frame.size(), line, sizeof line)) {
    DtsHdInfo hd;
    if (FindDtsHdSubstream(frame.data(), frame.size(), hd)) {
      AddAudioText(c.media, DtsHdText(hd).c_str());
      return;
    }
    CopyText(c.s.audio.codec, sizeof c.s.audio.codec, "DTS");
    AddAudioLine(c.media, c.s.audio);
    return;
  }
  DtsHdInfo hd;
  // The leading "DTS" of the core line is swapped for DtsHdName's text and the rest of the line is
  // kept.
  if (FindDtsHdSubstream(frame.data(), frame.size(), hd) && std::strncmp(line, "DTS", 3) == 0) {
    std::string named = std::string(DtsHdName(hd)) + (line + 3);
    CopyText(line, sizeof line, named.c_str());
  }
  AddAudioText(c.media, line);
}

// One row per CodecID prefix, tried in order (a longer prefix before a
// shorter one it begins with). A row without a describer names the codec
// and shows the track's own elements.
struct MatroskaCodecRow {
  const char* codecId;
  void (*describe)(TrackContext&);
  const char* name;
  bool video;
};

// Matching is by prefix, so order decides: "V_MPEG4/ISO/AVC" must stay before "V_MPEG4/ISO", and
// "A_AAC/" before "A_AAC", which then only takes ids without a slash. "A_EAC3" needs its own row
// because "A_AC3" is not a prefix of it. The Vorbis and AAC rows measure the track's bitrate from
// its blocks before describing.
constexpr MatroskaCodecRow kMatroskaCodecs[] = {
    {"V_MS/VFW/FOURCC", [](TrackContext& c) { DescribeVfw(c.reader, c.track, c.s, c.media); }, nullptr, true},
    {"V_MPEGH/ISO/HEVC",
     [](TrackContext& c) { DescribeFromRecord(c.s, c.media, ParseHevcDecoderConfig, FormatHevcText, "HEVC/H.265"); },
     nullptr, true},
    {"V_AV1", [](TrackContext& c) { DescribeFromRecord(c.s, c.media, ParseAv1Config, FormatAv1Text, "AV1"); }, nullptr,
     true},
    {"V_MPEG1", [](TrackContext& c) { DescribeMpegVideo(c.reader, c.info, c.track, c.media, false); }, nullptr, true},
    {"V_MPEG2", [](TrackContext& c) { DescribeMpegVideo(c.reader, c.info, c.track, c.media, true); }, nullptr, true},
    {"V_REAL/", [](TrackContext& c) { DescribeRealVideo(c.s, c.media); }, nullptr, true},
    {"V_QUICKTIME", [](TrackContext& c) { DescribeQuickTime(c.s, c.media, true); }, nullptr, true},
    {"V_THEORA", [](TrackContext& c) { DescribeXiph(c.s, c.media, true); }, nullptr, true},
    {"V_MPEG4/ISO/AVC", [](TrackContext& c) { DescribeAvc(c.s, c.media); }, nullptr, true},
    {"V_MPEG4/ISO", DescribeMpeg4Visual, nullptr, true},
    {"V_VP8", DescribeVp8, nullptr, true},
    {"V_VP9", DescribeVp9, nullptr, true},
    {"A_MS/ACM", [](TrackContext& c) { DescribeWaveFormat(c.s, c.media); }, nullptr, false},
    {"A_PCM/", DescribePcm, nullptr, false},
    {"A_MPC", nullptr, "MusePack", false},
    {"A_VORBIS", [](TrackContext& c) { DescribeXiph(c.s, c.media, false, MeasureMatroskaTrackBitRate(c.reader, c.info, c.track)); },
     nullptr, false},
    {"A_FLAC", DescribeFlacTrack, nullptr, false},
    {"A_OPUS", DescribeOpus, nullptr, false},
    {"A_ALAC", DescribeAlac, nullptr, false},
    {"A_REAL/", [](TrackContext& c) { DescribeRealAudio(c.s, c.media); }, nullptr, false},
    {"A_AAC/", DescribeAacById, nullptr, false},
    {"A_AAC", [](TrackContext& c) { DescribeAacTrack(c.s, c.media, MeasureMatroskaTrackBitRate(c.reader, c.info, c.track)); },
     nullptr, false},
    {"A_QUICKTIME", [](TrackContext& c) { DescribeQuickTime(c.s, c.media, false); }, nullptr, false},
    {"A_TTA1", nullptr, "TTA", false},
    {"A_WAVPACK4", [](TrackContext& c) { DescribeWavPack(c.reader, c.info, c.track, c.s, c.media); }, nullptr, false},
    {"A_MPEG/",
     [](TrackContext& c) {
       DescribeFromFrame(c.reader, c.info, c.track, c.s, c.media, AudioFrames::kMpegAudio, "MPEG-Audio");
     },
     nullptr, false},
    {"A_AC3",
     [](TrackContext& c) { DescribeFromFrame(c.reader, c.info, c.track, c.s, c.media, AudioFrames::kAc3, "Dolby AC-3"); },
     nullptr, false},
    {"A_EAC3",
     [](TrackContext& c) { DescribeFromFrame(c.reader, c.info, c.track, c.s, c.media, AudioFrames::kAc3, "Dolby AC-3"); },
     nullptr, false},
    {"A_DTS", DescribeDts, nullptr, false},
    {"A_TRUEHD", DescribeTrueHd, nullptr, false},
};

// The typed description of one track, begun before its codec unit runs
// (which fills the codec's facts into it) with what the TrackEntry names.
StreamDescription* BeginTrackStream(const MatroskaTrack& track, const TrackState& s) {
  const char* id = s.codecId;
  size_t n = BoundedLength(id, sizeof s.codecId);
  // The tests run in order: a track type of 1 makes it video whatever the id; otherwise the id's
  // prefix decides, and anything else becomes data.
  StreamKind kind = track.type == 1 || Starts(id, "V_")   ? StreamKind::kVideo
                    : track.type == 2 || Starts(id, "A_") ? StreamKind::kAudio
                    : track.type == 17 || Starts(id, "S_") ? StreamKind::kSubtitle
                                                           : StreamKind::kData;
  StreamDescription* d = AddStream(kind);
  // Without a typed description the rest is skipped; CompleteTrackStream checks for null too.
  if (!d) return nullptr;
  d->codec = MatroskaCodecId(id, n);
  // The ISO 639-2 element (which muxers leave out for "eng"), as other tools
  // show it; the BCP 47 one when it says more than a language (a region, a
  // script) or names one that has no ISO 639-2 element here.
  bool bcp47SaysMore = s.languageBcp47.find('-') != std::string::npos;
  // Example: Language "ger" with LanguageBcp47 "de" keeps "ger"; LanguageBcp47 "de-CH" is used
  // because it has a hyphen.
  d->language = !s.languageBcp47.empty() && (bcp47SaysMore || (!s.languageGiven && s.languageBcp47.size() > 3))
                    ? s.languageBcp47
                    : s.language;
  d->title = s.name;
  d->isDefault = s.flagDefault;
  d->forced = s.flagForced;
  return d;
}

// After the codec unit: what the TrackEntry and CodecPrivate add.
void CompleteTrackStream(StreamDescription* d, const TrackState& s) {
  if (!d) return;
  const char* id = s.codecId;
  StreamKind kind = d->kind;
  if (kind == StreamKind::kVideo) {
    // The describer's line text name is taken only when the typed description has none yet.
    if (d->codecName.empty()) d->codecName = s.video.codec;
    const uint8_t* record = s.privateData.data();
    if (Starts(id, "V_MPEG4/ISO/AVC")) {
      AvcVideoInfo avc = {};
      if (ParseAvcDecoderConfig(record, s.privateSize, avc)) ::probex::DescribeAvc(avc, *d);
    } else if (Starts(id, "V_MPEGH/ISO/HEVC")) {
      HevcVideoInfo hevc;
      if (ParseHevcDecoderConfig(record, s.privateSize, hevc)) {
        NoteContainerHdr(s, hevc.hdr);
        DescribeHevc(hevc, *d);
      }
    } else if (Starts(id, "V_AV1")) {
      Av1VideoInfo av1;
      if (ParseAv1Config(record, s.privateSize, av1)) {
        NoteContainerHdr(s, av1.hdr);
        DescribeAv1(av1, *d);
      }
    } else if (Starts(id, "V_VP9")) {
      HdrSignals hdr;
      NoteContainerHdr(s, hdr);
      // VP9 carries no record here, so HDR is described only from the container's Colour or Dolby
      // Vision, and only when one was present.
      if (s.hasColour || s.hasDolbyVision) DescribeHdr(hdr, *d);
    } else if (Starts(id, "V_MS/VFW/FOURCC")) {
      BitmapInfo bitmap = {};
      ParseBitmapInfo(record, s.privateSize, bitmap);
      d->codec = VfwCodecId(bitmap.compression);
    }
    // The TrackEntry's size is the one the picture is shown at.
    if (s.video.width > 0) d->width = s.video.width;
    if (s.video.height > 0) d->height = s.video.height;
    // A rate the codec unit marked exact is kept; otherwise the container's rate is used.
    if (!d->frameRateExact) SetFrameRate(*d, s.video.frameRate);
  } else if (kind == StreamKind::kAudio) {
    if (d->codecName.empty()) d->codecName = s.audio.codec;
    if (Starts(id, "A_MS/ACM")) {
      WaveFormat format = {};
      ParseWaveFormat(s.privateData.data(), s.privateSize, format);
      d->codec = WaveFormatCodecId(format.formatTag, s.audio.bitDepth);
    }
    // Little-endian integer PCM maps to wave format tag 1 with the track's depth.
    if (Starts(id, "A_PCM/INT/LIT")) d->codec = WaveFormatCodecId(1, s.audio.bitDepth);
    if (!d->sampleRate) SetPositive(d->sampleRate, s.audio.sampleRate);
    if (!d->channels) SetPositive(d->channels, s.audio.channels);
    // Depth is set only for codecs CodecHasSampleSize accepts, and SetPositive takes only positive
    // values.
    if (!d->bitsPerSample && CodecHasSampleSize(d->codec)) SetPositive(d->bitsPerSample, s.audio.bitDepth);
  }
}

void DescribeTrack(FileReader& reader, const MatroskaInfo& info, const MatroskaTrack& track, MediaInfo& media,
                   Summary& summary) {
  // Value-initialised, so fields absent from the TrackEntry keep the defaults in TrackState and
  // ReadTrackElements.
  TrackState s{};
  ReadTrackElements(reader, track, s);
  char* id = s.codecId;
  if (Starts(id, "A_MS/ACM")) {
    WaveFormat format = {};
    ParseWaveFormat(s.privateData.data(), s.privateSize, format);
    switch (format.formatTag) {
      // Only the first 7 or 5 characters are overwritten, so "A_MS/ACM" becomes "A_MPEG/M",
      // "A_DTSACM" or "A_AC3ACM"; the prefix rows still match, while the "A_MS/ACM" row and
      // CompleteTrackStream's ACM branch no longer do.
      case 0x0050: case 0x0055: std::copy_n("A_MPEG/", 7, id); break;
      case 0x0008: case 0x2001: std::copy_n("A_DTS", 5, id); break;
      case 0x2000: std::copy_n("A_AC3", 5, id); break;
      default: break;
    }
  }
  // Set for any S_ id, even kinds not counted, so the subtitle flag reaches
  // DescribeChaptersAndSubtitles.
  if (Starts(id, "S_")) summary.subtitles = true;
  StreamDescription* stream = BeginTrackStream(track, s);
  // Lives until DescribeTrack returns, including the early return for counted subtitles.
  StreamTarget target(stream);
  if (CountSubtitle(id, summary)) return;

  for (const MatroskaCodecRow& row : kMatroskaCodecs) {
    if (!Starts(id, row.codecId)) continue;
    TrackContext c{reader, info, track, s, media};
    if (row.describe) {
      row.describe(c);
      // Only describers set hdrSummary, so name-only rows add nothing to the HDR list.
      if (!s.hdrSummary.empty()) summary.hdr.push_back(s.hdrSummary);
    } else if (row.video) {
      CopyText(s.video.codec, sizeof s.video.codec, row.name);
      AddVideoLine(media, s.video);
    } else {
      CopyText(s.audio.codec, sizeof s.audio.codec, row.name);
      AddAudioLine(media, s.audio);
    }
    // After the codec units, which may complete s (a FLAC STREAMINFO, a VfW header).
    CompleteTrackStream(stream, s);
    return;
  }
  // No matching row: only an extra line is added, and the typed description is not completed.
  char line[kLineBytes];
  FormatText(line, sizeof line, "Unknown CodecID %s", id);
  AddExtraText(media, line);
}

}  // namespace

// Example: bytes 02 1E FF 10 give three packets, of 30 and 255 + 16 = 271 bytes, and the third
// takes the rest: length minus the 4 header bytes minus 301. An index past the count, a truncated
// size run or sizes beyond the data return false.
bool XiphPacket(const uint8_t* bytes, size_t length, size_t index, size_t& offset, size_t& packetLength) {
  if (length == 0) return false;
  // The first byte is the packet count minus one, so at most 256 packets and sizes never
  // overflows.
  size_t count = size_t{bytes[0]} + 1;  // the last packet's size is implied
  if (index >= count) return false;
  size_t at = 1;
  uint64_t sizes[256];
  uint64_t total = 0;
  for (size_t i = 0; i + 1 < count; ++i) {
    uint64_t s = 0;
    while (at < length && bytes[at] == 255) s += 255, ++at;
    if (at >= length) return false;
    s += bytes[at++];
    sizes[i] = s;
    total += s;
  }
  // The loop leaves at no greater than length, so length - at cannot wrap.
  if (total > length - at) return false;
  sizes[count - 1] = length - at - total;
  uint64_t start = at;
  for (size_t i = 0; i < index; ++i) start += sizes[i];
  offset = static_cast<size_t>(start);
  packetLength = static_cast<size_t>(sizes[index]);
  return true;
}

// Width, height and depth go into the template as given, including zeros; the codec text is the
// track's.
void FormatMatroskaVideoText(char* out, size_t size, const VideoStream& info) {
  Description d("MATROSKA", "VIDEO");
  d.Set("#width#", "%d", info.width);
  d.Set("#height#", "%d", info.height);
  d.Set("#bitdepth#", "%d", info.bitDepth);
  d.SetText("#codec#", info.codec);
  d.SetKnown("#framerate#", "%.2f", info.frameRate);
  CopyText(out, size, d.Text());
}

void FormatMatroskaAudioText(char* out, size_t size, const AudioStream& info) {
  Description d("MATROSKA", "AUDIO");
  d.SetText("#codec#", info.codec);
  // Example: 44100 Hz gives "44.10" for the kHz field and 44100 for the whole-number field.
  d.Set("#sampleratek#", "%.2f", info.sampleRate * 0.001);
  d.Set("#samplerate#", "%lld", WholeNumber(info.sampleRate));
  d.Set("#bitdepth#", "%d", info.bitDepth);
  d.Set("#channel#", "%d", info.channels);
  CopyText(out, size, d.Text());
}

namespace {

// Example: five chapters and two ASS tracks give "Chapter(5) / SubTitle/ASS(2)"; kinds with a zero
// count are left out.
void DescribeChaptersAndSubtitles(const MatroskaInfo& info, const Summary& summary, MediaInfo& media) {
  if (!summary.subtitles && info.chapterCount == 0) return;
  char line[kLineBytes] = {};
  if (info.chapterCount) FormatText(line, sizeof line, "Chapter(%u)", info.chapterCount);
  static const char* const kNames[kSubtitleKinds] = {"UTF8", "SSA", "ASS", "USF", "ASCII", "BMP", "VobSub"};
  for (int k = 0; k < kSubtitleKinds; ++k) {
    if (!summary.counts[k]) continue;
    if (line[0]) AppendText(line, sizeof line, " / ");
    AppendFormat(line, sizeof line, "SubTitle/%s(%u)", kNames[k], summary.counts[k]);
  }
  AddExtraText(media, line);
}

}  // namespace

// Tracks go in container order, each adding its own lines; the chapter and subtitle line follows
// them, then one extra line per HDR summary in track order.
void DescribeMatroskaTracks(FileReader& reader, const MatroskaInfo& info, MediaInfo& media) {
  Summary summary;
  for (const MatroskaTrack& track : info.tracks) DescribeTrack(reader, info, track, media, summary);
  DescribeChaptersAndSubtitles(info, summary, media);
  // HDR details after the container's own entries, which lead the summary.
  for (const std::string& hdr : summary.hdr) AddExtraText(media, hdr.c_str());
}

}  // namespace probex
