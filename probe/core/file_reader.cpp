// The reader's own logic; opening, positioned reads and stamps are the
// platform's (file_reader_posix.cpp, file_reader_windows.cpp).
#include "file_reader.h"

#include <cstring>
#include <limits>

namespace probex {

FileReader::~FileReader() { Close(); }

// Called on each open: the cache is emptied and the read-ahead drops back to 4 KiB, so a new file
// does not inherit the last one's growth.
void FileReader::ResetState(uint64_t size) {
  size_ = size;
  position_ = 0;
  atEnd_ = false;
  cacheStart_ = 0;
  cacheLength_ = 0;
  readAhead_ = kFirstReadAhead;
}

// The arithmetic is unsigned and wraps. For example, origin 2 with offset -10 on a 100-byte file
// gives position 90. An unknown origin keeps the position, but atEnd_ is already cleared.
void FileReader::Seek(int64_t offset, int origin) {
  atEnd_ = false;
  switch (origin) {
    case 0: position_ = static_cast<uint64_t>(offset); break;
    case 1: position_ += static_cast<uint64_t>(offset); break;
    case 2: position_ = size_ + static_cast<uint64_t>(offset); break;
    default: return;
  }
  if (position_ >= size_) atEnd_ = true;
}

void FileReader::Rewind() {
  position_ = 0;
  atEnd_ = false;
}

size_t FileReader::Read(void* buffer, size_t count, bool advance) {
  // A position past what a signed 64-bit file offset can address is a failed
  // positioning.
  if (!IsOpen() || position_ > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    atEnd_ = true;
    return 0;
  }
  uint8_t* out = static_cast<uint8_t*>(buffer);
  size_t got = 0;
  if (count > 0 && position_ < size_) {
    uint64_t available = size_ - position_;
    size_t want = count < available ? count : static_cast<size_t>(available);
    // A read of 64 KiB or more bypasses the cache and leaves it as it was.
    if (want >= kBufferSize) {
      got = ReadAt(position_, out, want);
    } else {
      // It is a hit only when the whole request lies inside the cached range.
      bool cached = position_ >= cacheStart_ && position_ + want <= cacheStart_ + cacheLength_;
      if (!cached) {
        if (!cache_) cache_.reset(new uint8_t[kBufferSize]);  // no need to zero what is read over
        // Each refill reads at least want bytes. The read-ahead grows 4, 8, 16, 32, then 64 KiB
        // and stays there; since want is under kBufferSize, fill always fits the cache.
        size_t fill = want > readAhead_ ? want : readAhead_;
        if (readAhead_ < kBufferSize) readAhead_ *= 2;
        cacheStart_ = position_;
        cacheLength_ = ReadAt(position_, cache_.get(), fill);
      }
      uint64_t skip = position_ - cacheStart_;
      // A short refill at the end of the file or on an error can leave fewer bytes than wanted, so
      // got may be less than want.
      size_t have = skip < cacheLength_ ? cacheLength_ - static_cast<size_t>(skip) : 0;
      got = want < have ? want : have;
      if (got) std::memcpy(out, cache_.get() + skip, got);
    }
  }
  // A peek leaves both the position and atEnd_ untouched.
  if (advance) {
    position_ += got;
    if (position_ >= size_) atEnd_ = true;
  }
  return got;
}

uint8_t FileReader::ReadByte() {
  uint8_t b = 0;
  Read(&b, 1, true);
  return b;
}

}  // namespace probex
