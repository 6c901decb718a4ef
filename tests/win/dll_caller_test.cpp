// probex.dll as a Windows program uses it: loaded by name, its exports bound
// by name with GetProcAddress, records and paths as Windows callers hold them.
// Runs under Wine (tests/win/run.sh).
//
// Usage: probex_dll_test SOURCE_DIR WORK_DIR [PUBLIC_MEDIA_DIR]
//   SOURCE_DIR: the source tree (samples/, tests/fixtures/, tests/golden/);
//   WORK_DIR: an empty folder for the files the checks make.
// Prints one line per failed check; exit status 0 when all passed.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "damage.h"
#include "probex.h"
#include "sjis.h"
#include "wide.h"

namespace {

using probex::test::Bytes;
using probex_cli::Utf8FromWide;
using probex_cli::WideFromUtf8;

// The exports as a caller declares them: the Windows API convention.
struct Api {
  // Each slot starts null and is filled by Bind through GetProcAddress, so every call through api
  // runs only after Bind has returned true.
  int32_t(PROBEX_CALL* GetDllVersion)(void);
  int32_t(PROBEX_CALL* Unicode)(void);
  int32_t(PROBEX_CALL* SetPath)(const wchar_t*);
  void(PROBEX_CALL* GetFileFormat)(MediaInfo*);
  void(PROBEX_CALL* GetFileInfo)(MediaInfo*);
  void(PROBEX_CALL* GetFileInfoAuto)(MediaInfo*);
  char*(PROBEX_CALL* ConvertFull)(const MediaInfo*, char*);
  int32_t(PROBEX_CALL* ConvertFullLen)(const MediaInfo*);
  void(PROBEX_CALL* ConvertOne)(const MediaInfo*, char*);
  int32_t(PROBEX_CALL* ConvertOneLen)(const MediaInfo*);
};

// Shared by every check and by the four golden threads; only read after Bind fills it.
Api api;
// Counts failed checks; wmain turns a non-zero count into exit status 1.
int failures = 0;

// Flushes after each failure so the line is already printed if a later analysis crashes or the run
// is stopped for hanging.
void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAIL: %s\n", what.c_str());
  std::fflush(stdout);
}

// dir + "\" + relative, with the relative path's '/' turned round.
std::wstring Join(const std::wstring& dir, const std::string& relative) {
  std::wstring out = dir;
  // A separator is added only when the directory lacks one, so "C:\w" and "C:\w\" both join to
  // "C:\w\x".
  if (!out.empty() && out.back() != L'\\') out += L'\\';
  for (wchar_t c : WideFromUtf8(relative)) out += c == L'/' ? L'\\' : c;
  return out;
}

std::unique_ptr<MediaInfo> Record(const std::wstring& path) {
  auto info = std::make_unique<MediaInfo>();
  std::memset(info.get(), 0, sizeof(MediaInfo));
  // The record is zeroed first and at most PROBEX_PATH_UNITS - 1 units are copied, so the last
  // unit always stays a terminating zero, even for a longer path.
  std::copy_n(path.begin(), std::min<size_t>(path.size(), PROBEX_PATH_UNITS - 1), info->path);
  return info;
}

// GetFileInfoAuto fills the record in place; the caller owns it through the unique_ptr.
std::unique_ptr<MediaInfo> Analyse(const std::wstring& path) {
  auto info = Record(path);
  api.GetFileInfoAuto(info.get());
  return info;
}

