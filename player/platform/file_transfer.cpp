/*
 * Copies or moves a list of files into a folder, reporting progress and asking about name
 * collisions through TransferHooks. TransferFiles runs over the sources in order and fills in one
 * TransferResult per source. A move tries a rename first and copies only when the source is on
 * another file system. CopyFile writes into a hidden temporary file beside the target and gives it
 * the target's name only after the data is flushed. A cancel from either hook marks the current
 * file and all later files as cancelled.
 */
#include "file_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "file_ops.h"
#include "local_path.h"
#include "platform/translate.h"

namespace vortaq {

namespace {

// Read/write chunk of 1 MiB. Progress is reported once per chunk.
constexpr qint64 kChunk = 1 << 20;

// Shared byte and file counters for the whole run. hooks is held by reference and must outlive the
// run. report returns false to cancel, and with no progress hook it always continues.
struct Progress {
  const TransferHooks& hooks;
  qint64 done = 0, total = 0;
  int filesDone = 0, filesTotal = 0;
  bool report() { return !hooks.progress || hooks.progress(done, total, filesDone, filesTotal); }
};

QString ErrnoText(int error) { return QString::fromLocal8Bit(strerror(error)); }

enum class CopyEnd { kDone, kFailed, kCancelled };

// Copies into a temporary file beside target, then gives it target's name:
// either only when the name is free, or replacing it (after the user agreed).
CopyEnd CopyFile(const QString& source, const QString& target, bool replace, Progress& p, QString* error) {
  const QByteArray src = LocalFromPath(source);
  const int in = open(src.constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = ErrnoText(errno);
    return CopyEnd::kFailed;
  }
  struct stat st;
  fstat(in, &st);
  // The temp file sits in the target's folder, so the final rename never crosses file systems.
  // mkostemp replaces the XXXXXX in place, so temp then holds the real name.
  QByteArray temp = LocalFromPath(QFileInfo(target).absolutePath() + QStringLiteral("/.vortaq-copy-XXXXXX"));
  const int out = mkostemp(temp.data(), O_CLOEXEC);
  if (out < 0) {
    *error = ErrnoText(errno);
    close(in);
    return CopyEnd::kFailed;
  }
  CopyEnd end = CopyEnd::kDone;
  QByteArray buffer(kChunk, Qt::Uninitialized);
  for (;;) {
    const ssize_t got = read(in, buffer.data(), static_cast<size_t>(buffer.size()));
    // An interrupted read is retried, not counted as a failure.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = ErrnoText(errno);
      end = CopyEnd::kFailed;
      break;
    }
    if (got == 0) break;
    ssize_t written = 0;
    while (written < got) {
      const ssize_t w = write(out, buffer.constData() + written, static_cast<size_t>(got - written));
      if (w < 0 && errno == EINTR) continue;
      // A zero-byte write would loop forever, so it ends the chunk as a short write.
      if (w <= 0) break;
      written += w;
    }
    if (written != got) {
      *error = ErrnoText(errno ? errno : ENOSPC);
      end = CopyEnd::kFailed;
      break;
    }
    p.done += got;
    // Cancelling is checked only between chunks, after the bytes are counted.
    if (!p.report()) {
      end = CopyEnd::kCancelled;
      break;
    }
  }
  close(in);
  // The source's permission bits are copied only onto a finished copy.
  if (end == CopyEnd::kDone) fchmod(out, st.st_mode & 07777);
  // The data is flushed before the target name can point at it.
  if (end == CopyEnd::kDone && fsync(out) != 0) {
    *error = ErrnoText(errno);
    end = CopyEnd::kFailed;
  }
  // A close error counts only if nothing failed earlier, so the first error is the one kept.
  if (close(out) != 0 && end == CopyEnd::kDone) {
    *error = ErrnoText(errno);
    end = CopyEnd::kFailed;
  }
  const QString tempPath = PathFromLocal(temp);
  if (end == CopyEnd::kDone) {
    // When replacing, plain rename overwrites the target atomically. Otherwise RenameNoReplace
    // fails if a file took the name while the copy ran.
    const bool named = replace ? rename(temp.constData(), LocalFromPath(target).constData()) == 0
                               : RenameNoReplace(tempPath, target);
    if (!named) {
      *error = ErrnoText(errno);
      end = CopyEnd::kFailed;
    }
  }
  // On any failure or cancel the partial temp file is removed, and the target is left as it was.
  if (end != CopyEnd::kDone) unlink(temp.constData());
  return end;
}

}  // namespace

