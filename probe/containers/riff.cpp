/*
 * Identifies RIFF-family files (RIFF, RF64, BW64 and IFF "FORM") and fills MediaInfo with a format
 * name, duration, stream text lines and tag presence. AnalyzeRiff skips a leading ID3v2 block,
 * checks the magic, reads the form type and hands the reader, now past the 12-byte header, to one
 * walker per form. Each walker reads chunks sequentially from there; the WAVE, RMP3 and AVI
 * walkers also mark tags in a TagInfo that AnalyzeRiff reports afterwards. Several walkers treat
 * an unknown identifier by seeking back three bytes, so the scan retries one byte further on.
 * AnalyzeRiff closes the reader at the end unless the AVI walk has already closed it.
 */
#include "riff.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../audio/ac3.h"
#include "../audio/audio_frames.h"
#include "../audio/audio_line.h"
#include "../audio/dts.h"
#include "../audio/midi.h"
#include "../audio/mpeg_audio.h"
#include "../audio/rf64.h"
#include "../audio/tags.h"
#include "../audio/wave_format.h"
#include "../core/bits.h"
#include "../core/file_reader.h"
#include "../core/media_info.h"
#include "../core/messages.h"
#include "../core/stream_description.h"
#include "../core/templates.h"
#include "../core/text.h"
#include "../video/mpeg_ps.h"
#include "avi.h"
#include "chunk_io.h"
#include "codec_ids.h"

