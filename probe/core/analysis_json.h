// The whole analysis of one file as one JSON object: the record's fields
// under their own names, then "schema", the container's short id and the
// typed description of every stream.
#pragma once

#include <string>

#include "probex.h"
#include "stream_description.h"

namespace probex {

// format: the container's short id, empty when unknown.
std::string AnalysisJson(const MediaInfo& info, const FileDescription& file, const char* format);

}  // namespace probex
