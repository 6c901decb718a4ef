// FileReader's platform part on POSIX: open(2) and pread(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "file_reader.h"
#include "probex.h"
#include "text.h"

namespace probex {

bool FileReader::Open(const char16_t* path) {
  Close();
  // Any previous file has already been closed. A null path, or one with no terminator within
  // PROBEX_PATH_UNITS units, is refused before any conversion.
  if (!path || Utf16Length(path, PROBEX_PATH_UNITS) >= PROBEX_PATH_UNITS) return false;
  std::string name = Utf16ToUtf8(path, PROBEX_PATH_UNITS);
  if (name.empty()) return false;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not block the open
  if (fd < 0) return false;
  struct stat st;
  // Directories and devices have no size to walk.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  handle_ = fd;
  // The size is taken once here, so growth after the open is never read.
  ResetState(static_cast<uint64_t>(st.st_size));
  return true;
}

bool FileReader::Close() {
  // Returns false when nothing was open. Zeroing cacheLength_ keeps the next file from hitting
  // stale cached bytes, while the buffer itself is kept.
  if (handle_ == kClosed) return false;
  bool ok = ::close(static_cast<int>(handle_)) == 0;
  handle_ = kClosed;
  cacheLength_ = 0;
  return ok;
}

namespace {

// pread leaves the descriptor's own offset alone. The loop retries after EINTR and stops at end of
// file (0) or on any other error, returning the bytes it actually got.
size_t ReadFully(int fd, uint64_t offset, uint8_t* dst, size_t count) {
  size_t done = 0;
  while (done < count) {
    ssize_t n = ::pread(fd, dst + done, count - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

FileStamp StampFrom(const struct stat& st) {
  FileStamp stamp;
  stamp.device = static_cast<uint64_t>(st.st_dev);
  stamp.inode = static_cast<uint64_t>(st.st_ino);
  stamp.size = static_cast<uint64_t>(st.st_size);
  stamp.modifiedSeconds = st.st_mtim.tv_sec;
  stamp.modifiedNanoseconds = st.st_mtim.tv_nsec;
  stamp.changedSeconds = st.st_ctim.tv_sec;
  stamp.changedNanoseconds = st.st_ctim.tv_nsec;
  return stamp;
}

}  // namespace

size_t FileReader::ReadAt(uint64_t offset, uint8_t* dst, size_t count) {
  return ReadFully(static_cast<int>(handle_), offset, dst, count);
}

bool StampFile(const std::string& path, FileStamp& stamp) {
  struct stat st;
  // stat follows symbolic links; anything that is not a regular file gives false.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  stamp = StampFrom(st);
  return true;
}

bool ReadWholeFile(const std::string& path, size_t limit, std::string& content, FileStamp& stamp) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  stamp = StampFrom(st);
  // At most limit bytes are read. The content is then shrunk to what was actually read, so a file
  // that shrinks after fstat yields shorter content, while the stamp still describes the state
  // before the read.
  uint64_t want = std::min<uint64_t>(static_cast<uint64_t>(st.st_size), limit);
  content.assign(static_cast<size_t>(want), '\0');
  content.resize(ReadFully(fd, 0, reinterpret_cast<uint8_t*>(content.data()), content.size()));
  ::close(fd);
  return true;
}

}  // namespace probex