namespace probex {

namespace {

// Largest number of bytes at the start of a WAVE data chunk that are inspected when the fmt chunk
// asks for payload probing.
constexpr size_t kProbeWindow = 4096;
// Chunks read whole (fmt, LIST, COMM, FMT) never need more than this.
constexpr size_t kChunkCap = 64 * 1024;
// CD addresses count sectors at 75 per second, so sector 4500 is 60 s in.
constexpr double kCdSectorsPerSecond = 75.0;

// Sets hasInfoTag for an INFO list and hasId3v1 for a list that ends in an
// ID3v1 block; the reader ends after the list.
void ScanListChunk(FileReader& reader, uint32_t size, TagInfo& tags, bool lookForId3v1) {
  uint64_t start = reader.Tell();
  // The ID3v1 check below uses end, so it only runs when the whole declared list lies within the
  // file.
  uint64_t end = ClampedEnd(reader, start, size);
  uint8_t type[4] = {};
  if (end - start >= 4 && reader.Read(type, 4, false) == 4 && IdIs(type, "INFO")) tags.hasInfoTag = true;
  // An ID3v1 block is 128 bytes starting with "TAG", so its first three bytes sit 128 bytes before
  // the list's end.
  if (lookForId3v1 && size >= 128 && end - start == size) {
    uint8_t tail[3] = {};
    reader.Seek(static_cast<int64_t>(end - 128), 0);
    if (reader.Read(tail, 3, false) == 3 && EqualNoCase(tail, "TAG", 3)) tags.hasId3v1 = true;
  }
  // Always ends at the list's end, whatever was read, so the caller's loop resumes at the next
  // chunk.
  reader.Seek(static_cast<int64_t>(end), 0);
}

// rf64: the file starts "RF64" or "BW64"; its ds64 chunk carries the sizes
// that do not fit the 32-bit fields, which then hold FFFFFFFF.
void WalkWave(MediaInfo& media, FileReader& reader, TagInfo& tags, const char* rf64) {
  // Prefix for every format name, so a BWF chunk in an RF64 file gives "RF64(WAVE-BWF)".
  const std::string family = rf64 ? std::string(rf64) : std::string("RIFF");
  SetFormatName(media, (family + "(WAVE)").c_str());
  Ds64Info ds64;
  bool ds64Seen = false;
  WaveFormat format{};
  uint32_t payloadTag = 0;
  char codec[256] = {};
  // probePending is set by fmt for format tags whose data must be inspected; probeDescribed
  // suppresses the header-based line at the end once a probe has produced one.
  bool probePending = false, probeDescribed = false;
  uint64_t dataSize = 0;
  uint32_t factSamples = 0;
  std::vector<uint8_t> payload;

  while (!reader.AtEnd()) {
    uint8_t id[4] = {};
    reader.Read(id, 4);
    // Reaching the end after the id means no size follows, so the loop stops.
    if (reader.AtEnd()) break;
    if (IdIs(id, "2DX9") || EqualNoCase(id, "SD9", 3)) {
      SetFormatName(media, "RIFF(WAVE-IIDX)");
      SkipPayload(reader, ReadSizeLE(reader));
    } else if (IdIsAny(id, {"bext", "iXML", "qlty", "mext", "levl", "link", "axml", "cont"})) {
      SetFormatName(media, (family + "(WAVE-BWF)").c_str());
      SkipPayload(reader, ReadSizeLE(reader));
    } else if (rf64 && IdIs(id, "ds64")) {
      ReadPayload(reader, ReadSizeLE(reader), payload, kChunkCap);
      // ds64Seen only becomes true when parsing succeeds, and is only consulted for a data chunk
      // sized FFFFFFFF.
      ds64Seen = ParseDs64(payload.data(), payload.size(), ds64);
    } else if (IdIs(id, "fact")) {
      // The fact chunk's first 32-bit value is the sample count; it is kept only when all 4 bytes
      // are read.
      if (ReadPayload(reader, ReadSizeLE(reader), payload, 4) == 4) factSamples = ReadU32LE(payload.data(), 0);
    } else if (IdIsAny(id, {"aux ", "cue ", "acid", "CDif", "strc", "iwep", "iwem", "smpl"})) {
      SkipPayload(reader, ReadSizeLE(reader));
    } else if (IdIs(id, "fmt ")) {
      ReadPayload(reader, ReadSizeLE(reader), payload, kChunkCap);
      ParseWaveFormat(payload.data(), payload.size(), format);
      LookupWaveFormatCodec(codec, sizeof codec, payload.data(), payload.size(), format);
      // payloadTag, not format.formatTag, decides probing, PCM handling and the codec id below.
      payloadTag = PayloadFormatTag(payload.data(), payload.size(), format);
      probePending = IsProbedFormatTag(payloadTag);
    } else if (IdIs(id, "LIST")) {
      // WAVE lists are not searched for an ID3v1 tail.
      ScanListChunk(reader, ReadSizeLE(reader), tags, false);
    } else if (IdIs(id, "data")) {
      dataSize = ReadSizeLE(reader);
      // Bytes left after the size field, or zero if the position is past the end.
      const uint64_t rest = reader.Size() > reader.Tell() ? reader.Size() - reader.Tell() : 0;
      if (dataSize == 0xFFFFFFFFu && ds64Seen) {
        // A ds64 size larger than the file is cut down: a 6 GB declared size with 5 GB remaining
        // gives 5 GB.
        dataSize = std::min(Rf64ChunkSize(ds64, "data", 0xFFFFFFFFu), rest);
      } else if (dataSize == 0xFFFFFFFFu) {
        // Streaming writers leave FFFFFFFF for a size they never knew: the
        // data then runs to the end of the file.
        dataSize = std::min<uint64_t>(rest, 0xFFFFFFFFu);
      }
      // Only the first data chunk after a probed fmt is inspected, since probePending is cleared
      // here.
      if (probePending) {
        PeekPayload(reader, dataSize, payload, kProbeWindow);
        char text[PROBEX_TEXT_BYTES] = {};
        if (ProbeAudioPayload(payload.data(), payload.size(), payloadTag, text, sizeof text)) {
          AddAudioText(media, text);
          probeDescribed = true;
        }
        probePending = false;
      }
      SkipPayload(reader, dataSize);
    } else {
      reader.Seek(-3, 1);  // slide one byte over pads and damage
    }
  }

  // Uses the last data chunk's size: 1,764,000 bytes at 176,400 bytes/s gives 10 s.
  media.duration = format.avgBytesPerSec ? static_cast<double>(dataSize) / format.avgBytesPerSec : 0.0;
  // Compressed data: the sample count of the fact chunk is exact where the
  // average byte rate is only nominal (ffmpeg writes 16000 for MS ADPCM at
  // 44.1 kHz and 0 for MP3).
  bool pcm = payloadTag == 0x0001 || payloadTag == 0x0003;
  // For example 441,000 fact samples at 44,100 Hz gives 10 s whatever the byte rate says.
  if (!pcm && factSamples > 0 && format.samplesPerSec > 0)
    media.duration = static_cast<double>(factSamples) / format.samplesPerSec;
  if (!probeDescribed) {
    AudioStream audio{};
    CopyText(audio.codec, sizeof audio.codec, codec);
    audio.sampleRate = format.samplesPerSec;
    audio.bitDepth = format.bitsPerSample;
    audio.channels = format.channels;
    audio.bitRate = format.avgBytesPerSec * 8.0;
    // The header's byte rate of compressed data may be anything (ffmpeg
    // writes 16000 bytes/s for IMA and MS ADPCM at any rate): with a sample
    // count, the data's own rate shows where the two disagree.
    if (!pcm && factSamples > 0 && format.samplesPerSec > 0 && dataSize > 0 && media.duration > 0) {
      // For example 800,000 bytes over 10 s carries 640,000 bit/s; the header rate is replaced
      // when it differs by more than 5 % of that.
      double carried = static_cast<double>(dataSize) * 8.0 / media.duration;
      if (std::fabs(carried - audio.bitRate) > carried * 0.05) audio.bitRate = carried;
    }
    if (StreamDescription* s = TargetStream())
      s->codec = WaveFormatCodecId(static_cast<uint16_t>(payloadTag ? payloadTag : format.formatTag), format.bitsPerSample);
    char text[PROBEX_TEXT_BYTES] = {};
    FormatRiffAudioText(text, sizeof text, audio);
    AddAudioText(media, text);
  }
}

// RMP3: the first chunk holds MPEG audio, analysed directly; later LIST and IID3 chunks only mark
// tags.
void WalkRmp3(MediaInfo& media, FileReader& reader, TagInfo& tags) {
  SetFormatName(media, "RIFF(RMP3)");
  uint8_t header[8] = {};
  // The id of this first chunk header is not checked; only its size at offset 4 is used.
  reader.Read(header, 8);
  uint32_t chunkSize = ReadU32LE(header, 4);
  uint64_t payloadStart = reader.Tell();

  MpegAudioInfo audio{};
  audio.streamSize = chunkSize;
  audio.computeDuration = true;
  AnalyzeMpegAudioStream(audio, reader);
  char text[PROBEX_TEXT_BYTES] = {};
  DescribeMpegAudio(text, sizeof text, audio);
  AddAudioText(media, text);
  media.duration = audio.duration;

  // Repositions to the end of the audio chunk, wherever the MPEG analysis left the reader.
  reader.Seek(static_cast<int64_t>(ClampedEnd(reader, payloadStart, chunkSize)), 0);
  while (reader.Tell() < reader.Size()) {
    uint8_t id[4] = {};
    if (reader.Read(id, 4) < 4) break;
    if (IdIs(id, "LIST")) {
      // RMP3 lists are also searched for a trailing ID3v1 block.
      ScanListChunk(reader, ReadSizeLE(reader), tags, true);
    } else if (IdIs(id, "IID3")) {
      tags.hasId3v1 = true;
      SkipPayload(reader, ReadSizeLE(reader));
    } else {
      reader.Seek(-3, 1);
    }
  }
}

// Whole hours only from an hour on, as the reports split times.
void FormatTrackLine(char* out, size_t size, uint32_t track, uint32_t serial, uint64_t seconds) {
  // For example 3725 s gives hours 1 and rest 125, printed "01:02:05"; under an hour the hours
  // field is 00.
  uint64_t hours = seconds >= 3600 ? seconds / 3600 : 0;
  uint64_t rest = seconds - hours * 3600;
  FormatText(out, size, "Track%02u %08X %02u:%02u:%02u", track, serial, static_cast<unsigned>(hours),
             static_cast<unsigned>(rest / 60), static_cast<unsigned>(rest % 60));
}

void WalkCdda(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "RIFF(CD)");
  uint8_t id[4] = {};
  reader.Read(id, 4);
  // The fmt chunk must come directly after the form header; otherwise only an error is reported.
  if (!IdIs(id, "fmt ")) {
    SetErrorText(media, msg::kRiffCdNoFmt);
    return;
  }
  std::vector<uint8_t> payload;
  ReadPayload(reader, ReadSizeLE(reader), payload, kChunkCap);
  // Pads short chunks so the fixed fields read as zero: track at 2, serial at 4, start sector at
  // 8, length in sectors at 12.
  payload.resize(16, 0);
  uint32_t track = ReadU16LE(payload.data(), 2);
  uint32_t serial = ReadU32LE(payload.data(), 4);
  uint32_t start = ReadU32LE(payload.data(), 8);
  uint32_t length = ReadU32LE(payload.data(), 12);
  char text[PROBEX_TEXT_BYTES] = {};
  // The start is truncated to whole seconds before formatting.
  FormatTrackLine(text, sizeof text, track, serial, static_cast<uint64_t>(start / kCdSectorsPerSecond));
  AddAudioText(media, text);
  // For example 13,500 sectors gives 180 s.
  media.duration = length / kCdSectorsPerSecond;
}

void WalkRmid(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "RIFF(MIDI)");
  uint8_t header[8] = {};
  // The id of this first chunk is not checked; its size bounds the MIDI data passed to
  // MidiPlayingTime.
  reader.Read(header, 8);
  uint64_t dataStart = reader.Tell();
  uint64_t dataEnd = dataStart + ReadU32LE(header, 4);
  uint8_t head[kMidiHeadBytes] = {};
  size_t n = reader.Read(head, sizeof head, false);
  // Described even without "MThd": the line then shows the zeroed header.
  MidiInfo midi{};
  bool found = ParseMidiHead(head, n, midi);
  // Template AUDIO1 is used when a title was found, AUDIO2 otherwise.
  Description d("MIDI", midi.title[0] ? "AUDIO1" : "AUDIO2");
  d.Set("#format#", "%u", midi.format);
  d.Set("#track#", "%u", midi.tracks);
  d.Set("#delta#", "%u", midi.division);
  if (midi.title[0]) d.SetText("#title#", midi.title);
  AddAudioText(media, d.Text());
  // Playing time is only computed when a header was found; midi.headerAt locates it inside the
  // chunk.
  if (found) media.duration = MidiPlayingTime(reader, dataStart + midi.headerAt, dataEnd, midi);
}

