// FileReader's platform part on Windows: CreateFileW with the UTF-16 path as
// given, positioned ReadFile. Others may read, write, rename or delete the
// file meanwhile, so a file still being written can be analysed. Paths are
// taken to their full "\\?\" form, so a template directory near the record's
// 255 characters plus "FORMAT.INI" still opens past MAX_PATH. Devices (NUL,
// CON, COM1, \\.\PhysicalDrive0…) and folders are refused before any read: a
// read would block on a port or walk a raw disk.
#include <windows.h>

#include <algorithm>
#include <string>

#include "file_reader.h"
#include "probex.h"
#include "text.h"

namespace probex {

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) { return text.rfind(prefix, 0) == 0; }

bool IsDriveRoot(const std::wstring& text, size_t at) {
  return text.size() >= at + 3 && ((text[at] | 0x20) >= L'a' && (text[at] | 0x20) <= L'z') && text[at + 1] == L':' &&
         text[at + 2] == L'\\';
}

// The full path in the form that opens at any length; empty for a device
// name or any other path that does not name a file on a drive or share.
std::wstring OpenablePath(const wchar_t* path) {
  if (!path || !*path) return {};
  DWORD need = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (need == 0) return {};
  std::wstring full(need, L'\0');
  DWORD got = GetFullPathNameW(path, need, full.data(), nullptr);
  if (got == 0 || got >= need) return {};
  full.resize(got);
  if (StartsWith(full, L"\\\\?\\")) {
    if (IsDriveRoot(full, 4) || StartsWith(full, L"\\\\?\\UNC\\")) return full;
    return {};  // GLOBALROOT, volume and device names
  }
  if (StartsWith(full, L"\\\\.\\") || StartsWith(full, L"\\??\\")) return {};  // the device namespace
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  if (IsDriveRoot(full, 0)) return L"\\\\?\\" + full;
  return {};
}

std::wstring Widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// An open regular file on a disk, its size in size; INVALID_HANDLE_VALUE for
// anything else.
HANDLE OpenRegularFile(const wchar_t* path, uint64_t& size) {
  std::wstring openable = OpenablePath(path);
  if (openable.empty()) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(openable.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return h;
}

size_t ReadFully(HANDLE h, uint64_t offset, uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset + done);
    at.OffsetHigh = static_cast<DWORD>((offset + done) >> 32);
    DWORD n = 0;
    if (!ReadFile(h, dst + done, chunk, &n, &at) || n == 0) break;
    done += n;
  }
  return done;
}

void SplitFileTime(int64_t filetime, int64_t& seconds, int64_t& nanoseconds) {
  seconds = filetime / 10000000;
  nanoseconds = (filetime % 10000000) * 100;
}

bool StampHandle(HANDLE h, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return false;
  stamp = FileStamp();
  stamp.device = info.dwVolumeSerialNumber;
  stamp.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  int64_t written = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                         info.ftLastWriteTime.dwLowDateTime);
  SplitFileTime(written, stamp.modifiedSeconds, stamp.modifiedNanoseconds);
  FILE_BASIC_INFO basic;
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
    SplitFileTime(basic.ChangeTime.QuadPart, stamp.changedSeconds, stamp.changedNanoseconds);
  return true;
}

}  // namespace

bool FileReader::Open(const char16_t* path) {
  Close();
  if (!path || Utf16Length(path, PROBEX_PATH_UNITS) >= PROBEX_PATH_UNITS) return false;
  uint64_t size = 0;
  HANDLE h = OpenRegularFile(reinterpret_cast<const wchar_t*>(path), size);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  ResetState(size);
  return true;
}

bool FileReader::Close() {
  if (handle_ == kClosed) return false;
  bool ok = CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
  handle_ = kClosed;
  cacheLength_ = 0;
  return ok;
}

size_t FileReader::ReadAt(uint64_t offset, uint8_t* dst, size_t count) {
  return ReadFully(reinterpret_cast<HANDLE>(handle_), offset, dst, count);
}

bool StampFile(const std::string& path, FileStamp& stamp) {
  uint64_t size = 0;
  HANDLE h = OpenRegularFile(Widen(path).c_str(), size);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = StampHandle(h, stamp);
  CloseHandle(h);
  return ok;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string& content, FileStamp& stamp) {
  uint64_t size = 0;
  HANDLE h = OpenRegularFile(Widen(path).c_str(), size);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (!StampHandle(h, stamp)) {
    CloseHandle(h);
    return false;
  }
  content.assign(static_cast<size_t>(std::min<uint64_t>(size, limit)), '\0');
  content.resize(ReadFully(h, 0, reinterpret_cast<uint8_t*>(content.data()), content.size()));
  CloseHandle(h);
  return true;
}

}  // namespace probex
