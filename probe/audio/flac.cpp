/*
 * Reads native FLAC files: after the four-byte marker it walks the metadata block headers. It
 * takes the sample format from STREAMINFO, tags from the Vorbis comment block, counts of cue
 * sheets and pictures, and the first picture's MIME type and size. AnalyzeFlac finds tags and
 * skips a leading ID3v2 tag, runs the walk, then builds the audio line with DescribeFlac, one
 * image stream per picture, an extra line for cue sheets and pictures, and the tag text. The byte
 * position after the last block gives the size of the audio frames, and the bitrate follows from
 * that size.
 */
#include "flac.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "../core/bits.h"
#include "../core/byte_span.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/templates.h"
#include "../core/stream_description.h"
#include "../core/text.h"
#include "audio_file.h"

namespace probex {

namespace {

constexpr uint32_t kStreamInfoBytes = 34;

enum BlockType { kStreamInfo = 0, kPadding, kApplication, kSeekTable, kVorbisComment, kCueSheet, kPicture };

// Reads up to length bytes of the block at the reader's position into a
// fresh buffer; false when it cannot be had.
bool ReadBlock(FileReader& reader, uint64_t length, std::unique_ptr<uint8_t[]>& block, size_t& got) {
  // A zero-length block still gets a one-byte buffer, so an empty comment block is not taken for a
  // failed allocation.
  block.reset(new (std::nothrow) uint8_t[length ? length : 1]);
  if (!block) return false;
  got = reader.Read(block.get(), static_cast<size_t>(length), false);
  return true;
}

// Picture type, MIME type, description, then width and height: the head of
// the block is enough.
void ReadPictureHead(FileReader& reader, uint64_t present, FlacInfo& info) {
  uint8_t head[512] = {};
  // Only the first 512 bytes are read; fields lying past them are left as they were.
  size_t got = reader.Read(head, static_cast<size_t>(std::min<uint64_t>(present, sizeof head)), false);
  ByteSpan b(head, got);
  uint64_t mimeLength = b.U32BE(4);
  // The MIME text is kept only when it fits, with its terminator, in pictureMime and lies inside
  // the bytes read.
  if (mimeLength < sizeof info.pictureMime && 8 + mimeLength <= got) {
    std::memcpy(info.pictureMime, head + 8, static_cast<size_t>(mimeLength));
    info.pictureMime[mimeLength] = '\0';
  }
  uint64_t at = 8 + mimeLength;
  // Width and height follow the MIME text, the description length and the description itself; they
  // are read only when they lie within the bytes read.
  uint64_t descriptionLength = at + 4 <= got ? b.U32BE(static_cast<size_t>(at)) : 0;
  at += 4 + descriptionLength;
  if (at + 8 <= got) {
    info.pictureWidth = b.U32BE(static_cast<size_t>(at));
    info.pictureHeight = b.U32BE(static_cast<size_t>(at + 4));
  }
}

}  // namespace

bool ParseFlacStreamInfo(const uint8_t* bytes, size_t length, FlacInfo& info) {
  if (!bytes || length < 18) return false;
  // Sample rate, channels, bit depth and sample count are packed across bytes 10 to 17 as 20, 3, 5
  // and 36 bits, with channels and depth stored minus one.
  BitText bits(bytes + 10, 8);
  info.sampleRate = static_cast<uint32_t>(bits.Take(20));
  info.channels = static_cast<uint32_t>(bits.Take(3)) + 1;
  info.bitsPerSample = static_cast<uint32_t>(bits.Take(5)) + 1;
  info.totalSamples = bits.Take(36);
  return true;
}

bool ParseFlacMetadata(FlacInfo& info, FileReader& reader) {
  uint8_t marker[4];
  reader.Read(marker, sizeof marker);
  for (bool last = false; !last;) {
    uint8_t header[4] = {};
    // A file that ends before any block header is flagged as the last stops the walk without an
    // error.
    if (reader.Read(header, sizeof header) < sizeof header) break;  // no last-block flag before the end
    last = (header[0] & 0x80) != 0;
    int type = header[0] & 0x7F;
    uint64_t length = ReadU24BE(header, 1);
    uint64_t start = reader.Tell();
    // present is the block length clipped to what the file still holds, so a truncated block is
    // read only as far as it goes.
    uint64_t available = SubtractOrZero(reader.Size(), start);
    uint64_t present = length < available ? length : available;

    std::unique_ptr<uint8_t[]> block;
    size_t got = 0;
    switch (type) {
      case kStreamInfo:
        // A STREAMINFO block shorter than its fixed 34 bytes is an error and stops the walk.
        if (present < kStreamInfoBytes) {
          FormatText(info.error, sizeof info.error, msg::kFlacShortStreamInfo, static_cast<int>(present));
          return false;
        }
        {
          uint8_t streamInfo[kStreamInfoBytes] = {};
          reader.Read(streamInfo, sizeof streamInfo, false);
          ParseFlacStreamInfo(streamInfo, sizeof streamInfo, info);
        }
        break;
      case kVorbisComment:
        if (!ReadBlock(reader, present, block, got)) {
          CopyText(info.error, sizeof info.error, msg::kFlacNoBuffer);
          return false;
        }
        ScanVorbisComment(block.get(), got, info.tags);
        break;
      case kCueSheet: ++info.cueSheetCount; break;
      case kPicture:
        // Only the first picture's head is read; later pictures are only counted.
        if (info.pictureCount++ == 0) ReadPictureHead(reader, present, info);
        break;
      case kPadding:
      case kApplication:
      case kSeekTable: break;
      default:
        FormatText(info.error, sizeof info.error, msg::kFlacBadBlockType, type);
        return false;
    }
    // Every block ends with a seek to its end, whatever its handler read, so the next header is
    // read from the right place.
    reader.Seek(static_cast<int64_t>(start + present), 0);
    if (present < length) break;  // the file ends inside this block
  }
  // streamSize goes from the file size to the bytes after the last block read: a 10,000,000-byte
  // file whose blocks end at 8,192 gives 9,991,808.
  info.streamSize = SubtractOrZero(info.streamSize, reader.Tell());
  if (info.computeDuration) {
    // Example: 44,100,000 samples at 44100 Hz give 1000 s, and 9,991,808 bytes over that time give
    // about 79,934 bit/s.
    info.duration = SafeDivide(static_cast<double>(info.totalSamples), info.sampleRate);
    info.bitrate = SafeDivide(info.streamSize * 8.0, info.duration);
  }
  return true;
}

void DescribeFlac(char* out, size_t size, const FlacInfo& info) {
  if (StreamDescription* s = TargetStream()) {
    s->codec = "flac";
    SetPositive(s->sampleRate, info.sampleRate);
    SetChannels(*s, info.channels);
    SetPositive(s->bitsPerSample, info.bitsPerSample);
    SetPositive(s->bitRate, info.bitrate);
  }
  Description d("FLAC", "AUDIO");
  SetSampleRate(d, info.sampleRate);
  d.Set("#bitdepth#", "%u", info.bitsPerSample);
  d.Set("#channel#", "%u", info.channels);
  SetBitrate(d, info.bitrate);
  CopyText(out, size, d.Text());
}

void AnalyzeFlac(MediaInfo& info, FileReader& reader) {
  FlacInfo flac = {};
  flac.streamSize = reader.Size();
  flac.computeDuration = true;
  FindTags(reader, flac.tags);
  SkipLeadingId3v2(reader, flac.tags);
  if (!ParseFlacMetadata(flac, reader)) {
    SetErrorText(info, flac.error);
    return;
  }
  info.duration = flac.duration;
  char line[PROBEX_TEXT_BYTES];
  DescribeFlac(line, sizeof line, flac);
  AddAudioText(info, line);
  // Cover art, after the audio, as the file orders its blocks' meaning.
  for (uint32_t i = 0; i < flac.pictureCount && i < 16; ++i) {
    StreamDescription* s = AddStream(StreamKind::kImage);
    // A failed stream creation ends the loop; at most 16 image streams are added.
    if (!s) break;
    s->attachedPicture = true;
    // Only the first picture's MIME type and size were read, so later streams carry just the
    // attached-picture mark.
    if (i > 0) continue;
    // The lengths count the terminating zero, so a MIME type that only begins with one of these
    // strings does not match, and any other type leaves the codec empty.
    s->codec = EqualNoCase(flac.pictureMime, "image/png", 10) ? "png"
               : EqualNoCase(flac.pictureMime, "image/jpeg", 11) || EqualNoCase(flac.pictureMime, "image/jpg", 10) ? "mjpeg"
                                                                                                            : "";
    SetPositive(s->width, flac.pictureWidth);
    SetPositive(s->height, flac.pictureHeight);
  }

  line[0] = '\0';
  if (flac.cueSheetCount) AppendText(line, sizeof line, "CueSheet");
  if (flac.pictureCount)
    AppendFormat(line, sizeof line, "%sPicture(%u)", line[0] ? " / " : "", flac.pictureCount);
  if (line[0]) AddExtraText(info, line);
  AddTagText(info, flac.tags);
}

}  // namespace probex
