// BMP, JPEG (JFIF and Exif) and GIF: one line each, from the first bytes.
#pragma once

#include <cstdint>

#include "probex.h"

namespace probex {

class FileReader;

void AnalyzeBmp(MediaInfo& info, FileReader& reader);
void AnalyzeJpeg(MediaInfo& info, FileReader& reader);
void AnalyzeGif(MediaInfo& info, FileReader& reader);

// The picture's codec and size into the stream its line will have.
void DescribePicture(const char* codec, int64_t width, int64_t height, int64_t bitDepth);

}  // namespace probex
