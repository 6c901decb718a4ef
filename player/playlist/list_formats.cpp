/*
 * Keeps one table of playlist formats, each row pairing a detection code and an extension with its
 * reader, its writer and the caption for its write errors, and answers lookups by code, by
 * extension or by position in the save dialog's filter order. Detection by content looks at the
 * first non-blank line of a list's head. It replaces the name-based guess only when that line
 * plainly marks a format. Byte reading goes through ReadListBytes, which bounds the file size, and
 * writing goes through WriteList, which skips empty lists. The autosave pair keeps the list
 * between runs in the own format and removes the file when the list is empty.
 */
#include "list_formats.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "foreign_formats.h"
#include "own_format.h"
#include "probex_formats.h"
#include "platform/translate.h"

namespace vortaq::playlist {

namespace {

namespace pf = probex::format;

// In the order of the save dialog's filters.
const ListFormat kFormats[] = {
    {pf::kPlaylistVrtql, ".vrtql", VQ_TR_NOOP("*.vrtqlの書込時エラー"), ReadOwnList, WriteOwnList},
    {pf::kPlaylistPls, ".pls", VQ_TR_NOOP("*.plsの書込時エラー"), ReadPlsList, WritePlsList},
    {pf::kPlaylistLst, ".lst", VQ_TR_NOOP("*.lst,*.bslの書込時エラー"), ReadPlainList, WritePlainList},
    {pf::kPlaylistZpl, ".zpl", VQ_TR_NOOP("*.zplの書込時エラー"), ReadZplList, WriteZplList},
    {pf::kPlaylistBsl, ".bsl", VQ_TR_NOOP("*.lst,*.bslの書込時エラー"), ReadPlainList, WritePlainList},
    {pf::kPlaylistM3u, ".m3u", VQ_TR_NOOP("*.m3uの書込時エラー"), ReadM3uList, WriteM3uList},
    {pf::kPlaylistM3u8, ".m3u8", VQ_TR_NOOP("*.m3u8の書込時エラー"), ReadM3u8List, WriteM3u8List},
};

}  // namespace

// Linear search over the rows; the first row with the code wins.
const ListFormat* FindListFormat(int formatId) {
  for (const ListFormat& f : kFormats)
    if (f.formatId == formatId) return &f;
  return nullptr;
}

// The extension must carry its dot, and case is ignored, so ".PLS" finds the ".pls" row while
// "pls" finds nothing.
const ListFormat* FindListFormatByExtension(const QString& extension) {
  for (const ListFormat& f : kFormats)
    if (extension.compare(QLatin1String(f.extension), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

const ListFormat* ListFormatAt(int index) {
  // The index is checked against the table's size, so any index outside it gives nullptr rather
  // than reading past the array.
  if (index < 0 || index >= static_cast<int>(std::size(kFormats))) return nullptr;
  return &kFormats[index];
}

int ListFormatCount() { return static_cast<int>(std::size(kFormats)); }

// A range test on the codes, from the own format's code to the ".m3u8" code, rather than a search
// of kFormats.
bool IsListFormat(int formatId) {
  return formatId >= probex::format::kPlaylistVrtql && formatId <= probex::format::kPlaylistM3u8;
}

const ListFormat* ListFormatByContent(const QByteArray& head, const ListFormat* byName) {
  const QString text = SniffListText(head);
  QStringView first;
  // The split is on '\n' only; trimming then strips the '\r' of CRLF lines and any indentation,
  // and blank lines are passed over until the first line with text.
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    line = line.trimmed();
    if (!line.isEmpty()) {
      first = line;
      break;
    }
  }
  // A head that is empty or all blank shows no format, so the name decides.
  if (first.isEmpty()) return byName;
  // -1 stands for "no name-based format" so the ".m3u" tests below cannot match it.
  const int byNameId = byName ? byName->formatId : -1;
  // Ours are written without the header, from "File1=" on.
  static const QRegularExpression plsEntry(QStringLiteral("^File[0-9]+="), QRegularExpression::CaseInsensitiveOption);
  // Either the standard header or a bare "FileN=" line means ".pls", whatever the name; for
  // example "file12=a.mp3" matches, because case is ignored.
  if (first.compare(QLatin1String("[playlist]"), Qt::CaseInsensitive) == 0 || plsEntry.match(first).hasMatch())
    return FindListFormat(pf::kPlaylistPls);
  if (first.startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive)) {
    // "#EXTM3U" fits both ".m3u" kinds, so a name that already says one of them is kept. Otherwise
    // a UTF-8 byte order mark at the start of the raw bytes picks ".m3u8". The sniffed text is not
    // used for this test.
    if (byNameId == pf::kPlaylistM3u || byNameId == pf::kPlaylistM3u8) return byName;
    return FindListFormat(head.startsWith("\xEF\xBB\xBF") ? pf::kPlaylistM3u8 : pf::kPlaylistM3u);
  }
  // A first line starting "nm=" is taken as ".zpl".
  if (first.startsWith(QLatin1String("nm="), Qt::CaseInsensitive)) return FindListFormat(pf::kPlaylistZpl);
  // The own format: every line a quoted path, detail and size.
  if (first.startsWith(QLatin1Char('"')) && first.endsWith(QLatin1Char('"')) &&
      first.count(QLatin1String("\",\"")) >= 2)
    return FindListFormat(pf::kPlaylistVrtql);
  // Plain lists have no mark of their own: a list named as another kind that
  // shows none of theirs is left to its name.
  return byName;
}

const ListFormat* ListFormatForFile(const QString& listFile, const ListFormat* byName) {
  QFile file(listFile);
  // A file that cannot be opened is left to its name.
  if (!file.open(QIODevice::ReadOnly)) return byName;
  // Only the first 4096 bytes are sniffed.
  return ListFormatByContent(file.read(4096), byName);
}

QString WriteList(const ListFormat& format, const QString& listFile, const Entries& entries) {
  // With no entries the writer is not called and "" is returned, so the caller sees success and
  // any file already at the path stays untouched.
  if (entries.empty()) return QString();
  return format.write(listFile, entries);
}

QString ReadListBytes(const QString& listFile, QByteArray* bytes) {
  QFile file(listFile);
  if (!file.open(QIODevice::ReadOnly)) return file.errorString();
  // The size is checked before reading. The read is also capped at the limit, so a file that grows
  // after the check still yields no more than kMaxListFileBytes.
  if (file.size() > kMaxListFileBytes)
    return Tr("%1: リストファイルが大きすぎます").arg(listFile);
  *bytes = file.read(kMaxListFileBytes);
  // An empty result counts as a failure only when the device reports an error; an empty file gives
  // empty bytes and "".
  if (bytes->isEmpty() && file.error() != QFileDevice::NoError) return file.errorString();
  return QString();
}

bool SaveAutosave(const QString& listFile, const Entries& entries) {
  // An empty list succeeds when there is no file or the removal works; it fails only when an
  // existing file cannot be removed.
  if (entries.empty()) return !QFile::exists(listFile) || QFile::remove(listFile);
  // On a first run the settings folder may not be there yet.
  QDir().mkpath(QFileInfo(listFile).absolutePath());
  // Success is the writer returning no message.
  return WriteOwnList(listFile, entries).isEmpty();
}

Entries LoadAutosave(const QString& listFile) {
  ListContents contents;
  // A missing file gives no entries. Read errors are dropped, so an unreadable file gives whatever
  // the reader left in contents, which is empty here.
  if (!QFile::exists(listFile)) return {};
  ReadOwnList(listFile, &contents);
  return std::move(contents.entries);
}

}  // namespace vortaq::playlist