// A report in a buffer of exactly the length the length export gives,
// followed by guard bytes that must stay untouched.
std::string Report(const MediaInfo& info, bool full, bool* overran = nullptr) {
  // The length counts the terminating zero: a report of 9 characters should give 10, and the check
  // below compares strlen + 1 with it.
  int32_t length = full ? api.ConvertFullLen(&info) : api.ConvertOneLen(&info);
  if (length < 1) return "<bad length>";
  // 16 guard bytes of 0x5A follow the given length; a write past the length changes one of them.
  std::vector<char> buffer(static_cast<size_t>(length) + 16, '\x5A');
  // Both convert exports append to text already in the buffer (see CheckReports), so it must start
  // as an empty string.
  buffer[0] = '\0';
  if (full)
    api.ConvertFull(&info, buffer.data());
  else
    api.ConvertOne(&info, buffer.data());
  // Either a text whose length differs from the promised one or a touched guard byte counts as an
  // overrun.
  bool bad = std::strlen(buffer.data()) + 1 != static_cast<size_t>(length) ||
             std::any_of(buffer.end() - 16, buffer.end(), [](char c) { return c != '\x5A'; });
  if (overran) *overran = bad;
  // Clipped to the promised length so that a missing terminator cannot make the copy run into the
  // guard bytes.
  return std::string(buffer.data(), std::min(std::strlen(buffer.data()), static_cast<size_t>(length)));
}

// The summary comes back in code page 932; converting it to UTF-8 lets it be compared with the
// golden file and with UTF-8 literals such as "C空".
std::string Summary(const MediaInfo& info) { return probex_cli::Cp932ToUtf8(Report(info, false)); }

// CREATE_ALWAYS truncates an existing file, so the scratch file in CheckHostile holds only the
// latest bytes.
bool WriteBytes(const std::wstring& path, const void* data, size_t size) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr) && written == size;
  CloseHandle(h);
  return ok;
}

Bytes ReadBytes(const std::wstring& path) {
  Bytes out;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return out;
  LARGE_INTEGER size;
  // Files of 64 MiB or more, like missing ones, give an empty result; a short read keeps only the
  // bytes actually read.
  if (GetFileSizeEx(h, &size) && size.QuadPart < (64 << 20)) {
    out.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    if (!ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr)) got = 0;
    out.resize(got);
  }
  CloseHandle(h);
  return out;
}

std::wstring ProgramDirectory() {
  wchar_t buffer[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, n);
  // Keeps the trailing backslash; CheckSetPath relies on it both to append the INI names and to
  // build the form without a separator.
  return path.substr(0, path.find_last_of(L'\\') + 1);
}

bool Bind() {
  // Loaded by plain name, as a caller does, so the DLL placed next to the test program is the one
  // found.
  HMODULE dll = LoadLibraryW(L"probex.dll");
  Check(dll != nullptr, "LoadLibraryW(L\"probex.dll\")");
  if (!dll) return false;
  struct Entry {
    const char* name;
    FARPROC* slot;
  } entries[] = {
      {"GetDllVersion", reinterpret_cast<FARPROC*>(&api.GetDllVersion)},
      {"Unicode", reinterpret_cast<FARPROC*>(&api.Unicode)},
      {"SetPath", reinterpret_cast<FARPROC*>(&api.SetPath)},
      {"GetFileFormat", reinterpret_cast<FARPROC*>(&api.GetFileFormat)},
      {"GetFileInfo", reinterpret_cast<FARPROC*>(&api.GetFileInfo)},
      {"GetFileInfoAuto", reinterpret_cast<FARPROC*>(&api.GetFileInfoAuto)},
      {"ConvertFull", reinterpret_cast<FARPROC*>(&api.ConvertFull)},
      {"ConvertFullLen", reinterpret_cast<FARPROC*>(&api.ConvertFullLen)},
      {"ConvertOne", reinterpret_cast<FARPROC*>(&api.ConvertOne)},
      {"ConvertOneLen", reinterpret_cast<FARPROC*>(&api.ConvertOneLen)},
  };
  bool all = true;
  // Every export is looked up even after one is missing, so one run reports all absent names.
  for (const Entry& e : entries) {
    *e.slot = GetProcAddress(dll, e.name);
    Check(*e.slot != nullptr, std::string("GetProcAddress ") + e.name);
    all = all && *e.slot;
  }
  if (!all) return false;
  // The version and the Unicode flag are checked only once all exports are bound, since calling a
  // null slot would crash.
  Check(api.GetDllVersion() == 130101, "GetDllVersion");
  Check(api.Unicode() == 1, "Unicode");
  return true;
}

