#include "ogg.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "../audio/audio_line.h"
#include "../audio/flac.h"
#include "../audio/tags.h"
#include "../core/stream_description.h"
#include "../audio/wave_format.h"
#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/templates.h"
#include "../core/text.h"
#include "../video/mpeg4_visual.h"
#include "../video/video_line.h"

namespace probex {

namespace {

constexpr size_t kMaxStreams = 16;
constexpr uint64_t kTailWindow = 1024000;
constexpr size_t kMaxTailPages = 2048;
constexpr size_t kPageHeaderBytes = 27;
constexpr size_t kResyncChunk = 64 * 1024;
// A chain (links of logical streams one after another) is walked page header
// by page header this far; at most this many links are counted.
constexpr uint64_t kChainWalkBytes = 64ull << 20;
constexpr size_t kMaxLinks = 4096;

struct OggPage {
  uint64_t start;
  uint8_t headerType;
  int64_t granule;
  uint32_t serial;
  uint64_t bodyStart;
  uint32_t bodySize;
  uint32_t firstPacketSize;
};

struct OggStream {
  uint32_t serial;
  uint64_t firstPos;
  uint32_t firstSize;
  int64_t firstGranule;
  bool hasSecond;
  uint64_t secondPos;
  uint32_t secondSize;
  bool hasEnd;
  int64_t endGranule;
  uint64_t endPosition;  // just past the page that gave endGranule
};

// One link of a chain: its first stream's first packet and last granule.
struct OggLink {
  uint64_t firstPos;
  uint32_t firstSize;
  uint32_t serial;
  bool hasEnd;
  int64_t endGranule;
  uint64_t headerBytes;  // from the link's first page to its first page of audio
  bool audioSeen;
};

void ParsePageHeader(const uint8_t* h, uint64_t start, OggPage& page) {
  page.start = start;
  page.headerType = h[5];
  page.granule = static_cast<int64_t>(ReadU64LE(h, 6));
  page.serial = ReadU32LE(h, 14);
  page.bodyStart = start + kPageHeaderBytes + h[26];
}

// The page at start; false when the file ends inside its header or lacing.
bool ReadPage(FileReader& reader, uint64_t start, OggPage& page) {
  uint8_t header[kPageHeaderBytes + 255] = {};
  reader.Seek(static_cast<int64_t>(start), 0);
  if (reader.Read(header, kPageHeaderBytes) < kPageHeaderBytes) return false;
  uint8_t segments = header[26];
  if (reader.Read(header + kPageHeaderBytes, segments) < segments) return false;
  ParsePageHeader(header, start, page);
  page.bodySize = 0;
  page.firstPacketSize = 0;
  bool firstEnded = false;
  for (size_t i = 0; i < segments; ++i) {
    uint8_t lace = header[kPageHeaderBytes + i];
    page.bodySize += lace;
    if (!firstEnded) page.firstPacketSize += lace;
    if (lace < 255) firstEnded = true;
  }
  return true;
}

// Offset of the next "OggS" at or after from and before limit, or the file
// size.
uint64_t FindCapture(FileReader& reader, uint64_t from, uint64_t limit = UINT64_MAX) {
  std::vector<uint8_t> chunk(kResyncChunk + 3);
  limit = std::min(limit, reader.Size());
  while (from < limit) {
    reader.Seek(static_cast<int64_t>(from), 0);
    size_t got = reader.Read(chunk.data(), chunk.size(), false);
    if (got < 4) break;
    std::ptrdiff_t at = FindNoCase(chunk.data(), got, "OggS");
    if (at >= 0) return from + static_cast<uint64_t>(at);
    from += got - 3;
  }
  return limit;
}

std::vector<uint8_t> ReadBytes(FileReader& reader, uint64_t position, uint32_t size) {
  std::vector<uint8_t> bytes(size, 0);
  reader.Seek(static_cast<int64_t>(position), 0);
  bytes.resize(size ? reader.Read(bytes.data(), size, true) : 0);
  return bytes;
}

class OggWalk {
 public:
  OggWalk(MediaInfo& media, FileReader& reader) : media_(media), reader_(reader) {}
  void Run();

