/*
 * Reads the structure of a Matroska or WebM file through a FileReader, one EBML element header at
 * a time, and fills a MatroskaInfo for AnalyzeMatroska. The passes must run in this order.
 * ReadMatroskaHeader stops at the first Cluster and records the scale, Duration, chapters and the
 * byte range of each TrackEntry. ReadMatroskaTrackEntries then walks those ranges for track
 * numbers, types and compression. FindMatroskaFirstBlocks needs those numbers to match each block
 * to its track. When Duration is unusable, FindMatroskaLastBlockEnd searches backwards from the
 * end of the file for a Cluster and rebuilds the time at which its last block ends.
 */
#include "matroska.h"

#include <algorithm>
#include <cmath>

#include "../audio/audio_file.h"
#include "bits.h"
#include "file_reader.h"
#include "matroska_tracks.h"
#include "media_info.h"
#include "messages.h"
#include "text.h"

namespace probex {
namespace {

// Buffers sized by the file are cut to the bytes that remain and to this.
constexpr uint64_t kMaxElementBuffer = 16ull << 20;

// The position of the highest set bit gives the byte count: 0x80 to 0xFF gives 1, 0x40 to 0x7F
// gives 2, 0x01 gives 8, and 0x00 gives 0.
int LengthFromMarker(uint8_t first) {
  for (int n = 1; n <= 8; ++n)
    if (first & (0x80 >> (n - 1))) return n;
  return 0;  // no marker in the first byte
}

// Returns 0 rather than a wrapped unsigned value when position is at or past the end.
uint64_t Remaining(const FileReader& reader, uint64_t position) {
  return position < reader.Size() ? reader.Size() - position : 0;
}

// Moves past an element payload; false when it runs past the end of data.
bool SkipPayload(FileReader& reader, uint64_t position, uint64_t size) {
  // Comparing with the remaining bytes, rather than adding position and size first, keeps a huge
  // size such as an unknown-size value from overflowing.
  if (size > Remaining(reader, position)) return false;
  reader.Seek(static_cast<int64_t>(position + size), 0);
  return true;
}

// Past the payload, or to the end of the data when it runs out there.
void SkipOrEnd(FileReader& reader, uint64_t position, uint64_t size) {
  // Leaving the reader at the end makes the callers' loops on reader.Tell() stop.
  if (!SkipPayload(reader, position, size)) reader.Seek(0, 2);
}

std::vector<uint8_t> ReadBytes(FileReader& reader, uint64_t position, uint64_t size) {
  // The result is the smallest of the three values: a declared size of 1 GiB in a 100 KB file
  // reads at most what remains, and never more than 16 MiB.
  uint64_t n = std::min({size, Remaining(reader, position), kMaxElementBuffer});
  std::vector<uint8_t> bytes(static_cast<size_t>(n), 0);
  reader.Seek(static_cast<int64_t>(position), 0);
  // Shrinking to the count Read returns means a short read gives a shorter vector rather than
  // trailing zeros.
  if (n) bytes.resize(reader.Read(bytes.data(), bytes.size()));
  return bytes;
}

// Only tracks of type 1 to 3 are waited for. Tracks of other types, including tracks whose type
// was never read (0), never keep the search going.
bool AllTracksHaveBlocks(const MatroskaInfo& info) {
  for (const MatroskaTrack& t : info.tracks)
    if (t.type >= 1 && t.type <= 3 && t.firstBlockPosition == 0) return false;
  return true;
}

// An element's ID and size at b; the header's length, or 0 when it does not
// fit in n bytes. unknown: the size is the reserved all-ones value.
size_t ElementHead(const uint8_t* b, size_t n, uint32_t& id, uint64_t& size, bool& unknown) {
  if (n == 0) return 0;
  int idLength = LengthFromMarker(b[0]);
  // The ID must leave at least one byte for the size that follows it.
  if (idLength == 0 || idLength > 4 || static_cast<size_t>(idLength) >= n) return 0;
  id = static_cast<uint32_t>(ReadUIntBE(b, static_cast<size_t>(idLength)));
  size_t sizeLength = ReadVint(b + idLength, n - static_cast<size_t>(idLength), size);
  if (sizeLength == 0) return 0;
  // Example: a 1-byte size of 0xFF becomes 0x7F once its marker is masked, which equals (1 << 7) -
  // 1 and so counts as unknown. With 8 bytes the test is against 2^56 - 1.
  unknown = size == (uint64_t{1} << (7 * sizeLength)) - 1;
  return static_cast<size_t>(idLength) + sizeLength;
}

// A Block header's track, relative time and frame count (the lacing count).
bool BlockHead(const uint8_t* b, size_t n, uint64_t& track, int16_t& relative, unsigned& frames) {
  // The layout is a track-number vint, then a signed 16-bit time relative to the cluster at offset
  // k, then the flags byte at k + 2.
  size_t k = ReadVint(b, n, track);
  if (k == 0 || k + 3 > n) return false;
  relative = static_cast<int16_t>(ReadU16BE(b, k));
  frames = 1;
  // Flag bits 1 and 2 hold the lacing type. When they are nonzero, a byte follows that stores the
  // frame count minus one: 3 means 4 frames.
  if ((b[k + 2] >> 1) & 3) {
    if (k + 3 >= n) return false;
    frames = b[k + 3] + 1u;
  }
  return true;
}

// The tail state of one track while a single cluster is read. Each candidate cluster starts with
// an empty list.
struct TrackTail {
  uint64_t number;
  double last, previous;  // block times in timecode units
  bool hasPrevious;
  unsigned frames;         // of the last block
  double blockDuration;    // BlockDuration of the last block; < 0 when none
};

// The blocks of the Cluster whose ID is at tail[at]; false when no Timestamp
// comes before its first block (a chance match inside frame data).
bool ReadClusterTail(const std::vector<uint8_t>& tail, size_t at, std::vector<TrackTail>& tracks, double& timestamp) {
  using namespace ebml;
  const uint8_t* b = tail.data();
  size_t n = tail.size();
  uint32_t id;
  uint64_t size;
  bool unknown;
  size_t head = ElementHead(b + at, n - at, id, size, unknown);
  if (head == 0 || id != kCluster) return false;
  // An unknown size, or a size that goes past the buffer, makes the cluster run to the end of the
  // buffer. The buffer ends at the end of the file.
  size_t end = unknown || size > n - at - head ? n : at + head + static_cast<size_t>(size);
  size_t pos = at + head;
  bool hasTimestamp = false;
  // The block time is the cluster timestamp plus the signed relative time. Each later block of a
  // track moves last into previous, so the two most recent times remain: blocks at 1000 and 1040
  // leave last 1040 and previous 1000.
  auto record = [&](const uint8_t* block, size_t length, double duration) {
    uint64_t track;
    int16_t relative;
    unsigned frames;
    if (!BlockHead(block, length, track, relative, frames)) return;
    double time = timestamp + relative;
    auto it = std::find_if(tracks.begin(), tracks.end(), [&](const TrackTail& t) { return t.number == track; });
    if (it == tracks.end()) {
      // This caps the number of distinct track numbers, so a false match full of junk numbers
      // cannot grow the list without bound.
      if (tracks.size() >= kMatroskaMaxTracks) return;
      tracks.push_back({track, time, 0, false, frames, duration});
      return;
    }
    it->previous = it->last;
    it->hasPrevious = true;
    it->last = time;
    it->frames = frames;
    it->blockDuration = duration;
  };
  while (pos < end) {
    head = ElementHead(b + pos, end - pos, id, size, unknown);
    // A Cluster ID here belongs to the next cluster, for example after an unknown-size cluster, so
    // the walk stops there.
    if (head == 0 || id == kCluster) break;
    size_t payload = pos + head;
    size_t available = end - payload;
    // A cut child is read only up to what is available, and the walk ends after it (see below),
    // because the bytes after it are not known to be element headers.
    bool cut = unknown || size > available;
    size_t length = cut ? available : static_cast<size_t>(size);
    if (id == kClusterTimestamp) {
      // A truncated or oversized Timestamp rejects the whole match, and the caller moves on to an
      // earlier candidate offset.
      if (cut || size == 0 || size > 8) return false;
      timestamp = static_cast<double>(ReadUIntBE(b + payload, length));
      hasTimestamp = true;
    } else if (id == kSimpleBlock) {
      if (!hasTimestamp) return false;
      record(b + payload, length, -1);
    } else if (id == kBlockGroup) {
      if (!hasTimestamp) return false;
      const uint8_t* block = nullptr;
      size_t blockLength = 0;
      double duration = -1;
      // Only the Block and BlockDuration children are used; the others are stepped over.
      size_t child = payload, groupEnd = payload + length;
      while (child < groupEnd) {
        uint32_t childId;
        uint64_t childSize;
        bool childUnknown;
        size_t childHead = ElementHead(b + child, groupEnd - child, childId, childSize, childUnknown);
        if (childHead == 0) break;
        size_t childAvailable = groupEnd - child - childHead;
        size_t childLength = childUnknown || childSize > childAvailable ? childAvailable : static_cast<size_t>(childSize);
        if (childId == kBlock) {
          block = b + child + childHead;
          blockLength = childLength;
        } else if (childId == kBlockDuration && childLength == childSize && childSize >= 1 && childSize <= 8) {
          duration = static_cast<double>(ReadUIntBE(b + child + childHead, childLength));
        }
        child += childHead + childLength;
        if (childLength != childSize) break;
      }
      // A group that has a BlockDuration but no Block records nothing.
      if (block) record(block, blockLength, duration);
    }
    if (cut) break;
    pos = payload + length;
  }
  // A cluster that has a Timestamp but no blocks still succeeds; the caller's end is then that
  // timestamp.
  return hasTimestamp;
}

}  // namespace

bool FindMatroskaLastBlockEnd(FileReader& reader, const MatroskaInfo& info, double& end) {
  // When TimecodeScale is absent, the default of 1,000,000 ns per unit (milliseconds) is used.
  double scale = info.timecodeScale ? info.timecodeScale : 1000000.0;
  uint64_t limit = std::min(info.fileSize, kMaxLastClusterSearch);
  // The windows are 1 MiB, or the whole file when smaller, then eight times that, capped at limit.
  // For a large file: 1 MiB, then 8 MiB, then give up.
  uint64_t window = std::min<uint64_t>(limit, 1u << 20);
  for (;;) {
    // window never exceeds fileSize, so this start offset cannot wrap.
    std::vector<uint8_t> tail = ReadBytes(reader, info.fileSize - window, window);
    // Offsets are tried from the last 4-byte position backwards, so the latest Cluster ID in the
    // window is tried first. Earlier ones are tried only when a match fails validation.
    for (size_t at = tail.size() >= 4 ? tail.size() - 4 : 0; tail.size() >= 4; --at) {
      std::vector<TrackTail> tracks;
      double timestamp = 0;
      if (ReadUIntBE(tail.data() + at, 4) == ebml::kCluster && ReadClusterTail(tail, at, tracks, timestamp)) {
        end = timestamp;
        for (const TrackTail& t : tracks) {
          double duration = t.blockDuration;
          // Without a BlockDuration, DefaultDuration in ns is converted to timecode units for the
          // block's frames: 20,000,000 ns × 2 laced frames / 1,000,000 gives 40. Failing that, the
          // spacing of the track's last two blocks is used. A lone block adds nothing.
          if (duration < 0) {
            auto entry = std::find_if(info.tracks.begin(), info.tracks.end(),
                                      [&](const MatroskaTrack& m) { return m.number == t.number; });
            if (entry != info.tracks.end() && entry->defaultDuration)
              duration = static_cast<double>(entry->defaultDuration) * t.frames / scale;
            else
              duration = t.hasPrevious && t.last > t.previous ? t.last - t.previous : 0;
          }
          // The result is the latest block end over all tracks, and never earlier than the cluster
          // timestamp.
          end = std::max(end, t.last + duration);
        }
        return true;
      }
      // at is unsigned, so the loop leaves before a decrement would wrap it past zero.
      if (at == 0) break;
    }
    // The whole search limit has been scanned without a valid cluster.
    if (window >= limit) return false;
    window = std::min(limit, window * 8);
  }
}

bool ReadElementId(FileReader& reader, uint32_t& id) {
  uint8_t b[4] = {};
  // Up to 4 bytes are peeked with the reader left in place. It moves only by the relative seek
  // below, and only on success.
  size_t got = reader.Read(b, sizeof b, false);
  if (got == 0) return false;
  int n = LengthFromMarker(b[0]);
  // Near the end of the file fewer bytes than the marker asks for may be available, which counts
  // as failure.
  if (n == 0 || n > 4 || static_cast<size_t>(n) > got) return false;
  id = static_cast<uint32_t>(ReadUIntBE(b, n));
  reader.Seek(n, 1);
  return true;
}

bool ReadElementSize(FileReader& reader, uint64_t& size) {
  uint8_t b[8] = {};
  size_t got = reader.Read(b, sizeof b, false);
  if (ReadVint(b, got, size) == 0) return false;
  // ReadVint has succeeded, so the marker length is the vint's length of 1 to 8, and the reader
  // steps past exactly that.
  reader.Seek(LengthFromMarker(b[0]), 1);
  return true;
}

size_t ReadVint(const uint8_t* bytes, size_t length, uint64_t& value) {
  if (length == 0) return 0;
  int n = LengthFromMarker(bytes[0]);
  if (n == 0 || static_cast<size_t>(n) > length) return 0;
  // The marker bit is cleared: 0x81 reads as 1, and 0x40 0x02 as 2. For n = 8 the mask is 0, so
  // the first byte adds nothing.
  value = bytes[0] & (0xFF >> n);
  for (int i = 1; i < n; ++i) value = (value << 8) | bytes[i];
  return static_cast<size_t>(n);
}

uint64_t ReadElementUInt(FileReader& reader, uint64_t size) {
  // The start is taken first so that the skip below is measured from the payload start, whether or
  // not the read succeeded.
  uint64_t position = reader.Tell();
  uint64_t value = 0;
  if (size >= 1 && size <= 8) {
    uint8_t b[8] = {};
    size_t got = reader.Read(b, static_cast<size_t>(size), false);
    // A short read near the end of the file leaves 0. A zero-size element also reads as 0.
    if (got == size) value = ReadUIntBE(b, got);
  }
  SkipOrEnd(reader, position, size);
  return value;
}

double ReadElementFloat(FileReader& reader, uint64_t size) {
  uint64_t position = reader.Tell();
  double value = 0;
  if (size == 4 || size == 8) {
    uint8_t b[8] = {};
    if (reader.Read(b, static_cast<size_t>(size), false) == size) value = ReadFloatBE(b, static_cast<int>(size));
  }
  SkipOrEnd(reader, position, size);
  return value;
}

size_t BlockHeaderLength(const uint8_t* block, size_t length) {
  uint64_t number;
  size_t n = ReadVint(block, length, number);
  if (n == 0 || n + 3 > length) return 0;
  uint8_t flags = block[n + 2];
  size_t at = n + 3;
  // Lacing type 0 is none, 1 is Xiph, 2 is fixed-size and 3 is EBML. Fixed-size lacing stores only
  // the count byte.
  int lacing = (flags >> 1) & 3;
  if (lacing == 0) return at;
  if (at >= length) return 0;
  unsigned count = block[at++];
  if (lacing == 2) return at;
  // The count byte holds frames minus one, which is the number of stored frame sizes, since the
  // last size is implied.
  for (unsigned i = 0; i < count; ++i) {
    if (lacing == 1) {
      // Xiph: a run of 255 bytes ended by a smaller one.
      while (at < length && block[at] == 255) ++at;
      if (at >= length) return 0;
      ++at;
    } else {
      uint64_t ignored;
      // Under EBML lacing the first size is a vint and the rest are signed differences. Only their
      // byte lengths are needed here, and ReadVint measures both.
      size_t k = ReadVint(block + at, length - at, ignored);
      if (k == 0) return 0;
      at += k;
    }
  }
  return at <= length ? at : 0;
}

// Master elements in the list below are entered, not skipped: the walk continues at their first
// child, so it descends through the tree as one flat stream.
void ReadMatroskaHeader(FileReader& reader, MatroskaInfo& info) {
  using namespace ebml;
  reader.Seek(0, 0);
  while (reader.Tell() < info.fileSize) {
    uint32_t id;
    uint64_t size;
    if (!ReadElementId(reader, id) || !ReadElementSize(reader, size)) return;
    uint64_t position = reader.Tell();
    switch (id) {
      // Only what comes before the first Cluster is read, so TrackEntries or chapters placed after
      // clusters are not seen.
      case kCluster:
        return;
      case kEbml: case kSegment: case kTracks: case kInfo: case kChapters: case kEditionEntry:
        continue;
      case kChapterAtom:
        // Nested ChapterAtoms are counted too, since each atom is entered.
        ++info.chapterCount;
        continue;
      case kChapterFlagHidden:
        // A hidden flag takes back one count. The check on chapterCount keeps the unsigned count
        // from wrapping below 0.
        if (ReadElementUInt(reader, size) == 1 && info.chapterCount) --info.chapterCount;
        continue;
      case kTimecodeScale:
        info.timecodeScale = static_cast<uint32_t>(ReadElementUInt(reader, size));
        continue;
      case kDuration:
        info.duration = ReadElementFloat(reader, size);
        continue;
      // A TrackEntry is not entered here. Its payload range is stored for the second pass, and
      // entries beyond kMatroskaMaxTracks are skipped whole.
      case kTrackEntry:
        if (info.tracks.size() < kMatroskaMaxTracks) {
          MatroskaTrack track{};
          track.start = position;
          track.size = std::min(size, Remaining(reader, position));
          info.tracks.push_back(std::move(track));
        }
        break;
      default:
        break;
    }
    // An unknown or oversized size ends the walk here.
    if (!SkipPayload(reader, position, size)) return;
  }
}

void ReadMatroskaTrackEntries(FileReader& reader, MatroskaInfo& info) {
  using namespace ebml;
  for (MatroskaTrack& track : info.tracks) {
    reader.Seek(static_cast<int64_t>(track.start), 0);
    uint64_t end = track.start + track.size;
    while (reader.Tell() < end) {
      uint32_t id;
      uint64_t size;
      if (!ReadElementId(reader, id) || !ReadElementSize(reader, size)) break;
      uint64_t position = reader.Tell();
      // The encoding masters are entered so that ContentCompAlgo and ContentCompSettings are
      // reached as children. Any one of them marks the track as encoded.
      if (id == kContentEncodings || id == kContentEncoding || id == kContentCompression) {
        track.encoded = true;
        continue;
      }
      if (id == kTrackType) {
        track.type = static_cast<uint32_t>(ReadElementUInt(reader, size));
      } else if (id == kTrackNumber) {
        track.number = ReadElementUInt(reader, size);
      } else if (id == kDefaultDuration) {
        track.defaultDuration = ReadElementUInt(reader, size);
      } else if (id == kContentCompAlgo) {
        track.compressionAlgorithm = static_cast<uint32_t>(ReadElementUInt(reader, size));
      } else if (id == kContentCompSettings) {
        // The size is also cut to the TrackEntry's end. The inner min keeps end - position from
        // wrapping.
        track.compressionSettings = ReadBytes(reader, position, std::min(size, end - std::min(end, position)));
        // ReadBytes leaves the reader wherever its read stopped, so this seek puts it exactly past
        // the element.
        if (!SkipPayload(reader, position, size)) break;
      } else if (!SkipPayload(reader, position, size)) {
        break;
      }
    }
  }
}

void FindMatroskaFirstBlocks(FileReader& reader, MatroskaInfo& info) {
  using namespace ebml;
  reader.Seek(0, 0);
  bool seenCluster = false;
  uint64_t searchEnd = info.fileSize;
  while (reader.Tell() < searchEnd) {
    uint32_t id;
    uint64_t size;
    if (!ReadElementId(reader, id) || !ReadElementSize(reader, size)) return;
    uint64_t position = reader.Tell();
    // mkvmerge may write the Cues ahead of the clusters; only Cues after
    // them mark the end of the blocks.
    if (id == kCues && seenCluster) return;
    // Muxers interleave every track within the first seconds; a track whose
    // blocks never come must not make the search read a whole film.
    if (id == kCluster && !seenCluster) searchEnd = std::min(info.fileSize, position + kMaxFirstBlockSearch);
    if (id == kCluster) seenCluster = true;
    // Only the first ClusterTimestamp of the file is kept. Later ones are skipped like any other
    // leaf.
    if (id == kClusterTimestamp && !info.hasFirstClusterTimestamp) {
      info.firstClusterTimestamp = ReadElementUInt(reader, size);
      info.hasFirstClusterTimestamp = true;
      continue;
    }
    if (id == kEbml || id == kSegment || id == kCluster || id == kBlockGroup) continue;
    if (id == kBlock || id == kSimpleBlock) {
      uint8_t head[8] = {};
      // At most 8 payload bytes are peeked, enough for any track-number vint. The skip below still
      // starts from position.
      size_t got = reader.Read(head, static_cast<size_t>(std::min<uint64_t>(size, sizeof head)), false);
      uint64_t number;
      if (ReadVint(head, got, number)) {
        for (MatroskaTrack& track : info.tracks) {
          // A block whose track already has one is ignored. When two entries share a number, the
          // first entry takes the block.
          if (track.number == number && track.firstBlockPosition == 0) {
            track.firstBlockPosition = position;
            // position is the start of the block payload, which ReadFirstBlock later reads from.
            track.firstBlockSize = std::min(size, Remaining(reader, position));
            ++info.firstBlockCount;
            break;
          }
        }
      }
    }
    if (!SkipPayload(reader, position, size)) return;
    // When no track of type 1 to 3 exists, this returns at the first element that is not entered.
    if (AllTracksHaveBlocks(info)) return;
  }
}

double MeasureMatroskaTrackBitRate(FileReader& reader, const MatroskaInfo& info, const MatroskaTrack& track) {
  using namespace ebml;
  if (track.firstBlockPosition == 0) return 0;
  reader.Seek(0, 0);
  uint64_t searchEnd = info.fileSize;
  bool seenCluster = false;
  uint64_t clusterTime = 0, bytes = 0, lastSize = 0;
  double first = 0, last = 0;
  uint32_t blocks = 0;
  while (reader.Tell() < searchEnd && blocks < kMaxRateBlocks) {
    uint32_t id;
    uint64_t size;
    if (!ReadElementId(reader, id) || !ReadElementSize(reader, size)) break;
    uint64_t position = reader.Tell();
    if (id == kCues && seenCluster) break;
    if (id == kCluster && !seenCluster) searchEnd = std::min(info.fileSize, position + kMaxRateWalk);
    if (id == kCluster) seenCluster = true;
    if (id == kClusterTimestamp) {
      clusterTime = ReadElementUInt(reader, size);
      continue;
    }
    if (id == kEbml || id == kSegment || id == kCluster || id == kBlockGroup) continue;
    // Blocks that run past the end of the file are not counted.
    if ((id == kBlock || id == kSimpleBlock) && size <= Remaining(reader, position)) {
      uint8_t head[4] = {};
      size_t got = reader.Read(head, sizeof head, false);
      uint64_t number;
      size_t k = ReadVint(head, got, number);
      // Only 4 bytes are peeked, so track numbers whose vint is longer than 2 bytes never match.
      if (k && k + 2 <= got && number == track.number) {
        double time = static_cast<double>(clusterTime) + static_cast<int16_t>(ReadU16BE(head, k));
        if (blocks == 0) first = time;
        last = time;
        // Each block adds the previous block's size, so the last block's bytes, which fall after
        // the last time, are left out. Example: 1000-byte frames at 0, 20 and 40 ms give 2000
        // bytes over 0.04 s, which is 400,000 bit/s.
        bytes += lastSize;
        // The 3 bytes of timecode and flags are removed along with the track-number vint; any
        // lacing bytes stay in the count.
        lastSize = size > k + 3 ? size - k - 3 : 0;
        ++blocks;
      }
    }
    if (!SkipPayload(reader, position, size)) break;
  }
  double scale = info.timecodeScale ? info.timecodeScale : 1000000.0;
  // Timecode units times the scale gives nanoseconds; the factor 1e-9 turns those into seconds.
  double seconds = (last - first) * scale * 0.000000001;
  return blocks >= 2 && seconds > 0 ? static_cast<double>(bytes) * 8 / seconds : 0.0;
}

std::vector<uint8_t> ReadFirstBlock(FileReader& reader, const MatroskaTrack& track) {
  // A position of 0 means FindMatroskaFirstBlocks found no block for this track.
  if (track.firstBlockPosition == 0) return {};
  return ReadBytes(reader, track.firstBlockPosition, track.firstBlockSize);
}

std::vector<uint8_t> ReadFirstFrame(FileReader& reader, const MatroskaInfo&, const MatroskaTrack& track) {
  std::vector<uint8_t> block = ReadFirstBlock(reader, track);
  size_t header = BlockHeaderLength(block.data(), block.size());
  if (header == 0) return {};
  // Header stripping (algorithm 3) removed these bytes from every frame.
  bool stripped = track.encoded && track.compressionAlgorithm == 3;
  std::vector<uint8_t> frame;
  if (stripped) frame = track.compressionSettings;
  // Everything after the header is appended, so for a laced block the result holds the bytes of
  // every frame.
  frame.insert(frame.end(), block.begin() + static_cast<std::ptrdiff_t>(header), block.end());
  return frame;
}

void AnalyzeMatroska(MediaInfo& media, FileReader& reader) {
  MatroskaInfo info{};
  info.fileSize = reader.Size();
  SetFormatName(media, "Matroska");
  // When MakeCorrectionPath fails, the path is left empty.
  if (!MakeCorrectionPath(media.path, ".wvc", info.correctionPath)) info.correctionPath[0] = u'\0';

  ReadMatroskaHeader(reader, info);
  ReadMatroskaTrackEntries(reader, info);
  FindMatroskaFirstBlocks(reader, info);
  // The three passes run even when this check fails, since the tracks come from the first pass.
  if (info.tracks.empty()) {
    SetErrorText(media, msg::kMatroskaNoTrack);
    return;
  }
  DescribeMatroskaTracks(reader, info, media);
  double scale = info.timecodeScale ? info.timecodeScale : 1000000.0;
  // A damaged Duration (negative, NaN, infinite, or too large for the scale)
  // is as good as none.
  double span = info.duration;
  // Written to a pipe or live, the segment has no Duration: it runs from the
  // first cluster to the end of the last block.
  double end = 0;
  // The test !(span > 0) also catches NaN and negative values, which a plain span <= 0 would let
  // through for NaN.
  if (!(span > 0) && FindMatroskaLastBlockEnd(reader, info, end)) {
    double start = info.hasFirstClusterTimestamp ? static_cast<double>(info.firstClusterTimestamp) : 0.0;
    // Example: a first cluster at 10,000 and a last block ending at 70,040 give a span of 60,040
    // units, which at the default scale is 60.04 s.
    span = end > start ? end - start : 0.0;
  }
  double seconds = scale * span * 0.000000001;
  // An infinite result, or one that is not positive, gives a duration of 0.
  media.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

}  // namespace probex
