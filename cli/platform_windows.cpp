// The command on Windows: arguments from the wide command line, output as
// UTF-8 bytes (no CR added, so it equals the Linux command's), paths kept
// as UTF-16 towards the system.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <vector>

#include "platform.h"
#include "wide.h"

namespace probex_cli {

const char kSeparator = '\\';

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

size_t TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    if (width > 0) return static_cast<size_t>(width);
  }
  return 80;
}

std::string ExecutableDirectory() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      std::string path = Utf8FromWide(std::wstring(buffer.data(), n));
      size_t cut = path.find_last_of("\\/");
      return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    }
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// std::filesystem's narrow strings are in the ANSI code page on Windows:
// go through the wide form so that every name survives.
std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::filesystem::path(WideFromUtf8(utf8)); }
std::string PathToUtf8(const std::filesystem::path& path) { return Utf8FromWide(path.native()); }

}  // namespace probex_cli

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(probex_cli::Utf8FromWide(argv[i]));
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    HANDLE h = GetStdHandle(which);
    DWORD mode = 0;
    if (h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode))
      SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);  // the progress line's erase sequence
  }
  if (probex_cli::IsTerminal(stdout) || probex_cli::IsTerminal(stderr)) SetConsoleOutputCP(CP_UTF8);
  return probex_cli::RunCommand(argc, pointers.data());
}