void WalkCdxa(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "RIFF(VideoCD)");
  while (reader.Tell() < reader.Size()) {
    uint8_t header[8] = {};
    if (reader.Read(header, 8) < 8) break;
    uint32_t size = ReadU32LE(header, 4);
    if (IdIs(header, "fmt ")) {
      SkipPayload(reader, size);
    } else if (IdIs(header, "data")) {
      uint64_t start = reader.Tell();
      // The data chunk is analysed as an MPEG-1 system stream bounded by the chunk end.
      AnalyzeMpegSystemStream(reader, media, start, ClampedEnd(reader, start, size), MpegSystemVariant::kMpeg1);
      // Returning to the chunk start makes the skip cover exactly the chunk, however far the
      // analysis read.
      reader.Seek(static_cast<int64_t>(start), 0);
      SkipPayload(reader, size);
    } else {
      reader.Seek(-3, 1);  // five bytes on from this header
    }
  }
}

// AIFF-C compression types whose frame count counts packets of several
// samples each; every other type counts samples.
uint32_t AifcSamplesPerFrame(const uint8_t* type) {
  static constexpr struct {
    char type[5];
    uint32_t samples;
  } kPackets[] = {{"ima4", 64}, {"MAC3", 6}, {"MAC6", 6}, {"GSM ", 160}, {"Qclp", 160}, {"agsm", 160}};
  // The four bytes are compared case-insensitively, so "IMA4" also gives 64.
  for (const auto& p : kPackets)
    if (EqualNoCase(type, p.type, 4)) return p.samples;
  return 1;
}

