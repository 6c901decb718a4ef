// Short lower-case container ids for the JSON export, named as ffprobe's
// format names where it has one.
#pragma once

#include <cstdint>

namespace probex {

// Empty for a FormatId without a container id (unknown, unopenable, playlists).
const char* FormatShortName(int32_t formatId);
// BMP, JPEG, GIF, PNG, WebP: one picture, no time.
bool IsStillImage(int32_t formatId);

}  // namespace probex
