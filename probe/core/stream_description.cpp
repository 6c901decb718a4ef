/*
 * Keeps per-thread state for one analysis. StreamCollector points the thread at a FileDescription
 * and restores the enclosing one when it ends, and AddStream and the lookups act only while one is
 * active. StreamTarget nests the description that codec units fill in the same way. Without a
 * named target, facts go into the file's pending description, which TakePendingStream moves into
 * the list on each video or audio line, until the analysis adds a stream itself.
 */
#include "stream_description.h"

#include <cmath>
#include <numeric>

namespace probex {

namespace {

thread_local FileDescription* collecting = nullptr;
thread_local StreamDescription* target = nullptr;
// Lines without streams of their own: the facts for the next line, and
// whether the analysis has added streams itself (then lines add none).
thread_local StreamDescription* pending = nullptr;
thread_local bool explicitStreams = false;

}  // namespace

// previous_ keeps the outer collector so the destructor can restore it. pending is reset so that
// facts left from an earlier analysis do not reach the first line.
StreamCollector::StreamCollector(FileDescription& into) : previous_(collecting) {
  collecting = &into;
  into.pending = StreamDescription();
  pending = &into.pending;
  explicitStreams = false;
}

StreamCollector::~StreamCollector() {
  collecting = previous_;
  pending = previous_ ? &previous_->pending : nullptr;
  // The outer analysis's flag is not saved; it is set again only when that analysis already holds
  // streams.
  explicitStreams = previous_ && !previous_->streams.empty();
}

StreamDescription* AddStream(StreamKind kind) {
  if (!collecting) return nullptr;
  explicitStreams = true;
  // The returned pointer points into the vector, so a later AddStream or TakePendingStream that
  // grows it can invalidate the pointer.
  collecting->streams.emplace_back();
  collecting->streams.back().kind = kind;
  return &collecting->streams.back();
}

StreamDescription* LastStream() {
  if (!collecting || collecting->streams.empty()) return nullptr;
  return &collecting->streams.back();
}

FileDescription* CurrentFile() { return collecting; }

StreamDescription* StreamAt(size_t index) {
  if (!collecting || index >= collecting->streams.size()) return nullptr;
  return &collecting->streams[index];
}

size_t StreamCount() { return collecting ? collecting->streams.size() : 0; }

void DropStreamsFrom(size_t mark) {
  if (collecting && mark < collecting->streams.size()) collecting->streams.resize(mark);
}

StreamTarget::StreamTarget(StreamDescription* stream) : previous_(target) { target = stream; }

StreamTarget::~StreamTarget() { target = previous_; }

StreamDescription* TargetStream() {
  if (!collecting) return nullptr;
  if (target) return target;
  // Once AddStream has run, lines no longer take streams, so anything written into pending would
  // never reach the list.
  return explicitStreams ? nullptr : pending;
}

void TakePendingStream(StreamKind kind) {
  if (!collecting || explicitStreams || !pending) return;
  StreamDescription taken = std::move(*pending);
  *pending = StreamDescription();
  taken.kind = kind;
  collecting->streams.push_back(std::move(taken));
}

void SetChannels(StreamDescription& out, double channels) {
  if (!std::isfinite(channels) || channels <= 0 || channels > 1024) return;
  double whole = std::floor(channels);
  // A fraction above 0.05 counts as an LFE channel. 5.1 gives whole 5, channels 6 and layout
  // "5.1"; 2.0 gives 2 and "stereo"; 6.0 gives "6.0".
  bool lfe = channels - whole > 0.05;
  out.channels = static_cast<int64_t>(whole) + (lfe ? 1 : 0);
  if (!lfe && whole == 1) out.channelLayout = "mono";
  else if (!lfe && whole == 2) out.channelLayout = "stereo";
  else out.channelLayout = std::to_string(static_cast<int64_t>(whole)) + (lfe ? ".1" : ".0");
}

const char* StreamKindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::kVideo: return "video";
    case StreamKind::kAudio: return "audio";
    case StreamKind::kSubtitle: return "subtitle";
    case StreamKind::kImage: return "image";
    case StreamKind::kData: return "data";
  }
  return "data";
}

void SetFrameRate(StreamDescription& out, double rate) {
  if (!std::isfinite(rate) || rate <= 0 || rate > 1e6) return;
  // Tries whole rates, then n/1001. 29.97003 times 1001 rounds to 30000, within a millionth, so
  // 30000/1001 is stored. A rate matching neither is kept as given, with no fraction.
  for (int64_t den : {int64_t{1}, int64_t{1001}}) {
    double n = std::round(rate * static_cast<double>(den));
    if (n >= 1 && std::fabs(n / static_cast<double>(den) - rate) < rate * 1e-6) {
      out.frameRate = n / static_cast<double>(den);
      SetFraction(out.frameRateExact, static_cast<int64_t>(n), den);
      return;
    }
  }
  out.frameRate = rate;
}

void SetFraction(std::optional<Fraction>& field, int64_t num, int64_t den) {
  if (num <= 0 || den <= 0) return;
  int64_t g = std::gcd(num, den);
  field = Fraction{num / g, den / g};
}

void SetPositive(std::optional<double>& field, double value) {
  if (std::isfinite(value) && value > 0) field = value;
}

void SetPositive(std::optional<int64_t>& field, int64_t value) {
  if (value > 0) field = value;
}

}  // namespace probex