void WalkAiff(MediaInfo& media, FileReader& reader, bool aifc) {
  SetFormatName(media, "");
  AudioStream audio{};
  uint32_t frames = 0;
  uint32_t samplesPerFrame = 1;
  uint64_t soundSize = 0;
  std::vector<uint8_t> payload;
  while (reader.Tell() < reader.Size()) {
    uint8_t header[8] = {};
    if (reader.Read(header, 8) < 8) break;
    // IFF sizes and fields are big-endian.
    uint32_t size = ReadU32BE(header, 4);
    if (IdIs(header, "COMM")) {
      ReadPayload(reader, size, payload, kChunkCap);
      // COMM fields: channels at 0, frame count at 2, bit depth at 6, 80-bit extended rate at 8,
      // AIFF-C compression type at 18; padding makes short chunks read zeros.
      if (payload.size() < 22) payload.resize(22, 0);
      audio.channels = static_cast<uint16_t>(ReadU16BE(payload.data(), 0));
      frames = ReadU32BE(payload.data(), 2);
      audio.bitDepth = static_cast<uint16_t>(ReadU16BE(payload.data(), 6));
      audio.sampleRate = ReadFloatBE(payload.data() + 8, 10);
      // AIFF-C names its compression after the rate; "NONE" is plain AIFF.
      if (aifc && size >= 22 && !IdIs(payload.data() + 18, "NONE")) {
        size_t n = 4;
        while (n > 0 && (payload[18 + n - 1] == ' ' || payload[18 + n - 1] == 0)) --n;
        for (size_t i = 0; i < n; ++i) {
          uint8_t c = payload[18 + i];
          audio.codec[i] = c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        }
        audio.codec[n] = '\0';
        samplesPerFrame = AifcSamplesPerFrame(payload.data() + 18);
      }
    } else if (IdIs(header, "SSND")) {
      soundSize = size;
      SkipPayload(reader, size);
    } else {
      SkipPayload(reader, size);
    }
    // IFF pads odd-sized chunks to an even length.
    if (size & 1) SkipPayload(reader, 1);
  }
  // For example 1000 ima4 frames of 64 samples at 44,100 Hz gives about 1.45 s.
  double duration = audio.sampleRate > 0 ? static_cast<double>(frames) * samplesPerFrame / audio.sampleRate : 0.0;
  media.duration = duration;
  audio.bitRate = duration > 0 ? soundSize / duration * 8 : 0.0;
  if (StreamDescription* s = TargetStream()) {
    static const char* const kPlain[] = {"pcm_s8", "pcm_s16be", "pcm_s24be", "pcm_s32be"};
    // Uncompressed codecs follow bit depth: 1–8 bits gives pcm_s8, 12 gives index 1, pcm_s16be,
    // 25–32 gives pcm_s32be; other depths give an empty id.
    s->codec = audio.codec[0] ? Mp4SampleEntryCodecId(audio.codec)
               : audio.bitDepth >= 1 && audio.bitDepth <= 32 ? kPlain[(audio.bitDepth - 1) / 8]
                                                             : "";
  }
  char text[PROBEX_TEXT_BYTES] = {};
  if (audio.codec[0])
    FormatAudioLine(text, sizeof text, "AIFF", "COMPRESSED", audio);
  else
    FormatAiffText(text, sizeof text, audio);
  AddAudioText(media, text);
}