// The record's fields at the offsets every caller compiles in, as the DLL
// writes them.
void CheckLayout(const std::wstring& source) {
  std::wstring path = Join(source, "samples/sample.bmp");
  Bytes file = ReadBytes(path);
  // 64 bytes beyond the record's 13,888 stay zero unless the DLL writes past its end.
  std::vector<unsigned char> raw(13888 + 64, 0);
  // The path is copied as raw UTF-16 units; the zero-filled buffer supplies its terminator.
  std::copy(path.begin(), path.end(), reinterpret_cast<wchar_t*>(raw.data()));
  api.GetFileInfoAuto(reinterpret_cast<MediaInfo*>(raw.data()));
  auto at = [&](size_t offset, auto value) {
    std::memcpy(&value, raw.data() + offset, sizeof value);
    return value;
  };
  // The offsets fit a path of 256 two-byte units (512 bytes), then formatId; videoCount at 6180
  // lies 5120 bytes past videoText at 1060, room for ten 512-byte lines, matching the 0 to 10
  // range CheckHostile allows.
  Check(at(512, int32_t()) == 51, "formatId at 512");
  Check(raw[548] == 0, "errorText at 548 empty");
  Check(raw[1060] != 0, "videoText[0] at 1060");
  // sample.bmp yields one video line, no audio or extra lines and a duration of zero.
  Check(at(6180, int32_t()) == 1, "videoCount at 6180");
  Check(at(11304, int32_t()) == 0 && at(13868, int32_t()) == 0, "audioCount at 11304, extraCount at 13868");
  Check(at(13872, double()) == 0.0, "duration at 13872");
  // The size is compared with the bytes read by the test itself; an empty read fails the check
  // instead of matching a zero.
  Check(at(13880, uint64_t()) == file.size() && !file.empty(), "fileSize at 13880");
  // Checks the 64-byte tail past the record as well as its fields.
  Check(std::all_of(raw.begin() + 13888, raw.end(), [](unsigned char c) { return c == 0; }), "nothing past 13,888 bytes");
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  Bytes bytes = ReadBytes(path);
  std::vector<std::string> lines;
  std::string line;
  // Only text ending in '\n' becomes a line, so a final line without a newline is dropped and a
  // '\r' before the newline stays part of the line.
  for (uint8_t b : bytes) {
    if (b == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(b);
    }
  }
  return lines;
}

