/*
 * Walks an AVI file one four-byte identifier at a time and fills the media record with the format
 * name, typed stream descriptions, one text line per audio stream, a closing video line, the
 * duration and the bitrates. Run reads each identifier and Handle dispatches on it; LIST and
 * container types consume only their four bytes, so the walk descends into their contents. Stream
 * headers set flags (divx_, xvid_, hevcPending_, probePending_) that make later movie chunks be
 * read instead of skipped. AfterIdentifier ends the walk once movi has been seen and no scan is
 * pending, or jumps to the next RIFF chunk for OpenDML files. Finish then writes the video line.
 */
#include "avi.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "../audio/audio_line.h"
#include "../audio/tags.h"
#include "../audio/wave_format.h"
#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/stream_description.h"
#include "../core/templates.h"
#include "../core/text.h"
#include "../video/hevc.h"
#include "../video/mpeg4_visual.h"
#include "../video/video_line.h"
#include "chunk_io.h"
#include "codec_ids.h"

namespace probex {

namespace {

// Size of the audio_ table; streams beyond it get a text line but take no part in probing or in
// the video bitrate subtraction.
constexpr size_t kMaxAudioStreams = 8;
// Size of riff_; AfterIdentifier never moves past the last slot.
constexpr size_t kMaxRiffChunks = 256;
// Window passed to PeekPayload when an audio chunk is probed.
constexpr size_t kProbeWindow = 4096;
// The audio probe gives up beyond this many bytes of the file.
constexpr uint64_t kProbeLimit = 1024000;
// Starting value of countdown_: how many video frames are read for HEVC parameter sets or an
// encoder name before the search stops.
constexpr int kFramesSearched = 3;
// Cap passed to ReadPayload for avih, strh and strf payloads.
constexpr size_t kHeaderCap = 64 * 1024;
// Encoder user data sits in the first bytes of a frame (its VOL header).
constexpr size_t kFrameCap = 256 * 1024;

// Per-audio-stream state kept for payload probing and for Finish's bitrate subtraction; probed is
// set once ProbeAudioPayload succeeds for the stream.
struct AviAudio {
  WaveFormat format;
  uint32_t payloadTag;
  char codec[128];
  bool probed;
  size_t stream;  // index of its typed description
};

// start is the offset of the "RIFF" identifier and length includes its 8-byte header, so start +
// length is where the next RIFF chunk begins.
struct RiffChunk {
  uint64_t start;
  uint64_t length;
};

// Seconds = length * scale / rate; e.g. 1500 frames at rate 30000, scale 1001 gives 1500 * 1001 /
// 30000 = 50.05 s. A zero rate or scale yields 0 instead of dividing by zero.
double StreamDuration(uint32_t length, uint32_t rate, uint32_t scale) {
  if (rate == 0 || scale == 0) return 0.0;
  return static_cast<double>(length) * scale / rate;
}

// One instance per walk; it holds every piece of state the handlers share, and Run must be called
// once.
class AviWalk {
 public:
  AviWalk(MediaInfo& media, FileReader& reader, TagInfo& tags) : media_(media), reader_(reader), tags_(tags) {}

  // false when the analysis ended with an error (the reader is then closed).
  bool Run(uint64_t riffStart, uint64_t riffLength);

 private:
  // Run continues on kGoOn, stops and runs Finish on kLeave, and returns false without Finish on
  // kFail.
  enum class Step { kGoOn, kLeave, kFail };
  Step Handle(const uint8_t* id);
  Step HandleStreamHeader();
  void HandleVideoHeader(const std::vector<uint8_t>& strh);
  void HandleAudioHeader();
  void HandleAudioChunk(const uint8_t* id);
  void HandleVideoFrame();
  bool AfterIdentifier();
  // True while a later movie chunk may still add information, which keeps the walk going past
  // movi.
  bool ScansPending() const { return divx_ || xvid_ || hevcPending_ || probePending_; }
  void Finish();

