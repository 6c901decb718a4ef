// What the library knows about each stream of a file, as typed fields: the
// source of the JSON export and of the field picker. Analyzers fill it beside
// the lines they write; every field stays unknown until an analyzer sets it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace probex {

enum class StreamKind { kVideo, kAudio, kSubtitle, kImage, kData };

struct Fraction {
  int64_t num = 0;
  int64_t den = 0;
};

// Text fields are UTF-8 and empty when unknown.
struct StreamDescription {
  StreamKind kind = StreamKind::kData;
  std::string codec;      // short lower-case id, as ffprobe names it where it has one
  std::string codecName;  // as the line shows it
  std::string profile, level, tier;
  std::optional<int64_t> width, height;
  std::optional<Fraction> pixelAspect, displayAspect;
  std::optional<double> frameRate;
  std::optional<Fraction> frameRateExact;
  std::optional<bool> constantFrameRate;
  std::string scanType, fieldOrder;
  std::optional<int64_t> bitDepth;
  std::string chroma;  // "4:2:0"
  std::string colourPrimaries, transfer, matrix;
  std::string hdr;  // "HDR10", "HLG", "Dolby Vision"...
  std::optional<double> masteringMinLuminance, masteringMaxLuminance, maxCll, maxFall;
  std::optional<double> sampleRate;  // Hz
  std::optional<int64_t> channels;
  std::string channelLayout;
  std::optional<int64_t> bitsPerSample;
  std::optional<double> bitRate;  // bit/s
  std::optional<bool> constantBitRate;
  std::optional<double> duration;  // seconds
  std::string language, title;
  std::optional<bool> isDefault, forced, attachedPicture;
};

struct FileDescription {
  std::optional<double> bitRate;  // overall, bit/s
  std::vector<StreamDescription> streams;
  StreamDescription pending;  // see TargetStream
};

// Collects the descriptions of one analysis on this thread while it lives;
// without one, AddStream hands out nothing and analyzers skip the filling.
class StreamCollector {
 public:
  explicit StreamCollector(FileDescription& into);
  ~StreamCollector();
  StreamCollector(const StreamCollector&) = delete;
  StreamCollector& operator=(const StreamCollector&) = delete;

 private:
  FileDescription* previous_;
};

// A new description at the end of the file's list, or nullptr when nobody
// collects.
StreamDescription* AddStream(StreamKind kind);
// The description added last (nullptr when none or nobody collects): for the
// codec unit that fills what its container began.
StreamDescription* LastStream();
// The description at index (a StreamCount taken before adding it), or
// nullptr: for a container that fills a stream again later.
StreamDescription* StreamAt(size_t index);
// The file-level facts, or nullptr when nobody collects.
FileDescription* CurrentFile();
// Descriptions added since mark (a count from StreamCount) are dropped: for
// an analyzer that starts over on another path.
size_t StreamCount();
void DropStreamsFrom(size_t mark);

// The stream that codec units describe into while it lives: a container
// names the stream, then hands the codec's bytes to the unit, whose line
// renderer fills the codec's facts. nullptr (or no target) fills nothing.
class StreamTarget {
 public:
  explicit StreamTarget(StreamDescription* stream);
  ~StreamTarget();
  StreamTarget(const StreamTarget&) = delete;
  StreamTarget& operator=(const StreamTarget&) = delete;

 private:
  StreamDescription* previous_;
};
// The named target; without one, while the analysis has added no stream of
// its own, the description the next video or audio line will take (see
// TakePendingStream): analyzers that only write lines still get streams.
StreamDescription* TargetStream();
// Called for each video or audio line an analyzer adds: unless the analysis
// adds its streams itself, the line's stream joins the list with what the
// codec units filled in since the last line.
void TakePendingStream(StreamKind kind);

// Channels as the codec units count them (5.1 for five and LFE) into
// channels and layout ("mono", "stereo", "5.1").
void SetChannels(StreamDescription& out, double channels);

const char* StreamKindName(StreamKind kind);

// A rate from a duration in whole nanoseconds or similar rounding
// (15.00000015) is the whole or NTSC (n/1001) rate it rounds from: that one
// is set, with its fraction.
void SetFrameRate(StreamDescription& out, double rate);

// Fractions with a zero part are unknown and stay unset.
void SetFraction(std::optional<Fraction>& field, int64_t num, int64_t den);
// Non-finite or non-positive values are unknown and stay unset.
void SetPositive(std::optional<double>& field, double value);
void SetPositive(std::optional<int64_t>& field, int64_t value);

}  // namespace probex
