/*
 * Renders one audio text line from an AudioStream into a section/key template and fills the gaps
 * in the current StreamDescription with the same numbers. FormatAudioLine and the RIFF and
 * PureVoice wrappers include the codec, while the AIFF variant leaves #codec# alone.
 */
#include "audio_line.h"

#include "../containers/codec_ids.h"
#include "stream_description.h"
#include "templates.h"
#include "text.h"

namespace probex {

namespace {

// Stream fields are set only where still empty or zero, so values written earlier by a codec
// parser survive; bits per sample is added only when no codec is named or the named codec has a
// sample size.
void FillAudioLine(char* out, size_t size, Description& d, const AudioStream& info, bool withCodec) {
  // The plain line's numbers, where no codec unit gave its own.
  if (StreamDescription* s = TargetStream()) {
    if (s->codecName.empty()) s->codecName = info.codec;
    if (!s->sampleRate) SetPositive(s->sampleRate, info.sampleRate);
    if (!s->channels) SetChannels(*s, info.channels);
    if (!s->bitsPerSample && (s->codec.empty() || CodecHasSampleSize(s->codec)))
      SetPositive(s->bitsPerSample, info.bitDepth);
    if (!s->bitRate) SetPositive(s->bitRate, info.bitRate);
  }
  if (withCodec) d.SetText("#codec#", info.codec);
  d.Set("#sampleratek#", "%.2f", info.sampleRate * 0.001);
  d.Set("#samplerate#", "%lld", WholeNumber(info.sampleRate));
  d.Set("#bitdepth#", "%d", info.bitDepth);
  d.Set("#channel#", "%d", info.channels);
  d.Set("#bitratek#", "%.2f", info.bitRate * 0.001);
  d.Set("#bitrate#", "%.2f", info.bitRate);
  CopyText(out, size, d.Text());
}

}  // namespace

void FormatAudioLine(char* out, size_t size, const char* section, const char* key, const AudioStream& info) {
  Description d(section, key);
  FillAudioLine(out, size, d, info, true);
}

void FormatRiffAudioText(char* out, size_t size, const AudioStream& info) {
  FormatAudioLine(out, size, "RIFF", "AUDIO", info);
}

// AIFF carries no codec: a #codec# in its template stays as written.
void FormatAiffText(char* out, size_t size, const AudioStream& info) {
  Description d("AIFF", "AUDIO");
  FillAudioLine(out, size, d, info, false);
}

void FormatPureVoiceText(char* out, size_t size, const AudioStream& info) {
  FormatAudioLine(out, size, "PUREVOICE", "AUDIO", info);
}

}  // namespace probex