void WalkQlcm(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "");
  AudioStream audio{};
  uint64_t dataSize = 0;
  std::vector<uint8_t> payload;
  while (reader.Tell() < reader.Size()) {
    uint8_t header[8] = {};
    if (reader.Read(header, 8) < 8) break;
    uint32_t size = ReadU32LE(header, 4);
    // Chunk sizes are little-endian here; known chunks without needed content are skipped whole.
    if (IdIsAny(header, {"VRAT", "LABL", "OFFS", "CNFG", "TEXT"})) {
      SkipPayload(reader, size);
    } else if (IdIs(header, "DATA")) {
      dataSize = size;
      SkipPayload(reader, size);
    } else if (IdIs(header, "FMT ")) {
      ReadPayload(reader, size, payload, kChunkCap);
      // FMT fields: an 80-byte codec name at 20, bit rate at 100, sample rate at 106, bit depth at
      // 108; padding makes short chunks read zeros.
      payload.resize(110, 0);
      char name[81] = {};
      // The 81-byte buffer keeps a terminating zero even when all 80 name bytes are used.
      std::memcpy(name, payload.data() + 20, 80);
      CopyText(audio.codec, sizeof audio.codec, name);
      audio.bitRate = ReadU16LE(payload.data(), 100);
      audio.sampleRate = ReadU16LE(payload.data(), 106);
      audio.bitDepth = static_cast<uint16_t>(ReadU16LE(payload.data(), 108));
    }
    // Any other identifier: only its header is consumed.
  }
  // The channel count is fixed at 1, as no chunk sets it.
  audio.channels = 1;
  // For example 13,000 data bytes at 13,000 bit/s gives 8 s.
  media.duration = audio.bitRate > 0 ? dataSize * 8.0 / audio.bitRate : 0.0;
  char text[PROBEX_TEXT_BYTES] = {};
  FormatPureVoiceText(text, sizeof text, audio);
  AddAudioText(media, text);
}

}  // namespace