std::vector<TransferResult> TransferFiles(const QStringList& sources, const QString& folder, bool move,
                                          const TransferHooks& hooks) {
  // Results are indexed like sources.
  std::vector<TransferResult> results(static_cast<size_t>(sources.size()));
  Progress p{hooks};
  p.filesTotal = static_cast<int>(sources.size());
  // Sources that aren't regular files add 0 to the byte total.
  for (const QString& s : sources) p.total += std::max<qint64>(0, RegularFileSize(s));
  bool cancelled = false;
  for (qsizetype i = 0; i < sources.size(); ++i) {
    TransferResult& r = results[static_cast<size_t>(i)];
    if (cancelled) {
      r.outcome = TransferResult::kCancelled;
      continue;
    }
    const QString source = sources[i];
    const QFileInfo info(source);
    const QString target = folder + (folder.endsWith(QLatin1Char('/')) ? "" : "/") + info.fileName();
    const qint64 size = std::max<qint64>(0, RegularFileSize(source));
    const qint64 before = p.done;
    auto finish = [&](TransferResult::Outcome outcome) {
      r.outcome = outcome;
      // Progress is set to the file's full size whatever the outcome, which corrects a partial
      // copy. For example, before = 10 MB, size = 4 MB, and a failure after 1 MB gives done = 14
      // MB.
      p.done = before + size;
      ++p.filesDone;
      // A cancel here keeps this file's outcome and cancels only the files after it.
      if (!p.report()) cancelled = true;
    };
    if (RegularFileSize(source) < 0) {
      r.error = Tr("%1: ファイルがありません").arg(source);
      finish(TransferResult::kFailed);
      continue;
    }
    // Copying a file onto itself would replace it with its own temp copy, so this is refused.
    if (QFileInfo(target).absoluteFilePath() == info.absoluteFilePath()) {
      r.error = Tr("%1: 元と先が同じです").arg(source);
      finish(TransferResult::kFailed);
      continue;
    }
    bool replace = false;
    if (PathExists(target)) {
      // The hook is told whether more files follow. With no hook, a collision skips the file.
      const Collision c = hooks.collision ? hooks.collision(target, i + 1 < sources.size()) : Collision::kSkip;
      if (c == Collision::kCancel) {
        cancelled = true;
        // A cancelled file skips finish, so filesDone and the byte count don't advance for it.
        r.outcome = TransferResult::kCancelled;
        continue;
      }
      if (c == Collision::kSkip) {
        finish(TransferResult::kSkipped);
        continue;
      }
      replace = true;
    }
    if (move) {
      const QByteArray from = LocalFromPath(source), to = LocalFromPath(target);
      // The same replace rule as in CopyFile applies to a same-file-system move.
      const bool renamed = replace ? rename(from.constData(), to.constData()) == 0 : RenameNoReplace(source, target);
      if (renamed) {
        r.target = target;
        finish(TransferResult::kDone);
        continue;
      }
      // Only EXDEV, meaning another file system, falls through to copy-then-delete.
      if (errno != EXDEV) {
        r.error = QStringLiteral("%1: %2").arg(source, ErrnoText(errno));
        finish(TransferResult::kFailed);
        continue;
      }
    }
    QString error;
    const CopyEnd end = CopyFile(source, target, replace, p, &error);
    // A cancelled copy has already removed its temp file. Nothing more is counted.
    if (end == CopyEnd::kCancelled) {
      cancelled = true;
      r.outcome = TransferResult::kCancelled;
      continue;
    }
    if (end == CopyEnd::kFailed) {
      r.error = QStringLiteral("%1: %2").arg(source, error);
      finish(TransferResult::kFailed);
      continue;
    }
    // The copy is complete and closed: only now may the source go.
    if (move && !RemoveFile(source)) {
      r.error = Tr("%1: 移動元を削除できませんでした").arg(source);
      r.target = target;  // copied; the source is still there too
      finish(TransferResult::kFailed);
      continue;
    }
    r.target = target;
    finish(TransferResult::kDone);
  }
  return results;
}

}  // namespace vortaq
