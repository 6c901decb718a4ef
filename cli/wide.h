// UTF-8 and the UTF-16 of Windows' wide API (Windows only).
#pragma once

#include <string>

namespace probex_cli {

std::wstring WideFromUtf8(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);

}  // namespace probex_cli
