/*
 * Parses an Apple CAF file: the header and chunk list in the first 64 KiB, the audio description,
 * packet table and ALAC cookie, and the position of the data chunk. WalkCafChunks builds a CafInfo
 * and a first duration, and AnalyzeCaf may refine it from a packet table found after the data. The
 * result is rendered as a CAF/AUDIO line, with a codec id, sample rate, channels and bit depth set
 * on the current stream. The bit rate is derived from the audio bytes and the duration.
 */
#include "caf.h"

#include <cmath>
#include <cstring>
#include <string>

#include "../containers/codec_ids.h"
#include "../video/hdr_metadata.h"
#include "audio_file.h"
#include "bits.h"
#include "file_reader.h"
#include "media_info.h"
#include "messages.h"
#include "stream_description.h"
#include "templates.h"

namespace probex {

namespace {

// Cap on chunks recorded from the head buffer, which bounds the walk on files with many small
// chunks.
constexpr size_t kMaxChunks = 64;

}  // namespace

// Needs the 32-byte description body; the sample rate is a big-endian double whose bits are copied
// into the field. A non-finite or non-positive rate or zero channels is rejected, and out is
// written only on success.
bool ParseCafDescription(const uint8_t* data, size_t size, CafDescription& out) {
  if (data == nullptr || size < 32) return false;
  CafDescription d;
  uint64_t bits = ReadU64BE(data);
  std::memcpy(&d.sampleRate, &bits, sizeof d.sampleRate);
  std::memcpy(d.formatId, data + 8, 4);
  d.formatFlags = ReadU32BE(data + 12);
  d.bytesPerPacket = ReadU32BE(data + 16);
  d.framesPerPacket = ReadU32BE(data + 20);
  d.channels = ReadU32BE(data + 24);
  d.bitsPerChannel = ReadU32BE(data + 28);
  if (!std::isfinite(d.sampleRate) || d.sampleRate <= 0 || d.channels == 0) return false;
  out = d;
  return true;
}

bool ParseCafPacketTable(const uint8_t* data, size_t size, CafPacketTable& out) {
  if (data == nullptr || size < 24) return false;
  CafPacketTable t;
  // Counts above INT64_MAX or INT32_MAX turn negative in these casts and fail the check below.
  t.packets = static_cast<int64_t>(ReadU64BE(data));
  t.validFrames = static_cast<int64_t>(ReadU64BE(data + 8));
  t.primingFrames = static_cast<int32_t>(ReadU32BE(data + 16));
  t.remainderFrames = static_cast<int32_t>(ReadU32BE(data + 20));
  if (t.packets < 0 || t.validFrames < 0 || t.primingFrames < 0 || t.remainderFrames < 0) return false;
  out = t;
  return true;
}

// Requires the "caff" tag and version bytes 0, 1, and the first chunk must be "desc". Bodies are
// parsed only when wholly inside the head buffer, while the data chunk's offset and size are
// recorded even beyond it. A "data" size of -1 means the data runs to the end of the file and ends
// the walk.
bool WalkCafChunks(const uint8_t* head, size_t headSize, uint64_t fileSize, CafInfo& out) {
  if (head == nullptr || headSize < 8 || std::memcmp(head, "caff", 4) != 0 || head[4] != 0 || head[5] != 1) {
    return false;
  }
  CafInfo info;
  uint64_t at = 8;
  // Each chunk header is 4 type bytes plus an 8-byte size, and must lie inside both the buffer and
  // the file.
  while (info.chunks.size() < kMaxChunks && at + 12 <= headSize && at + 12 <= fileSize) {
    CafChunk chunk;
    std::memcpy(chunk.type, head + at, 4);
    chunk.size = static_cast<int64_t>(ReadU64BE(head + at + 4));
    chunk.offset = at + 12;
    bool toEnd = chunk.size == -1 && std::memcmp(chunk.type, "data", 4) == 0;
    // at + 12 <= fileSize holds here, so fileSize - chunk.offset cannot underflow; a size past the
    // end stops the walk, keeping the chunks already seen.
    if (!toEnd && (chunk.size < 0 || static_cast<uint64_t>(chunk.size) > fileSize - chunk.offset)) break;
    uint64_t payload = toEnd ? fileSize - chunk.offset : static_cast<uint64_t>(chunk.size);
    info.chunks.push_back(chunk);
    bool inHead = chunk.offset + payload <= headSize;
    const uint8_t* body = head + chunk.offset;
    if (info.chunks.size() == 1 && std::memcmp(chunk.type, "desc", 4) != 0) return false;
    if (std::memcmp(chunk.type, "desc", 4) == 0 && inHead) {
      info.descriptionSeen = ParseCafDescription(body, payload, info.description);
    } else if (std::memcmp(chunk.type, "pakt", 4) == 0 && inHead) {
      info.packetTableSeen = ParseCafPacketTable(body, payload, info.packetTable);
    } else if (std::memcmp(chunk.type, "kuki", 4) == 0 && inHead) {
      info.alacSeen = ParseAlacConfig(body, payload, info.alac);
    } else if (std::memcmp(chunk.type, "data", 4) == 0) {
      info.dataOffset = chunk.offset;
      info.dataSize = payload;
    }
    if (toEnd) break;
    at = chunk.offset + payload;
  }
  // A failed description parse also ends here, since descriptionSeen takes the parser's result.
  if (!info.descriptionSeen) return false;
  const CafDescription& d = info.description;
  // Example of the fallback: dataSize 176404, 4 bytes per packet, 1 frame per packet at 44100 Hz
  // gives (176400 / 4) * 1 / 44100 = 1 s; the division by bytesPerPacket is integral.
  if (info.packetTableSeen && info.packetTable.validFrames > 0) {
    info.duration = static_cast<double>(info.packetTable.validFrames) / d.sampleRate;
  } else if (d.bytesPerPacket > 0 && d.framesPerPacket > 0 && info.dataSize > 4) {
    // The data chunk begins with a 4-byte edit count.
    info.duration = static_cast<double>((info.dataSize - 4) / d.bytesPerPacket) * d.framesPerPacket / d.sampleRate;
  }
  out = info;
  return true;
}

// Known four-character ids map to display names; any other id is shown up to its first NUL with
// non-printable bytes replaced by '?'.
std::string CafFormatName(const CafDescription& description) {
  static const struct {
    const char* id;
    const char* name;
  } kNames[] = {{"lpcm", "PCM"},          {"alac", "ALAC"},        {"aac ", "AAC"},
                {"ulaw", "G.711 mu-law"}, {"alaw", "G.711 A-law"}, {"ima4", "IMA ADPCM"},
                {"opus", "Opus"},         {"flac", "FLAC"},        {".mp3", "MPEG Audio Layer 3"},
                {"ac-3", "AC-3"}};
  for (const auto& n : kNames) {
    if (std::memcmp(description.formatId, n.id, 4) == 0) return n.name;
  }
  std::string id;
  for (char c : description.formatId) {
    if (c == '\0') break;
    id += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return id;
}

std::string CafText(const CafInfo& info) {
  const CafDescription& d = info.description;
  // An ALAC cookie's bit depth takes precedence over the description's bits per channel, which
  // ALAC leaves unset; zero bits is left out of the text.
  uint32_t bits = info.alacSeen ? info.alac.bitDepth : d.bitsPerChannel;
  std::string text = "CAF " + CafFormatName(d) + LineF(" %.2fkHz", d.sampleRate / 1000.0);
  if (bits > 0) text += LineF(" %ubit", bits);
  text += LineF(" %uch", d.channels);
  return text;
}

namespace {

constexpr size_t kCafHead = 64 * 1024;
constexpr int kTailChunks = 16;

// ffmpeg and Apple's tools write the packet table after the audio data when
// the packet count was not known up front; look for it there.
void FindTrailingPacketTable(FileReader& reader, CafInfo& caf) {
  // Starts right after the data chunk; when data ran to the end of the file the loop does not run
  // at all.
  uint64_t at = caf.dataOffset + caf.dataSize;
  for (int i = 0; i < kTailChunks && at + 12 <= reader.Size(); ++i) {
    uint8_t header[12] = {};
    reader.Seek(static_cast<int64_t>(at), 0);
    if (reader.Read(header, sizeof header, false) != sizeof header) return;
    int64_t size = static_cast<int64_t>(ReadU64BE(header + 4));
    // A negative size or one past the file end stops the search.
    if (size < 0 || static_cast<uint64_t>(size) > reader.Size() - at - 12) return;
    if (std::memcmp(header, "pakt", 4) == 0) {
      uint8_t body[24] = {};
      reader.Seek(static_cast<int64_t>(at + 12), 0);
      if (size >= 24 && reader.Read(body, sizeof body, false) == sizeof body &&
          ParseCafPacketTable(body, sizeof body, caf.packetTable)) {
        caf.packetTableSeen = true;
        if (caf.packetTable.validFrames > 0)
          caf.duration = static_cast<double>(caf.packetTable.validFrames) / caf.description.sampleRate;
      }
      // The search ends at the first "pakt", whether or not its body could be read and parsed.
      return;
    }
    at += 12 + static_cast<uint64_t>(size);
  }
}

}  // namespace

void AnalyzeCaf(MediaInfo& info, FileReader& reader) {
  SetFormatName(info, "CAF");
  // The buffer is sized to the file when it is smaller than 64 KiB, then trimmed to the bytes
  // actually read.
  std::vector<uint8_t> head(reader.Size() < kCafHead ? static_cast<size_t>(reader.Size()) : kCafHead);
  head.resize(reader.Read(head.data(), head.size(), false));
  CafInfo caf;
  if (!WalkCafChunks(head.data(), head.size(), reader.Size(), caf)) {
    reader.Close();
    SetErrorText(info, msg::kCafNoDescription);
    return;
  }
  // A nonzero dataOffset means a data chunk was found, since any chunk body starts at least 20
  // bytes in.
  if (!caf.packetTableSeen && caf.dataOffset > 0) FindTrailingPacketTable(reader, caf);
  reader.Close();
  info.duration = caf.duration;
  const CafDescription& d = caf.description;
  Description line("CAF", "AUDIO");
  line.SetText("#codec#", CafFormatName(d).c_str());
  // The data chunk opens with a 4-byte edit count.
  const double audioBytes = caf.dataSize > 4 ? static_cast<double>(caf.dataSize - 4) : 0.0;
  // With no duration SafeDivide gives 0, so no bit rate is stored and SetKnown leaves the rate
  // placeholders without a value.
  SetCommonAudio(line, d.sampleRate, SafeDivide(audioBytes * 8.0, caf.duration), static_cast<int>(d.channels));
  line.SetKnown("#bitdepth#", "%.0f", caf.alacSeen ? caf.alac.bitDepth : d.bitsPerChannel);
  if (StreamDescription* s = TargetStream()) {
    if (std::memcmp(d.formatId, "lpcm", 4) == 0) {
      // Flags: bit 0 float, bit 1 little-endian.
      bool isFloat = d.formatFlags & 1, little = d.formatFlags & 2;
      unsigned bits = d.bitsPerChannel;
      // Only these sizes get a PCM codec id; other lpcm combinations leave s->codec as it was, and
      // 8-bit integer PCM has no byte order.
      if (bits == 8 && !isFloat) s->codec = "pcm_s8";
      else if ((bits == 16 || bits == 24 || bits == 32) && !isFloat)
        s->codec = "pcm_s" + std::to_string(bits) + (little ? "le" : "be");
      else if ((bits == 32 || bits == 64) && isFloat)
        s->codec = "pcm_f" + std::to_string(bits) + (little ? "le" : "be");
    } else {
      s->codec = Mp4SampleEntryCodecId(d.formatId);
    }
    SetPositive(s->bitsPerSample, caf.alacSeen ? caf.alac.bitDepth : d.bitsPerChannel);
  }
  AddAudioText(info, line.Text());
}

}  // namespace probex
