// What the command needs of its system: the terminal, its own folder, paths
// as UTF-8 text, and the entry point that hands it UTF-8 arguments
// (main on POSIX, wmain on Windows).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace probex_cli {

// The command itself, on UTF-8 arguments.
int RunCommand(int argc, char** argv);

bool IsTerminal(std::FILE* stream);
// Width of the terminal that stderr is; 80 when unknown.
size_t TerminalColumns();
// The program's folder with its separator at the end; empty when unknown.
std::string ExecutableDirectory();
bool IsSeparator(char c);
extern const char kSeparator;

std::filesystem::path PathFromUtf8(const std::string& utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace probex_cli