void AnalyzeRiff(MediaInfo& media, FileReader& reader) {
  SetFormatName(media, "RIFF");
  TagInfo tags{};

  uint8_t magic[4] = {};
  // The magic is only peeked; after rewinding, an ID3v2 block is skipped so riffStart marks the
  // real RIFF header.
  reader.Read(magic, 4);
  reader.Rewind();
  if (EqualNoCase(magic, "ID3", 3)) SkipId3v2(reader);
  uint64_t riffStart = reader.Tell();
  reader.Read(magic, 4);
  const char* rf64 = std::memcmp(magic, "RF64", 4) == 0 ? "RF64" : std::memcmp(magic, "BW64", 4) == 0 ? "BW64" : nullptr;
  if (std::memcmp(magic, "RIFF", 4) != 0 && std::memcmp(magic, "FORM", 4) != 0 && !rf64) {
    reader.Close();
    SetErrorText(media, msg::kRiffNotRiffAiff);
    return;
  }
  uint8_t header[8] = {};
  reader.Read(header, 8);
  // Declared size plus the 8 bytes of id and size, so it spans the whole chunk from riffStart;
  // only the AVI walk uses it.
  uint64_t riffLength = static_cast<uint64_t>(ReadU32LE(header, 0)) + 8;
  // The form type follows the size; the reader now sits 12 bytes past riffStart.
  const uint8_t* form = header + 4;

  if (IdIs(form, "AVI ")) {
    WalkAvi(media, reader, riffStart, riffLength, tags);
    if (!reader.IsOpen()) return;  // the walk ended the analysis
  } else if (IdIs(form, "WAVE")) {
    WalkWave(media, reader, tags, rf64);
  } else if (IdIs(form, "RMID")) {
    WalkRmid(media, reader);
  } else if (IdIs(form, "RMP3")) {
    WalkRmp3(media, reader, tags);
  } else if (IdIs(form, "CDDA")) {
    WalkCdda(media, reader);
  } else if (IdIs(form, "CDXA")) {
    WalkCdxa(media, reader);
  } else if (IdIs(form, "AIFF") || IdIs(form, "AIFC")) {
    WalkAiff(media, reader, IdIs(form, "AIFC"));
  } else if (IdIs(form, "QLCM")) {
    WalkQlcm(media, reader);
  } else {
    char name[5] = {};
    std::memcpy(name, form, 4);
    // The four form bytes are copied into a zero-terminated buffer for the message.
    SetErrorFormat(media, msg::kRiffUnsupported, name);
  }

  // Runs after every form, including unsupported ones, unless the AVI walk closed the reader.
  char text[PROBEX_TEXT_BYTES] = {};
  DescribeTags(text, sizeof text, tags);
  if (text[0]) AddExtraText(media, text);
  reader.Close();
}

}  // namespace probex