  // The describers of the first packets' table (kOggCodecs).
  void CountText(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeVorbis(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeSpeex(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeTheora(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeOgmVideo(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeOgmAudio(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeOpus(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);
  void DescribeFlac(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g);

 private:
  void CollectStreams();
  void CollectEnds();
  bool ChainSuspected(const std::vector<uint8_t>& tail, uint64_t base);
  uint64_t AudioStart(const OggStream& stream);
  double AloneBitRate(const OggStream& stream, double seconds);
  void CollectLinks();
  double ChainSeconds();
  OggStream* FindStream(uint32_t serial);
  void Describe(const OggStream& stream, bool reference, int64_t g);
  void DescribeComments(const OggStream& stream);

  MediaInfo& media_;
  FileReader& reader_;
  OggStream streams_[kMaxStreams] = {};
  size_t streamCount_ = 0;
  size_t endCount_ = 0;
  bool chainSuspected_ = false;
  std::vector<OggLink> links_;
  double chainSeconds_ = 0;  // the links' lengths added up; 0 for one link
  int textStreams_ = 0;
  TagInfo tags_{};
};

OggStream* OggWalk::FindStream(uint32_t serial) {
  for (size_t i = 0; i < streamCount_; ++i)
    if (streams_[i].serial == serial) return &streams_[i];
  return nullptr;
}

void OggWalk::CollectStreams() {
  uint64_t position = 0;
  while (position < reader_.Size()) {
    uint8_t capture[4] = {};
    reader_.Seek(static_cast<int64_t>(position), 0);
    reader_.Read(capture, 4, false);
    if (std::memcmp(capture, "OggS", 4) != 0) {
      // Damage between pages: go on at the next capture pattern.
      position = FindCapture(reader_, position + 1);
      continue;
    }
    OggPage page{};
    if (!ReadPage(reader_, position, page) || page.bodySize == 0) break;
    position = page.bodyStart + page.bodySize;  // always past this page's header

    if (page.headerType & 0x02) {
      if (streamCount_ < kMaxStreams) {
        OggStream& s = streams_[streamCount_++];
        s.serial = page.serial;
        s.firstPos = page.bodyStart;
        s.firstSize = page.bodySize;
        s.firstGranule = page.granule;
      }
      continue;
    }
    std::vector<uint8_t> probe = ReadBytes(reader_, page.bodyStart, 15);
    if (probe.size() >= 15 && EqualNoCase(probe.data() + 11, "Xiph", 4)) {
      std::vector<uint8_t> packet = ReadBytes(reader_, page.bodyStart, page.firstPacketSize);
      if (packet.size() > 7) ScanVorbisComment(packet.data() + 7, packet.size() - 7, tags_);
      continue;
    }
    if (OggStream* s = FindStream(page.serial); s && !s->hasSecond) {
      s->hasSecond = true;
      s->secondPos = page.bodyStart;
      s->secondSize = page.bodySize;
    }
    bool waiting = false;
    for (size_t i = 0; i < streamCount_; ++i) waiting = waiting || !streams_[i].hasSecond;
    if (!waiting) break;
  }
}

void OggWalk::CollectEnds() {
  uint64_t window = reader_.Size() < kTailWindow ? reader_.Size() : kTailWindow;
  uint64_t base = reader_.Size() - window;
  std::vector<uint8_t> tail = ReadBytes(reader_, base, static_cast<uint32_t>(window));
  // The last pages are the ones that matter: keep the newest offsets only.
  std::vector<size_t> offsets;
  for (size_t i = 0; i + 4 <= tail.size(); ++i)
    if (std::memcmp(tail.data() + i, "OggS", 4) == 0) offsets.push_back(i);
  size_t first = offsets.size() > kMaxTailPages ? offsets.size() - kMaxTailPages : 0;
  chainSuspected_ = ChainSuspected(tail, base);
  for (size_t k = offsets.size(); k > first && endCount_ < streamCount_; --k) {
    size_t at = offsets[k - 1];
    if (tail.size() - at < kPageHeaderBytes) continue;
    OggPage page{};
    ParsePageHeader(tail.data() + at, base + at, page);
    // A file cut inside its last page: the granule in the header counts
    // samples whose bytes are missing.
    size_t segments = tail[at + 26];
    if (tail.size() - at < kPageHeaderBytes + segments) continue;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += tail[at + kPageHeaderBytes + i];
    if (tail.size() - at - kPageHeaderBytes - segments < body) continue;
    // 0: no packet ends on the page yet; -1: no packet ends on it at all;
    // other negative positions are damage and would give a negative time.
    if (page.granule <= 0) continue;
    OggStream* s = FindStream(page.serial);
    if (!s || s->hasEnd) continue;
    s->hasEnd = true;
    s->endGranule = page.granule;
    s->endPosition = page.bodyStart + body;
    ++endCount_;
  }
}

// A chain shows at the end of the file: a last page of a stream the first
// link does not have, or a first page of a stream (beginning of stream)
// after the first link's headers.
bool OggWalk::ChainSuspected(const std::vector<uint8_t>& tail, uint64_t base) {
  uint64_t headersEnd = 0;
  for (size_t i = 0; i < streamCount_; ++i)
    headersEnd = std::max(headersEnd, streams_[i].firstPos + streams_[i].firstSize);
  bool sawLast = false;
  for (size_t k = tail.size() >= kPageHeaderBytes ? tail.size() - kPageHeaderBytes + 1 : 0; k-- > 0;) {
    if (std::memcmp(tail.data() + k, "OggS", 4) != 0) continue;
    OggPage page{};
    ParsePageHeader(tail.data() + k, base + k, page);
    if (!sawLast) {
      sawLast = true;
      if (!FindStream(page.serial)) return true;
    }
    if ((page.headerType & 0x02) && page.start >= headersEnd) return true;
  }
  return false;
}

// Walks the page headers of a chain, up to kChainWalkBytes: a run of
// beginning-of-stream pages after other pages starts a link.
void OggWalk::CollectLinks() {
  uint64_t position = 0;
  uint64_t limit = std::min(reader_.Size(), kChainWalkBytes);
  bool previousBos = false;
  while (position < limit) {
    uint8_t capture[4] = {};
    reader_.Seek(static_cast<int64_t>(position), 0);
    reader_.Read(capture, 4, false);
    if (std::memcmp(capture, "OggS", 4) != 0) {
      position = FindCapture(reader_, position + 1, limit);
      continue;
    }
    OggPage page{};
    if (!ReadPage(reader_, position, page) || page.bodyStart + page.bodySize > reader_.Size()) break;
    position = page.bodyStart + page.bodySize;
    bool bos = (page.headerType & 0x02) != 0;
    if (bos && !previousBos) {
      if (links_.size() >= kMaxLinks) break;
      links_.push_back({page.bodyStart, page.bodySize, page.serial, false, 0, 0, false});
    }
    // Pages before the first that ends audio (granule 0) hold headers.
    if (!links_.empty() && !links_.back().audioSeen) {
      if (page.granule != 0 && !bos) links_.back().audioSeen = true;
      else links_.back().headerBytes += page.bodyStart + page.bodySize - page.start;
    }
    if (!bos && !links_.empty() && page.serial == links_.back().serial && page.granule > 0) {
      links_.back().hasEnd = true;
      links_.back().endGranule = page.granule;
    }
    previousBos = bos;
  }
  // Past the walk, the last link is the one the tail's last pages belong to.
  if (position < reader_.Size() && !links_.empty()) {
    uint64_t window = std::min<uint64_t>(reader_.Size() - position, kTailWindow);
    uint64_t base = reader_.Size() - window;
    std::vector<uint8_t> tail = ReadBytes(reader_, base, static_cast<uint32_t>(window));
    for (size_t k = tail.size() >= kPageHeaderBytes ? tail.size() - kPageHeaderBytes + 1 : 0; k-- > 0;) {
      if (std::memcmp(tail.data() + k, "OggS", 4) != 0) continue;
      OggPage page{};
      ParsePageHeader(tail.data() + k, base + k, page);
      if (page.granule <= 0) continue;
      OggLink last = links_.back();
      last.hasEnd = true;
      last.endGranule = page.granule;
      if (page.serial != last.serial) {
        // A link the walk did not reach: only its serial and end are known;
        // its first packet is looked for among the links seen.
        auto same = std::find_if(links_.begin(), links_.end(), [&](const OggLink& l) { return l.serial == page.serial; });
        if (same == links_.end()) break;
        last.firstPos = same->firstPos;
        last.firstSize = same->firstSize;
        last.serial = page.serial;
      }
      links_.push_back(last);
      break;
    }
  }
}

// The sum of the links' lengths, each from its first stream's codec; 0 when
// a link's codec gives no time.
double OggWalk::ChainSeconds() {
  double total = 0;
  for (const OggLink& link : links_) {
    if (!link.hasEnd) continue;
    std::vector<uint8_t> packet = ReadBytes(reader_, link.firstPos, link.firstSize);
    double g = static_cast<double>(link.endGranule), seconds = 0;
    VorbisInfo vorbis{};
    OpusInfo opus{};
    SpeexInfo speex{};
    FlacInfo flac{};
    if (packet.size() >= 7 && EqualNoCase(packet.data() + 1, "vorbis", 6) &&
        ParseVorbisIdHeader(packet.data(), packet.size(), vorbis) && vorbis.sampleRate > 0) {
      seconds = g / vorbis.sampleRate;
    } else if (packet.size() >= 8 && EqualNoCase(packet.data(), "OpusHead", 8) && ParseOpusHead(packet.data(), packet.size(), opus)) {
      seconds = OpusSeconds(opus, link.endGranule);
    } else if (packet.size() >= 8 && EqualNoCase(packet.data(), "Speex   ", 8) &&
               ParseSpeexHeader(packet.data(), packet.size(), speex) && speex.sampleRate) {
      seconds = g / speex.sampleRate;
    } else if (packet.size() > 17 && packet[0] == 0x7F && ParseFlacStreamInfo(packet.data() + 17, packet.size() - 17, flac) &&
               flac.sampleRate) {
      seconds = g / flac.sampleRate;
    } else {
      return 0;
    }
    total += seconds;
  }
  return total;
}

void OggWalk::Run() {
  CollectStreams();
  if (streamCount_ == 0) {
    SetErrorText(media_, msg::kOggNoStream);
    return;
  }
  CollectEnds();
  // Internet-radio rips and joined audiobooks: links of streams one after
  // another. The first link's end is its own, not the end of the file.
  if (chainSuspected_) {
    CollectLinks();
    if (links_.size() >= 2 && links_[0].hasEnd) {
      if (OggStream* first = FindStream(links_[0].serial)) {
        if (!first->hasEnd) ++endCount_;
        first->hasEnd = true;
        first->endGranule = links_[0].endGranule;
      }
    }
  }
  if (endCount_ == 0) {
    SetErrorText(media_, msg::kOggNoStreamEnd);
    return;
  }
  if (links_.size() >= 2) chainSeconds_ = ChainSeconds();
  // The reference stream, whose end gives the playing time, is the first
  // stream in stream order that has a recorded end.
  size_t reference = 0;
  while (!streams_[reference].hasEnd) ++reference;
  int64_t g = streams_[reference].endGranule;
  for (size_t i = 0; i < streamCount_; ++i) Describe(streams_[i], i == reference, g);
  // The links' lengths add up.
  if (links_.size() >= 2) {
    double seconds = chainSeconds_;
    if (seconds > 0) {
      media_.duration = seconds;
      char chain[32];
      FormatText(chain, sizeof chain, "Chain(%d)", static_cast<int>(links_.size()));
      AddExtraText(media_, chain);
    }
  }

  char text[PROBEX_TEXT_BYTES] = {};
  if (textStreams_ > 0) {
    FormatText(text, sizeof text, "Text(%d)", textStreams_);
    AddExtraText(media_, text);
  }
  DescribeTags(text, sizeof text, tags_);
  if (text[0]) AddExtraText(media_, text);
}

// One row per first packet a stream may begin with: its magic at offset,
// tried in order, and the describer of the stream.
struct OggCodecRow {
  const char* magic;
  size_t offset;
  void (OggWalk::*describe)(const OggStream&, const std::vector<uint8_t>&, bool, int64_t);
};

constexpr OggCodecRow kOggCodecs[] = {
    {"text", 1, &OggWalk::CountText},
    {"video", 1, &OggWalk::DescribeOgmVideo},
    {"vorbis", 1, &OggWalk::DescribeVorbis},
    {"Speex   ", 0, &OggWalk::DescribeSpeex},
    {"OpusHead", 0, &OggWalk::DescribeOpus},
    {"audio", 1, &OggWalk::DescribeOgmAudio},
    {"theora", 1, &OggWalk::DescribeTheora},
    {"fLaC", 0, &OggWalk::DescribeFlac},
    {"FLAC", 1, &OggWalk::DescribeFlac},
};

// Language and title from the stream's comment header, the packet after its
// first (Vorbis, Opus, Theora, FLAC), into the stream its line will have.
void OggWalk::DescribeComments(const OggStream& stream) {
  StreamDescription* s = TargetStream();
  if (!s) return;
  // A stream without a line (a text stream) must not pass its own on.
  s->language.clear();
  s->title.clear();
  if (!stream.hasSecond) return;
  std::vector<uint8_t> packet = ReadBytes(reader_, stream.secondPos, std::min<uint32_t>(stream.secondSize, 1u << 16));
  static constexpr struct {
    const char* magic;
    size_t length;
  } kCommentHeaders[] = {{"\x03vorbis", 7}, {"OpusTags", 8}, {"\x81theora", 7}};
  size_t skip = 0;
  for (const auto& header : kCommentHeaders)
    if (packet.size() >= header.length && std::memcmp(packet.data(), header.magic, header.length) == 0) skip = header.length;
  // FLAC in Ogg: a VORBIS_COMMENT metadata block (type 4) after its 4-byte header.
  if (skip == 0 && packet.size() >= 4 && (packet[0] & 0x7F) == 4) skip = 4;
  if (skip == 0) return;
  s->language = VorbisCommentField(packet.data() + skip, packet.size() - skip, "LANGUAGE");
  s->title = VorbisCommentField(packet.data() + skip, packet.size() - skip, "TITLE");
}

void OggWalk::Describe(const OggStream& stream, bool reference, int64_t g) {
  DescribeComments(stream);
  std::vector<uint8_t> packet = ReadBytes(reader_, stream.firstPos, stream.firstSize);
  for (const OggCodecRow& row : kOggCodecs) {
    size_t length = std::strlen(row.magic);
    if (packet.size() >= row.offset + length && EqualNoCase(packet.data() + row.offset, row.magic, length)) {
      (this->*row.describe)(stream, packet, reference, g);
      return;
    }
  }
}

void OggWalk::CountText(const OggStream&, const std::vector<uint8_t>&, bool, int64_t) { ++textStreams_; }

// The first page of a stream that ends a packet of audio (the header pages
// before it have granule 0), within a few pages of its second page; the
// stream's second page when none is found.
uint64_t OggWalk::AudioStart(const OggStream& stream) {
  if (!stream.hasSecond) return 0;
  uint64_t position = stream.secondPos >= kPageHeaderBytes ? stream.secondPos : 0;
  // secondPos is the body; its page header starts before the lacing.
  for (uint64_t back = kPageHeaderBytes; back <= kPageHeaderBytes + 255 && back <= stream.secondPos; ++back) {
    uint8_t capture[4] = {};
    reader_.Seek(static_cast<int64_t>(stream.secondPos - back), 0);
    if (reader_.Read(capture, 4, false) == 4 && std::memcmp(capture, "OggS", 4) == 0) {
      position = stream.secondPos - back;
      break;
    }
  }
  for (int pages = 0; pages < 16 && position < reader_.Size(); ++pages) {
    OggPage page{};
    if (!ReadPage(reader_, position, page)) break;
    if (page.serial == stream.serial && page.granule != 0) return page.start;
    position = page.bodyStart + page.bodySize;
  }
  return stream.secondPos;
}

// A stream alone in its file (chained links one after another count as
// one): its rate is the file's audio bytes over its length.
double OggWalk::AloneBitRate(const OggStream& stream, double seconds) {
  if (streamCount_ != 1 || !(seconds > 0)) return 0;
  // A chain's bytes run to the end of the file; a single link's to its last
  // whole page (a cut page's bytes have no time).
  uint64_t end = links_.size() >= 2 || stream.endPosition == 0 ? reader_.Size() : std::min(stream.endPosition, reader_.Size());
  uint64_t headers = AudioStart(stream);
  if (links_.size() >= 2) {
    headers = 0;
    for (const OggLink& link : links_) headers += link.headerBytes;
  }
  uint64_t bytes = end > headers ? end - headers : end;
  return static_cast<double>(bytes) * 8.0 / seconds;
}

void OggWalk::DescribeVorbis(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g) {
  VorbisInfo info{};
  ParseVorbisIdHeader(packet.data(), packet.size(), info);
  if (reference) media_.duration = info.sampleRate > 0 ? g / info.sampleRate : 0.0;
  // The header's nominal rate is the encoder's aim, not what it wrote: alone
  // in its file the stream's average shows, under the header's word for it.
  double seconds = chainSeconds_ > 0 ? chainSeconds_ : stream.hasEnd && info.sampleRate > 0 ? stream.endGranule / info.sampleRate : 0.0;
  double average = AloneBitRate(stream, seconds);
  if (average > 0) info.bitRate = average;
  char text[PROBEX_TEXT_BYTES] = {};
  FormatVorbisText(text, sizeof text, info);
  AddAudioText(media_, text);
}

void OggWalk::DescribeSpeex(const OggStream&, const std::vector<uint8_t>& packet, bool reference, int64_t g) {
  SpeexInfo info{};
  ParseSpeexHeader(packet.data(), packet.size(), info);
  if (reference) media_.duration = info.sampleRate ? static_cast<double>(g) / info.sampleRate : 0.0;
  char text[PROBEX_TEXT_BYTES] = {};
  FormatSpeexText(text, sizeof text, info);
  AddAudioText(media_, text);
}

void OggWalk::DescribeTheora(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g) {
  TheoraInfo info{};
  ParseTheoraIdHeader(packet.data(), packet.size(), info);
  if (reference && info.frameRateNumerator)
    media_.duration = static_cast<double>(TheoraGranuleFrames(g, info.granuleShift)) *
                      info.frameRateDenominator / info.frameRateNumerator;
  // Before 3.2.1 granule positions counted frames from 0.
  bool zeroBased = info.versionMajor == 3 && info.versionMinor == 2 && info.versionRevision == 0;
  info.frameCount = stream.hasEnd ? TheoraGranuleFrames(stream.endGranule, info.granuleShift) + (zeroBased ? 1 : 0) : 0;
  char text[PROBEX_TEXT_BYTES] = {};
  FormatTheoraText(text, sizeof text, info);
  AddVideoText(media_, text);
}

void OggWalk::DescribeOgmVideo(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference,
                               int64_t g) {
  uint8_t h[53] = {};
  std::memcpy(h, packet.data(), packet.size() < sizeof h ? packet.size() : sizeof h);
  uint64_t timeUnit = ReadU64LE(h, 17);
  if (reference) media_.duration = static_cast<double>(g) * static_cast<double>(timeUnit) / 10000000.0;
  char fourCC[5] = {};
  for (int i = 0; i < 4; ++i) fourCC[i] = h[9 + i] ? static_cast<char>(h[9 + i]) : ' ';
  char codec[64] = {};
  LookupCodec(codec, sizeof codec, "AVI", fourCC);
  bool divx = std::strncmp(codec, "DivX 5", 6) == 0;
  bool xvid = std::strncmp(codec, "XviD", 4) == 0;
  if ((divx || xvid) && stream.hasSecond) {
    std::vector<uint8_t> frame = ReadBytes(reader_, stream.secondPos, stream.secondSize);
    RefineMpeg4VisualName(codec, sizeof codec, frame.data(), frame.size());
  }
  Description d("OGG", "VIDEO");
  d.Set("#width#", "%d", static_cast<int>(ReadU32LE(h, 45)));
  d.Set("#height#", "%d", static_cast<int>(ReadU32LE(h, 49)));
  d.Set("#bitdepth#", "%d", static_cast<int>(ReadU16LE(h, 41)));
  d.SetText("#codec#", codec);
  d.SetKnown("#framerate#", "%.2f", timeUnit ? 10000000.0 / static_cast<double>(timeUnit) : 0.0);
  d.Set("#frame#", "%lld", stream.hasEnd ? static_cast<long long>(stream.endGranule) + 1 : 0LL);
  AddVideoText(media_, d.Text());
}

void OggWalk::DescribeOgmAudio(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference,
                               int64_t g) {
  uint8_t h[53] = {};
  std::memcpy(h, packet.data(), packet.size() < sizeof h ? packet.size() : sizeof h);
  char subtype[5] = {};
  std::memcpy(subtype, h + 9, 4);
  uint32_t tag = 0;
  for (int i = 0; i < 4 && subtype[i]; ++i) {
    char c = AsciiLower(subtype[i]);
    int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (digit < 0) break;
    tag = tag * 16 + static_cast<uint32_t>(digit);
  }
  uint64_t samplesPerUnit = ReadU64LE(h, 25);
  if (reference) media_.duration = samplesPerUnit ? static_cast<double>(g) / static_cast<double>(samplesPerUnit) : 0.0;
  char text[PROBEX_TEXT_BYTES] = {};
  if (stream.hasSecond) {
    std::vector<uint8_t> data = ReadBytes(reader_, stream.secondPos, stream.secondSize);
    if (ProbeAudioPayload(data.data(), data.size(), tag, text, sizeof text)) {
      AddAudioText(media_, text);
      return;
    }
  }
  AudioStream audio{};
  LookupWaveCodec(audio.codec, sizeof audio.codec, tag);
  audio.sampleRate = static_cast<double>(samplesPerUnit);
  audio.bitDepth = static_cast<uint16_t>(ReadU16LE(h, 41));
  audio.channels = static_cast<uint16_t>(ReadU16LE(h, 45));
  audio.bitRate = ReadU32LE(h, 49) * 8.0;
  FormatRiffAudioText(text, sizeof text, audio);
  AddAudioText(media_, text);
}

// Opus (RFC 7845): granule positions count 48 kHz samples from before the
// pre-skip, whatever rate the input had.
void OggWalk::DescribeOpus(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference, int64_t g) {
  OpusInfo info{};
  ParseOpusHead(packet.data(), packet.size(), info);
  double duration = OpusSeconds(info, g);
  if (reference) media_.duration = duration;
  // The pages do not say which bytes are Opus: alone in its file (or in a
  // chain of such links), the stream's rate is the file's.
  info.bitRate = AloneBitRate(stream, chainSeconds_ > 0 ? chainSeconds_ : duration);
  char text[PROBEX_TEXT_BYTES] = {};
  FormatOpusText(text, sizeof text, info);
  AddAudioText(media_, text);
}

// Ogg FLAC reads like a FLAC file: its STREAMINFO, the time from the last
// granule position (samples) and the bit rate of the whole file.
// Current mapping: 7F "FLAC" 1 1 n "fLaC" and the STREAMINFO block in the
// first packet; the old one: "fLaC" alone, the block in the next packet.
void OggWalk::DescribeFlac(const OggStream& stream, const std::vector<uint8_t>& packet, bool reference,
                           int64_t g) {
  std::vector<uint8_t> block;
  if (packet.size() >= 1 && packet[0] == 0x7F) {
    block.assign(packet.begin() + (packet.size() < 13 ? packet.size() : 13), packet.end());
  } else if (stream.hasSecond) {
    block = ReadBytes(reader_, stream.secondPos, stream.secondSize);
  }
  // A metadata block header (4 bytes), then the STREAMINFO body.
  FlacInfo info{};
  if (block.size() < 4 || !ParseFlacStreamInfo(block.data() + 4, block.size() - 4, info) || info.sampleRate == 0) {
    AddAudioText(media_, msg::kOggFlacUnsupported);
    return;
  }
  double seconds = stream.hasEnd ? static_cast<double>(stream.endGranule) / info.sampleRate : 0.0;
  info.bitrate = seconds > 0 ? static_cast<double>(reader_.Size()) * 8 / seconds : 0.0;
  char text[PROBEX_TEXT_BYTES] = {};
  ::probex::DescribeFlac(text, sizeof text, info);
  AddAudioText(media_, text);
  if (reference) media_.duration = static_cast<double>(g) / info.sampleRate;
}

}  // namespace

void AnalyzeOgg(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "Ogg");
  OggWalk walk(media, reader);
  walk.Run();
  reader.Close();
}

}  // namespace probex