// Every recorded summary through the DLL, four analyses at a time on
// threads of their own: the template cache is shared between them.
void CheckGolden(const std::wstring& source) {
  // Each line holds a path relative to SOURCE_DIR, a tab, the formatId, the summary and the
  // duration, in the same form as the line built below.
  std::vector<std::string> lines = ReadLines(Join(source, "tests/golden/summaries.tsv"));
  Check(lines.size() > 100, "tests/golden/summaries.tsv read");
  std::vector<std::string> got(lines.size());
  std::atomic<size_t> next{1};
  auto work = [&] {
    // fetch_add hands each index to exactly one thread, so each got[i] has a single writer and
    // needs no lock; join below makes all writes visible before comparing.
    for (size_t i; (i = next.fetch_add(1)) < lines.size();) {
      std::string relative = lines[i].substr(0, lines[i].find('\t'));
      auto info = Analyse(Join(source, relative));
      char seconds[64];
      // A negative duration is recorded as "-", any other value with three decimals, e.g. 2.0165
      // as "2.017" (or "2.016", as printf rounds the binary value).
      if (info->duration < 0)
        std::snprintf(seconds, sizeof seconds, "-");
      else
        std::snprintf(seconds, sizeof seconds, "%.3f", info->duration);
      got[i] = relative + "\t" + std::to_string(info->formatId) + "\t" + Summary(*info) + "\t" + seconds;
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  int shown = 0;
  // The message uses the 1-based line number; at most 20 mismatches are printed, though all would
  // count if not stopped there.
  for (size_t i = 1; i < lines.size(); ++i) {
    if (got[i] == lines[i]) continue;
    Check(false, "golden line " + std::to_string(i + 1) + "\n  recorded: " + lines[i] + "\n  dll:      " + got[i]);
    if (++shown == 20) break;
  }
}

void CheckReports(const std::wstring& source) {
  auto info = Analyse(Join(source, "samples/sample.mp3"));
  bool overran = true;
  std::string full = Report(*info, true, &overran);
  Check(!overran, "ConvertFull writes ConvertFullLen bytes");
  Check(full.find("\r\n") != std::string::npos, "full report has CR LF lines");
  std::string one = Report(*info, false, &overran);
  Check(!overran, "ConvertOne writes ConvertOneLen bytes");
  // Both append to the text already in the buffer.
  std::vector<char> twice(full.size() * 2 + 1, '\0');
  // The first call leaves one report in the buffer and the second must add a second copy after it;
  // the buffer has room for exactly two plus the terminator.
  api.ConvertFull(info.get(), twice.data());
  char* result = api.ConvertFull(info.get(), twice.data());
  Check(result == twice.data() && std::string(twice.data()) == full + full, "ConvertFull twice appends");
  std::vector<char> oneTwice(one.size() * 2 + 1, '\0');
  api.ConvertOne(info.get(), oneTwice.data());
  api.ConvertOne(info.get(), oneTwice.data());
  Check(std::string(oneTwice.data()) == one + one, "ConvertOne twice appends");
  // An error text is the whole report.
  auto failed = Analyse(Join(source, "no such file.mp3"));
  // The missing file gives formatId 2, and its summary is then only the DLL's open-failure text.
  Check(failed->formatId == 2, "missing file: formatId 2");
  Check(Report(*failed, false) == "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83I\x81[\x83v\x83\x93\x82\xC9\x8E\xB8\x94s",
        "missing file: the report is the open failure");  // ファイルのオープンに失敗
}

// The same bytes as the report expected in CheckReports, compared raw with errorText, which holds
// code page 932 text.
const char kOpenFailed[] = "\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x83I\x81[\x83v\x83\x93\x82\xC9\x8E\xB8\x94s";

// A path that must not open needs all three: formatId 2, exactly the open-failure text, and a file
// size left at zero.
void CheckCannotOpen(const std::wstring& path, const std::string& what) {
  auto info = Analyse(path);
  Check(info->formatId == 2 && std::strcmp(info->errorText, kOpenFailed) == 0 && info->fileSize == 0,
        what + ": cannot open (formatId " + std::to_string(info->formatId) + ")");
}

// An MP4 whose movie box lies past 4 GiB: sample.mp4's ftyp, then an mdat of
// 5 GiB given by its 64-bit size (sparse, nothing written in it), then
// sample.mp4's moov. The walk must seek and read there to describe it.
void CheckBeyond4GiB(const std::wstring& source, const std::wstring& work) {
  std::wstring sample = Join(source, "samples/sample.mp4");
  Bytes mp4 = ReadBytes(sample);
  // sample.mp4 is ftyp (32 bytes), then moov (2,876 bytes), then free and mdat.
  const size_t ftyp = 32, moov = 2876;
  // Offset 36 is the type field of the box after the 32-byte ftyp; the layout below depends on
  // moov following ftyp directly.
  if (mp4.size() < ftyp + moov || std::memcmp(&mp4[ftyp + 4], "moov", 4) != 0) {
    Check(false, "samples/sample.mp4 begins with ftyp and moov");
    return;
  }
  // The mdat size covers its own 16-byte header plus 5 GiB, so moov starts at 32 + 5,368,709,136 =
  // 5,368,709,168, past the 32-bit range.
  const uint64_t mdat = (5ULL << 30) + 16;
  Bytes head(mp4.begin(), mp4.begin() + ftyp);
  // A 32-bit size of 1 means a 64-bit size follows the type; its high word here is 1, as 5 GiB +
  // 16 exceeds 2^32.
  const uint8_t mdatHeader[16] = {0, 0, 0, 1, 'm', 'd', 'a', 't', 0, 0, 0, static_cast<uint8_t>(mdat >> 32),
                                  static_cast<uint8_t>(mdat >> 24), static_cast<uint8_t>(mdat >> 16),
                                  static_cast<uint8_t>(mdat >> 8), static_cast<uint8_t>(mdat)};
  head.insert(head.end(), mdatHeader, mdatHeader + 16);
  std::wstring big = Join(work, "big.mp4");
  HANDLE h = CreateFileW(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  LARGE_INTEGER at;
  // Seeking past the end and writing there extends the file without writing the 5 GiB in between.
  at.QuadPart = static_cast<LONGLONG>(ftyp + mdat);
  DWORD written = 0, tailWritten = 0;
  // Each step runs only if the one before it succeeded, so a failed create skips the writes.
  bool made = h != INVALID_HANDLE_VALUE && WriteFile(h, head.data(), static_cast<DWORD>(head.size()), &written, nullptr) &&
              SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
              WriteFile(h, &mp4[ftyp], static_cast<DWORD>(moov), &tailWritten, nullptr) && tailWritten == moov;
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  Check(made, "make a 5 GiB MP4");
  if (made) {
    auto info = Analyse(big);
    // Expected size: 32 + 5,368,709,136 + 2,876 = 5,368,712,044 bytes.
    Check(info->fileSize == ftyp + mdat + moov, "5 GiB file: fileSize " + std::to_string(info->fileSize));
    std::string summary = Summary(*info);
    // The description must equal that of sample.mp4 itself, proving the moov was read at its
    // 64-bit offset.
    Check(info->formatId == 21 && summary == Summary(*Analyse(sample)), "moov past 4 GiB read: " + summary);
  }
  // Deleted on every path, whether or not it was made.
  DeleteFileW(big.c_str());
}

void CheckOpening(const std::wstring& source, const std::wstring& work) {
  // Every check below compares against this summary of the unmodified sample.
  std::wstring sample = Join(source, "samples/sample.mp3");
  const std::string expected = Summary(*Analyse(sample));
  Check(expected.find("MPEG-1 Layer III") == 0, "sample.mp3 summary: " + expected);

  // Names beyond any ANSI code page, and relative and '/' forms.
  for (const char* name : {"日本語のファイル名.mp3", "絵文字🎵🎧.mp3", "サブ フォルダ/ﾃｽﾄ〜①.mp3"}) {
    std::wstring path = Join(work, name);
    // Creates the parent folder for the name with a subfolder; for the others it already exists
    // and the call just fails.
    CreateDirectoryW(path.substr(0, path.find_last_of(L'\\')).c_str(), nullptr);
    Check(CopyFileW(sample.c_str(), path.c_str(), FALSE), std::string("copy to ") + name);
    auto info = Analyse(path);
    Check(info->formatId == 106 && Summary(*info) == expected, std::string("analysed under its name: ") + name);
  }
  // The relative name below is resolved against this folder.
  SetCurrentDirectoryW(work.c_str());
  Check(Summary(*Analyse(L"日本語のファイル名.mp3")) == expected, "relative path");
  std::wstring slashed = Join(work, "サブ フォルダ/ﾃｽﾄ〜①.mp3");
  // All separators in the full path are turned into '/'.
  std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
  Check(Summary(*Analyse(slashed)) == expected, "path with '/' separators");

  // A missing file, a folder and a folder with its separator all must give the open failure.
  CheckCannotOpen(Join(work, "missing.mp3"), "missing file");
  CheckCannotOpen(work, "folder");
  CheckCannotOpen(work + L"\\", "folder with separator");
  // A pipe with a server that never writes: a read would block for ever.
  HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\probex-test", PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 4, 4096, 4096, 0,
                                 nullptr);
  // The pipe's server never connects or writes; opening it by either pipe name must fail rather
  // than block a read.
  Check(pipe != INVALID_HANDLE_VALUE, "make a named pipe");
  for (const wchar_t* device : {L"NUL", L"CON", L"COM1", L"LPT1", L"nul.mp3", L"\\\\.\\PhysicalDrive0",
                                L"\\\\.\\C:", L"\\\\?\\GLOBALROOT\\Device\\Null", L"\\\\.\\pipe\\probex-test",
                                L"\\\\?\\pipe\\probex-test"})
    CheckCannotOpen(device, "device " + Utf8FromWide(device));
  CloseHandle(pipe);
  CheckCannotOpen(L"", "empty path");
  {
    // Record leaves a terminator; the fill below overwrites all units, including the last one.
    auto info = Record(L"");
    std::fill_n(info->path, PROBEX_PATH_UNITS, L'a');  // no terminator: a path of 256+ characters
    api.GetFileInfoAuto(info.get());
    // Without a terminator within the record the path must be refused with formatId 2.
    Check(info->formatId == 2, "path without terminator in 256 units");
  }

  // Locked by its writer: cannot open. Being written with others allowed to
  // read: analysed all the same.
  std::wstring locked = Join(work, "locked.mp3");
  CopyFileW(sample.c_str(), locked.c_str(), FALSE);
  // Share mode 0 keeps every other open of the file failing until the handle is closed.
  HANDLE lock = CreateFileW(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  Check(lock != INVALID_HANDLE_VALUE, "lock a file");
  CheckCannotOpen(locked, "locked file");
  CloseHandle(lock);
  // This writer lets others read, write and delete, so the DLL's open for reading is expected to
  // succeed.
  HANDLE writer = CreateFileW(locked.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  Check(writer != INVALID_HANDLE_VALUE, "open a file for writing");
  Check(Summary(*Analyse(locked)) == expected, "file open for writing elsewhere is analysed");
  CloseHandle(writer);

  // Run last here, after the current folder has been moved to WORK_DIR.
  CheckBeyond4GiB(source, work);
}

// SetPath as designed: up to 255 units stored, 256 or more refused with the
// length; the directory is taken as given, so FORMAT.INI is looked up at
// directory + "FORMAT.INI" even where that passes MAX_PATH.
void CheckSetPath(const std::wstring& source, const std::wstring& work, const std::wstring& templates) {
  // Starts from the program folder so the expected summary is made with the shipped templates.
  std::wstring sample = Join(source, "samples/sample.mp3");
  Check(api.SetPath(templates.c_str()) == 0, "SetPath(program folder)");
  const std::string expected = Summary(*Analyse(sample));

  // A folder of 255 characters ending with its separator: the INI paths have 265.
  std::wstring deep = work + L"\\";
  while (255 - deep.size() > 60) deep += std::wstring(40, L'd') + L"\\";
  // Pads with 'e' to 254 characters and ends with the separator. With a 20-character WORK_DIR: 21,
  // then 62, 103, 144, 185 and 226 after the 'd' folders, then 28 'e's to 254 and the '\' to 255.
  deep += std::wstring(255 - deep.size() - 1, L'e') + L"\\";
  for (size_t at = work.size() + 1; at < deep.size(); at = deep.find(L'\\', at) + 1)
    CreateDirectoryW((L"\\\\?\\" + deep.substr(0, deep.find(L'\\', at))).c_str(), nullptr);
  // Fails if the construction above did not reach exactly 255.
  Check(deep.size() == 255, "deep folder has 255 characters: " + std::to_string(deep.size()));
  for (const wchar_t* name : {L"FORMAT.INI", L"CODECS.INI"}) {
    std::wstring from = templates + name, to = L"\\\\?\\" + deep + name;
    Check(CopyFileW(from.c_str(), to.c_str(), FALSE), "copy " + Utf8FromWide(name) + " to the deep folder");
  }
  // 255 units are the most SetPath stores; 0 means stored.
  Check(api.SetPath(deep.c_str()) == 0, "SetPath(255 characters) stores it");
  Check(Summary(*Analyse(sample)) == expected, "templates read from a 255-character folder");

  // 256 characters, one over the limit.
  std::wstring tooLong = deep + L"x";
  Check(api.SetPath(tooLong.c_str()) == 256, "SetPath(256 characters) gives the length");
  // The refused call leaves no usable template folder: the summary then differs from the expected
  // one and holds the text "C空".
  std::string missing = Summary(*Analyse(sample));
  Check(missing != expected && missing.find("C空") != std::string::npos, "after a refused SetPath: templates missing");
  std::wstring longer(300, L'x');
  Check(api.SetPath(longer.c_str()) == 300, "SetPath(300 characters) gives the length");

  // An empty directory: the INI files are looked for in the current folder.
  SetCurrentDirectoryW(work.c_str());
  // An empty directory makes the INI names relative, so the current folder decides which files are
  // read.
  Check(api.SetPath(L"") == 0, "SetPath(empty)");
  Check(Summary(*Analyse(sample)).find("C空") != std::string::npos, "empty template folder: templates missing");
  // Same stored empty path, now resolved against the program folder.
  SetCurrentDirectoryW(templates.c_str());
  Check(Summary(*Analyse(sample)) == expected, "empty template folder: the current folder's templates");

  // Folder without its separator: the names are appended as they are.
  std::wstring bare = templates.substr(0, templates.size() - 1);
  // Names are appended without a separator, e.g. "X\" becomes "X" and the lookup goes to
  // "XFORMAT.INI", which does not exist.
  Check(api.SetPath(bare.c_str()) == 0, "SetPath(no separator)");
  Check(Summary(*Analyse(sample)).find("C空") != std::string::npos, "folder without separator: templates missing");

  // The cache sees an edit: a changed FORMAT.INI in the same folder.
  std::wstring copy = Join(work, "tpl\\");
  CreateDirectoryW(copy.c_str(), nullptr);
  for (const wchar_t* name : {L"FORMAT.INI", L"CODECS.INI"})
    CopyFileW((templates + name).c_str(), (copy + name).c_str(), FALSE);
  Check(api.SetPath(copy.c_str()) == 0, "SetPath(copy)");
  Check(Summary(*Analyse(sample)) == expected, "copied templates");
  // An empty FORMAT.INI must change the next summary; a cache keeping the old templates would fail
  // this.
  WriteBytes(copy + L"FORMAT.INI", "", 0);
  Check(Summary(*Analyse(sample)) != expected, "emptied FORMAT.INI shows at the next analysis");

  // Restores the program folder for the checks that follow.
  Check(api.SetPath(templates.c_str()) == 0, "SetPath(program folder) again");
}

// Walks the folder tree recursively, dropping scripts and notes ending in .sh, .md or .py; names
// shorter than three characters are kept.
std::vector<std::wstring> FilesUnder(const std::wstring& dir) {
  std::vector<std::wstring> out;
  WIN32_FIND_DATAW found;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    std::wstring name = found.cFileName;
    // FindFirstFileW lists the "." and ".." entries, which would make the walk recurse for ever.
    if (name == L"." || name == L"..") continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      for (const std::wstring& f : FilesUnder(dir + L"\\" + name)) out.push_back(f);
    } else if (name.size() < 3 || (name.substr(name.size() - 3) != L".sh" && name.substr(name.size() - 3) != L".md" &&
                                   name.substr(name.size() - 3) != L".py")) {
      out.push_back(dir + L"\\" + name);
    }
  } while (FindNextFileW(h, &found));
  FindClose(h);
  // Sorting the merged list gives a fixed order, so "every seventh file" picks the same files on
  // each run.
  std::sort(out.begin(), out.end());
  return out;
}

// A sample of the corruption sweep's damaged copies, a few files of every
// family, and the kept crash inputs: analysed and reported without a crash,
// a hang (run.sh bounds the run) or a write past the reported length.
void CheckHostile(const std::wstring& source, const std::wstring& work, const std::wstring& publicMedia) {
  std::wstring scratch = Join(work, "hostile.bin");
  size_t analysed = 0;
  // Every input goes through the same scratch file, full report, summary and range checks.
  auto analyse = [&](const Bytes& bytes, const std::string& what) {
    if (!WriteBytes(scratch, bytes.data(), bytes.size())) {
      Check(false, "write " + what);
      return;
    }
    auto info = Analyse(scratch);
    bool overran = false;
    Report(*info, true, &overran);
    Check(!overran, what + ": full report within its length");
    Report(*info, false, &overran);
    Check(!overran, what + ": summary within its length");
    // The ranges match the text arrays: ten video lines, ten audio lines and five extra lines at
    // most.
    Check(info->videoCount >= 0 && info->videoCount <= 10 && info->audioCount >= 0 && info->audioCount <= 10 &&
              info->extraCount >= 0 && info->extraCount <= 5,
          what + ": counts in range");
    ++analysed;
  };
  for (const char* family : {"audio", "codecs", "containers", "images", "mpeg"}) {
    std::vector<std::wstring> files = FilesUnder(Join(source, std::string("tests/fixtures/") + family));
    // Every seventh file, at most 200 KiB of it, and every fourth damaged copy.
    for (size_t i = 0; i < files.size(); i += 7) {
      Bytes file = ReadBytes(files[i]);
      // At most 200 KiB of each file is used.
      if (file.size() > (200u << 10)) file.resize(200u << 10);
      // The path relative to SOURCE_DIR seeds DamagedCopies, so it does not depend on where the
      // tree sits.
      std::string name = Utf8FromWide(files[i].substr(source.size() + 1));  // seeds the damage
      std::vector<Bytes> copies = probex::test::DamagedCopies(file, name, {}, 1);
      // Only every fourth copy is analysed.
      for (size_t k = 0; k < copies.size(); k += 4) analyse(copies[k], name + " copy " + std::to_string(k));
    }
  }
  // Kept crash inputs are analysed whole, without damage or size cap.
  for (const std::wstring& crash : FilesUnder(Join(source, "tests/fixtures/crashes")))
    analyse(ReadBytes(crash), Utf8FromWide(crash));
  // Optional third argument; each file there is cut to 1 MiB and analysed undamaged.
  if (!publicMedia.empty())
    for (const std::wstring& file : FilesUnder(publicMedia)) {
      Bytes bytes = ReadBytes(file);
      if (bytes.size() > (1u << 20)) bytes.resize(1u << 20);
      analyse(bytes, Utf8FromWide(file));
    }
  // Fails when fewer than 101 inputs were analysed, e.g. when the fixture folders were not found.
  Check(analysed > 100, "hostile sample analysed: " + std::to_string(analysed));
  std::printf("hostile files analysed: %zu\n", analysed);
  DeleteFileW(scratch.c_str());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Exit status 2 for bad usage, 1 for failed checks or binding.
  if (argc < 3) {
    std::fprintf(stderr, "usage: probex_dll_test SOURCE_DIR WORK_DIR [PUBLIC_MEDIA_DIR]\n");
    return 2;
  }
  std::wstring source = argv[1], work = argv[2], publicMedia = argc > 3 ? argv[3] : L"";
  // Without every export bound no check can run.
  if (!Bind()) return 1;
  // The program folder, with its trailing separator, also holds the shipped FORMAT.INI and
  // CODECS.INI that CheckSetPath copies.
  std::wstring templates = ProgramDirectory();
  // The template folder is set before any analysis so the golden summaries are made with the
  // shipped templates.
  Check(api.SetPath(templates.c_str()) == 0, "SetPath(program folder)");
  CheckLayout(source);
  CheckReports(source);
  CheckGolden(source);
  // CheckOpening and CheckSetPath change the current folder, so they run after the checks that use
  // only full paths.
  CheckOpening(source, work);
  CheckSetPath(source, work, templates);
  CheckHostile(source, work, publicMedia);
  // The final tally is printed even when every check passed.
  std::printf("%s: %d failed\n", failures ? "FAILED" : "passed", failures);
  return failures ? 1 : 0;
}