  MediaInfo& media_;
  FileReader& reader_;
  TagInfo& tags_;
  VideoStream video_{};
  // Stays SIZE_MAX until a vids header is seen.
  size_t videoStream_ = SIZE_MAX;  // index of its typed description
  double duration_ = 0.0;
  bool haveDuration_ = false;
  AviAudio audio_[kMaxAudioStreams] = {};
  size_t audioCount_ = 0;
  RiffChunk riff_[kMaxRiffChunks] = {};
  size_t riffIndex_ = 0;
  bool divx_ = false, xvid_ = false;
  // HEVC: the parameter sets of the first frame describe the stream.
  bool hevcPending_ = false, hasHevc_ = false;
  HevcVideoInfo hevc_;
  // Shared by the HEVC search and the MPEG-4 name refinement; each frame that yields nothing
  // decrements it.
  int countdown_ = kFramesSearched;
  bool probePending_ = false, moviSeen_ = false, audioSeen_ = false;
  // Sum of the LIST sizes of every movi list across RIFF chunks; Finish turns it into the video
  // bitrate.
  uint64_t moviTotal_ = 0;
  // Reused buffer for header payloads, frames and probe windows.
  std::vector<uint8_t> payload_;
};

bool AviWalk::Run(uint64_t riffStart, uint64_t riffLength) {
  // Assumed AVI 1.0 until an odml, DXDT or goog list renames it; AfterIdentifier relies on this
  // exact name.
  SetFormatName(media_, "RIFF(AVI1.0)");
  riff_[0] = {riffStart, riffLength};
  uint64_t fileSize = reader_.Size();
  // fileSize > 4 keeps fileSize - 4 from wrapping; the loop stops when fewer than five bytes
  // remain after the position.
  while (fileSize > 4 && reader_.Tell() < fileSize - 4) {
    uint8_t id[4] = {};
    reader_.Read(id, 4);
    Step step = Handle(id);
    // The error text was already set and the reader closed, so Finish is not run.
    if (step == Step::kFail) return false;
    if (step == Step::kLeave || !AfterIdentifier()) break;
  }
  Finish();
  return true;
}

AviWalk::Step AviWalk::Handle(const uint8_t* id) {
  // Chunks read as id, size and payload, whose content is not used; only their payload is skipped.
  if (IdIsAny(id, {"JUNK", "strc", "strd", "strn", "idx1", "indx", "ix00", "ix01", "dmlh", "MTDA", "MENU",
                   "GDAT", "IDIT", "vprp", "JUNQ", "vedt", "IAS1", "00IV", "PARf", "ILNG", "vind", "AVIU"})) {
    SkipPayload(reader_, ReadSizeLE(reader_));
  } else if (IdIsAny(id, {"hdrl", "strl", "odml", "rec ", "AVIX", "DXDT", "goog", "INFO", "PrmA"})) {
    if (IdIs(id, "DXDT")) SetFormatName(media_, "RIFF(DivXMedia)");
    if (IdIs(id, "goog")) SetFormatName(media_, "RIFF(GoogleVideo)");
    if (IdIs(id, "odml")) SetFormatName(media_, "RIFF(AVI2.0)");
  } else if (IdIsAny(id, {"INAM", "ISBJ", "IART", "IPRD", "ICMT", "ICRD", "IGNR", "ICOP", "IENG", "ISRC", "ISFT"})) {
    tags_.hasInfoTag = true;
    SkipPayload(reader_, ReadSizeLE(reader_));
  } else if (IdIs(id, "RIFF")) {
    uint32_t size = ReadSizeLE(reader_);
    // Records the RIFF chunk at the current slot: start is 8 bytes back at the "RIFF" identifier,
    // length adds that header, e.g. size 1000 at offset 12 gives {4, 1008}.
    riff_[riffIndex_] = {reader_.Tell() - 8, static_cast<uint64_t>(size) + 8};
  } else if (IdIs(id, "LIST")) {
    ReadSizeLE(reader_);  // the walk goes on inside the list
  } else if (IdIs(id, "avih")) {
    ReadPayload(reader_, ReadSizeLE(reader_), payload_, kHeaderCap);
    // Pads a short avih so the first field can be read; it is microseconds per frame, e.g. 40000
    // gives 25.0 fps.
    payload_.resize(4, 0);
    uint32_t microseconds = ReadU32LE(payload_.data());
    video_.frameRate = microseconds ? 1000000.0 / microseconds : 0.0;
  } else if (IdIs(id, "strh")) {
    return HandleStreamHeader();
  } else if (IdIs(id, "movi")) {
    // Steps back over the LIST size and "movi" to read that size, then sits again just after
    // "movi" so the walk enters the list.
    reader_.Seek(-8, 1);
    uint8_t header[8] = {};
    reader_.Read(header, 8);
    moviTotal_ += ReadU32LE(header);
    moviSeen_ = true;
  } else if (EqualNoCase(id + 2, "wb", 2)) {
    HandleAudioChunk(id);
  } else if (IdIs(id, "00db") || IdIs(id, "00dc")) {
    HandleVideoFrame();
  } else {
    // Unknown identifier: the next read starts one byte later, so the walk can resync after
    // padding or damaged data.
    reader_.Seek(-3, 1);  // slide one byte over pads and damage
  }
  return Step::kGoOn;
}

// Reads strh, then for vids, auds and subs also reads the strf chunk that follows it directly; an
// unknown stream type closes the reader and fails the walk.
AviWalk::Step AviWalk::HandleStreamHeader() {
  uint32_t size = ReadSizeLE(reader_);
  std::vector<uint8_t> strh;
  ReadPayload(reader_, size, strh, kHeaderCap);
  // Padding to 36 bytes keeps the reads at offsets 20 (scale), 24 (rate) and 32 (length) in range
  // for short headers.
  strh.resize(36, 0);
  const uint8_t* type = strh.data();
  if (IdIs(type, "vids")) {
    HandleVideoHeader(strh);
  } else if (IdIs(type, "auds")) {
    HandleAudioHeader();
  } else if (IdIs(type, "iavs")) {
    SetFormatName(media_, "RIFF(DV Type1)");
    char handler[5] = {};
    // fccHandler at offset 4 names the DV codec; the frame size is then fixed at 720x480.
    std::memcpy(handler, strh.data() + 4, 4);
    LookupCodec(video_.codec, sizeof video_.codec, "AVI", handler);
    video_.width = 720;
    video_.height = 480;
    video_.bitDepth = 0;
    uint32_t length = ReadU32LE(strh.data(), 32);
    video_.frameCount = static_cast<int32_t>(length);
    duration_ = StreamDuration(length, ReadU32LE(strh.data(), 24), ReadU32LE(strh.data(), 20));
    haveDuration_ = true;
  } else if (IdIs(type, "subs")) {
    // The subtitle format chunk is skipped by its own size from its 8-byte header.
    uint8_t header[8] = {};
    reader_.Read(header, 8);
    SkipPayload(reader_, ReadU32LE(header, 4));
  } else {
    char name[5] = {};
    std::memcpy(name, type, 4);
    reader_.Close();
    SetErrorFormat(media_, msg::kAviUnknownFccType, name, static_cast<int>(size));
    return Step::kFail;
  }
  return Step::kGoOn;
}

// Reads the strf BITMAPINFO that follows strh, derives the codec name and typed id from its
// compression FourCC, and sets the frame-scan flags; the header's rate, scale and length give
// frame rate, frame count and duration.
void AviWalk::HandleVideoHeader(const std::vector<uint8_t>& strh) {
  uint32_t scale = ReadU32LE(strh.data(), 20);
  uint32_t rate = ReadU32LE(strh.data(), 24);
  uint32_t length = ReadU32LE(strh.data(), 32);
  uint8_t header[8] = {};
  reader_.Read(header, 8);
  ReadPayload(reader_, ReadU32LE(header, 4), payload_, kHeaderCap);
  BitmapInfo bitmap{};
  ParseBitmapInfo(payload_.data(), payload_.size(), bitmap);
  for (int i = 0; i < 4; ++i) {
    unsigned char c = static_cast<unsigned char>(bitmap.compression[i]);
    // Bytes outside 0x20..0x7A become spaces so a damaged FourCC still yields printable lookup
    // text.
    if (c < 0x20 || c > 0x7A) bitmap.compression[i] = ' ';
  }
  LookupCodec(video_.codec, sizeof video_.codec, "AVI", bitmap.compression);
  // MPEG-4 codec names arm a frame scan that RefineMpeg4VisualName uses to look for encoder user
  // data.
  if (std::strncmp(video_.codec, "DivX 5", 6) == 0) divx_ = true;
  if (std::strncmp(video_.codec, "XviD", 4) == 0) xvid_ = true;
  for (const char* fourCc : {"HEVC", "H265", "X265", "HVC1"})
    if (EqualNoCase(bitmap.compression, fourCc, 4)) hevcPending_ = true;
  video_.width = bitmap.width;
  video_.height = bitmap.height;
  video_.bitDepth = bitmap.bitCount;
  // Index taken before AddStream so it names the description about to be added.
  videoStream_ = StreamCount();
  if (StreamDescription* s = AddStream(StreamKind::kVideo)) {
    s->codec = VfwCodecId(bitmap.compression);
    SetFraction(s->frameRateExact, rate, scale);
    // e.g. rate 30000, scale 1001 gives 29.97 fps; a zero on either side leaves the rate unset.
    if (scale && rate) s->frameRate = static_cast<double>(rate) / scale;
    SetPositive(s->duration, StreamDuration(length, rate, scale));
  }
  video_.frameCount = static_cast<int32_t>(length);
  duration_ = StreamDuration(length, rate, scale);
  haveDuration_ = true;
}

// Reads the strf WAVEFORMAT after strh, adds a typed audio description and an audio text line at
// once, and keeps the stream in audio_ for later probing.
void AviWalk::HandleAudioHeader() {
  uint8_t header[8] = {};
  reader_.Read(header, 8);
  ReadPayload(reader_, ReadU32LE(header, 4), payload_, kHeaderCap);
  AviAudio stream{};
  ParseWaveFormat(payload_.data(), payload_.size(), stream.format);
  LookupWaveFormatCodec(stream.codec, sizeof stream.codec, payload_.data(), payload_.size(), stream.format);
  // payloadTag, when non-zero, is preferred over formatTag for the typed codec id, and decides
  // whether the stream needs payload probing.
  stream.payloadTag = PayloadFormatTag(payload_.data(), payload_.size(), stream.format);
  if (IsProbedFormatTag(stream.payloadTag)) probePending_ = true;
  stream.stream = StreamCount();
  StreamDescription* described = AddStream(StreamKind::kAudio);
  if (described)
    described->codec = WaveFormatCodecId(static_cast<uint16_t>(stream.payloadTag ? stream.payloadTag : stream.format.formatTag),
                                         stream.format.bitsPerSample);
  StreamTarget target(described);

  AudioStream audio{};
  CopyText(audio.codec, sizeof audio.codec, stream.codec);
  audio.sampleRate = stream.format.samplesPerSec;
  audio.bitDepth = stream.format.bitsPerSample;
  audio.channels = stream.format.channels;
  // e.g. avgBytesPerSec 16000 gives 128000 bit/s.
  audio.bitRate = stream.format.avgBytesPerSec * 8.0;
  char text[PROBEX_TEXT_BYTES] = {};
  FormatRiffAudioText(text, sizeof text, audio);
  AddAudioText(media_, text);
  // Streams past the table still get their line; they are never probed.
  if (audioCount_ < kMaxAudioStreams) audio_[audioCount_++] = stream;
  audioSeen_ = true;
}

// Probes the first bytes of an audio chunk once per stream, while probing is pending, and always
// skips the chunk by its full size.
void AviWalk::HandleAudioChunk(const uint8_t* id) {
  uint32_t size = ReadSizeLE(reader_);
  int number = 0;
  // Up to two leading digits give the stream number, e.g. "02wb" gives 2 and table entry 1.
  for (int i = 0; i < 2 && id[i] >= '0' && id[i] <= '9'; ++i) number = number * 10 + (id[i] - '0');
  // Stream 0 is taken to be the video: audio stream n is table entry n - 1.
  int index = number - 1;
  // index < media_.audioCount also keeps the audioText write within the lines already added.
  if (index >= 0 && static_cast<size_t>(index) < audioCount_ && index < media_.audioCount && probePending_ &&
      !audio_[index].probed && size >= 1) {
    PeekPayload(reader_, size, payload_, kProbeWindow);
    char text[PROBEX_TEXT_BYTES] = {};
    StreamTarget target(StreamAt(audio_[index].stream));
    if (ProbeAudioPayload(payload_.data(), payload_.size(), audio_[index].payloadTag, text, sizeof text)) {
      CopyText(media_.audioText[index], sizeof media_.audioText[index], text);
      audio_[index].probed = true;
    }
    bool all = true;
    for (size_t i = 0; i < audioCount_; ++i) all = all && audio_[i].probed;
    // Probing ends once every stream in the table has a probed line.
    if (all) probePending_ = false;
  }
  SkipPayload(reader_, size);
}

// Reads a stream-00 frame only while an HEVC or MPEG-4 scan is pending; HEVC takes precedence, and
// either scan ends on success or after kFramesSearched frames.
void AviWalk::HandleVideoFrame() {
  uint32_t size = ReadSizeLE(reader_);
  if (!(divx_ || xvid_ || hevcPending_) || size < 1) {
    SkipPayload(reader_, size);
    return;
  }
  ReadPayload(reader_, size, payload_, kFrameCap);
  if (hevcPending_) {
    hasHevc_ = FindHevcHeaders(payload_.data(), payload_.size(), hevc_);
    if (hasHevc_ || --countdown_ <= 0) hevcPending_ = false;
    return;
  }
  bool found = RefineMpeg4VisualName(video_.codec, sizeof video_.codec, payload_.data(), payload_.size());
  if (found || --countdown_ <= 0) divx_ = xvid_ = false;
}

// false when the walk is over.
bool AviWalk::AfterIdentifier() {
  // Past kProbeLimit bytes, unprobed audio streams keep their header lines.
  if (probePending_ && reader_.Tell() >= kProbeLimit) probePending_ = false;
  if (!moviSeen_ || ScansPending()) return true;
  // A plain AVI 1.0 file ends after its movi list once scans are done.
  if (std::strcmp(media_.formatName, "RIFF(AVI1.0)") == 0) return false;
  // OpenDML: the movie data goes on in the next RIFF chunk, strictly forward.
  uint64_t next = riff_[riffIndex_].start + riff_[riffIndex_].length;
  // The next chunk must lie strictly ahead and inside the file, and a riff_ slot must remain, so a
  // bad length cannot loop or run past the end.
  if (next <= reader_.Tell() || next >= reader_.Size() || riffIndex_ + 1 >= kMaxRiffChunks) return false;
  reader_.Seek(static_cast<int64_t>(next), 0);
  // riffIndex_ now names the slot Handle's RIFF branch fills for the new chunk.
  ++riffIndex_;
  uint8_t id[4] = {};
  if (reader_.Read(id, 4, false) < 4 || std::memcmp(id, "RIFF", 4) != 0) return false;
  // The new chunk's movi must be seen before the walk may end again.
  moviSeen_ = false;
  return true;
}

// Writes the duration from the stream header, derives the video bitrate and adds the video line,
// in HEVC form when parameter sets were found.
void AviWalk::Finish() {
  if (haveDuration_) media_.duration = duration_;
  double duration = media_.duration;
  if (duration > 0) {
    // Movie data bits per second minus each stored audio stream's rate, e.g. 10,000,000 bytes over
    // 100 s is 800,000, less 128,000 audio leaves 672,000.
    video_.bitRate = static_cast<double>(moviTotal_) * 8 / duration;
    if (audioSeen_)
      for (size_t i = 0; i < audioCount_; ++i) video_.bitRate -= audio_[i].format.avgBytesPerSec * 8.0;
  }
  char text[PROBEX_TEXT_BYTES] = {};
  StreamTarget target(StreamAt(videoStream_));
  if (hasHevc_)
    FormatHevcText(text, sizeof text, hevc_, video_.frameRate, video_.bitRate);
  else
    FormatRiffVideoText(text, sizeof text, video_);
  AddVideoText(media_, text);
  if (hasHevc_) AddHdrExtra(media_, hevc_.hdr);
}

}  // namespace

// Run's result is dropped; a failed walk has already recorded its error in media.
void WalkAvi(MediaInfo& media, FileReader& reader, uint64_t riffStart, uint64_t riffLength, TagInfo& tags) {
  AviWalk walk(media, reader, tags);
  walk.Run(riffStart, riffLength);
}

}  // namespace probex
