/*
 * Implements the platform layer on POSIX. Terminal checks use isatty, and the width comes from
 * TIOCGWINSZ on stderr. The program's folder comes from /proc/self/exe, and paths pass through as
 * bytes.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform.h"

namespace probex_cli {

const char kSeparator = '/';

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)); }

size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

std::string ExecutableDirectory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When read_symlink fails, the result is empty, so DefaultTemplateDirectory falls back to
  // VORTAQ_DATADIR.
  return ec ? std::string() : exe.parent_path().string() + "/";
}

bool IsSeparator(char c) { return c == '/'; }

// Names are bytes on POSIX: they pass through unchanged.
std::filesystem::path PathFromUtf8(const std::string& utf8) { return utf8; }
std::string PathToUtf8(const std::filesystem::path& path) { return path.string(); }

}  // namespace probex_cli

int main(int argc, char** argv) { return probex_cli::RunCommand(argc, argv); }
