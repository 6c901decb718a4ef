// Containers' codec identifiers to the short codec ids of the typed stream
// description (ffprobe's names where it has one). Each returns "" for an
// identifier it does not know.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace probex {

// MP4/QuickTime sample entry type, any case ("avc1", "mp4a", "tx3g").
const char* Mp4SampleEntryCodecId(const char* type);
// MPEG-4 systems objectTypeIndication of an esds.
const char* Mp4ObjectTypeCodecId(uint32_t objectType);
// Matroska CodecID ("V_MPEG4/ISO/AVC", "A_AAC/MPEG4/LC", "S_TEXT/UTF8"):
// an exact row, else the longest row that ends in '/' and begins it.
const char* MatroskaCodecId(const char* codecId, size_t length);
// WAVEFORMATEX format tag; bitsPerSample picks the PCM variant.
const char* WaveFormatCodecId(uint16_t formatTag, uint16_t bitsPerSample);
// Video for Windows compression FourCC, any case ("H264", "XVID", "MJPG").
const char* VfwCodecId(const char* fourcc);
// Codecs whose samples have a size worth naming (PCM and lossless ones).
bool CodecHasSampleSize(const std::string& codec);
// MPEG-2 transport/program stream_type.
const char* MpegStreamTypeCodecId(uint8_t streamType);

}  // namespace probex
