/*
 * Thin POSIX wrappers that work on a path's local bytes from LocalFromPath rather than through
 * Qt's file classes. They cover a rename that won't overwrite, write-bit queries and changes,
 * existence and size checks, and turning errno values into user-facing text. FileProblem combines
 * stat, open and FileErrorText to explain why a file can't be read.
 */
#include "file_ops.h"

#include "local_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include "platform/translate.h"

namespace vortaq {

bool RenameNoReplace(const QString& from, const QString& to) {
  const QByteArray a = LocalFromPath(from);
  const QByteArray b = LocalFromPath(to);
  // The atomic path: the kernel refuses the rename with EEXIST when the target exists.
  if (renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
    return true;
  // Falls back only when the flag itself is unsupported. EEXIST and every other error are real
  // failures.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // link(2) refuses an existing target just as RENAME_NOREPLACE does.
  if (link(a.constData(), b.constData()) != 0) return false;
  if (unlink(a.constData()) != 0) {
    // Undoes the new link so the file keeps only its original name.
    unlink(b.constData());
    return false;
  }
  return true;
}

bool IsReadOnly(const QString& path) {
  struct stat st;
  if (stat(LocalFromPath(path).constData(), &st) != 0) return false;
  // Every class must lack write permission. For example, 0644 is writable and 0444 is read-only.
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

int WriteBits(const QString& path) {
  struct stat st;
  if (stat(LocalFromPath(path).constData(), &st) != 0) return -1;
  return static_cast<int>(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));
}

bool SetReadOnly(const QString& path, bool readOnly, int writeBits) {
  const QByteArray p = LocalFromPath(path);
  struct stat st;
  if (stat(p.constData(), &st) != 0) return false;
  // Keeps the setuid, setgid and sticky bits along with the permission bits.
  mode_t mode = st.st_mode & 07777;
  const mode_t bits = static_cast<mode_t>(writeBits) & (S_IWUSR | S_IWGRP | S_IWOTH);
  // Clearing removes all three write bits. Setting adds writeBits, or the owner's bit when it is
  // 0: mode 0444 with writeBits 0220 becomes 0664.
  mode = readOnly ? mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : mode | (bits ? bits : S_IWUSR);
  return chmod(p.constData(), mode) == 0;
}

bool PathExists(const QString& path) {
  struct stat st;
  // Because lstat doesn't follow links, a dangling symbolic link still counts as existing.
  return lstat(LocalFromPath(path).constData(), &st) == 0;
}

qint64 RegularFileSize(const QString& path) {
  struct stat st;
  // Directories, devices and FIFOs give -1, as does a failed stat.
  if (stat(LocalFromPath(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<qint64>(st.st_size);
}

bool RemoveFile(const QString& path) { return unlink(LocalFromPath(path).constData()) == 0; }

QString FileErrorText(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Tr("ファイルが見つかりません");
    case EISDIR: return Tr("フォルダです");
    case EACCES:
    case EPERM: return Tr("アクセス権がありません");
    case EEXIST:
    case ENOTEMPTY: return Tr("同じ名前のファイルが既にあります");
    case EROFS: return Tr("書き込みできない場所です");
    case ENAMETOOLONG: return Tr("名前が長すぎます");
    case EXDEV: return Tr("別のドライブへは名前の変更で移せません");
    case EBUSY: return Tr("使用中です");
    // Any other errno falls back to the C library's message, decoded from the local encoding.
    default: return QString::fromLocal8Bit(strerror(error));
  }
}

QString FileProblem(const QString& path) {
  const QByteArray local = LocalFromPath(path);
  struct stat st;
  if (stat(local.constData(), &st) != 0) return FileErrorText(errno);
  if (S_ISDIR(st.st_mode)) return FileErrorText(EISDIR);
  // O_NONBLOCK keeps the open from waiting on a FIFO with no writer. The descriptor only proves
  // that the file can be opened.
  const int fd = open(local.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return FileErrorText(errno);
  close(fd);
  return QString();
}

}  // namespace vortaq
