/*
 * Reads and writes line-based playlists of other players: PLS, ZPL, M3U, M3U8 and plain lists of
 * paths. Reading loads the bytes, picks the text encoding from a byte-order mark or the zero-byte
 * pattern of UTF-16 LE, splits the lines, takes each line's path by the list kind, and resolves it
 * against the list's own folder, dropping blank lines, comments and non-file addresses. Writing
 * builds CRLF lines per kind, encodes them as that kind expects and replaces the file atomically.
 * The public Read and Write functions each fix one kind.
 */
#include "foreign_formats.h"

#include "platform/local_path.h"

#include <QDir>
#include <QFileInfo>
#include <QStringConverter>
#include <QUrl>

#include "own_format.h"
#include "platform/atomic_file.h"
#include "platform/translate.h"

namespace vortaq::playlist {

namespace {

// Data shorter than n never matches.
bool StartsWith(QByteArrayView data, const char* bom, qsizetype n) {
  return data.size() >= n && memcmp(data.data(), bom, static_cast<size_t>(n)) == 0;
}

// UTF-16 LE without a byte-order mark shows as a zero in every second byte of
// its first line; anything else is 8-bit text.
bool LooksLikeUtf16Le(QByteArrayView data) {
  // Only full byte pairs are checked, at most 512 bytes: 7 bytes give n = 6 and the pairs (0,1),
  // (2,3), (4,5). A single byte is never UTF-16.
  const qsizetype n = std::min<qsizetype>(data.size() & ~qsizetype{1}, 512);
  if (n < 2) return false;
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    if (data[i + 1] != 0) return false;
    if (data[i] == '\n') break;
  }
  return true;
}

// A trailing odd byte cannot form a UTF-16 unit and is dropped: 9 bytes decode as 8.
QString Decode(QByteArrayView data, QStringConverter::Encoding encoding) {
  if (encoding == QStringConverter::Utf16LE || encoding == QStringConverter::Utf16BE)
    data = data.first(data.size() & ~qsizetype{1});
  QStringDecoder decode(encoding, QStringConverter::Flag::Stateless);
  return decode(data);
}

// 8-bit and UTF-8 lists name files by their bytes: a name that is not valid
// UTF-8 is carried as it is, so that it still finds its file.
QString DecodeList(ForeignKind kind, QByteArrayView data) {
  // The UTF-8 mark is checked first, then the two UTF-16 marks; an M3U8 list without a mark is
  // never guessed to be UTF-16.
  if (StartsWith(data, "\xEF\xBB\xBF", 3)) return PathFromLocal(data.sliced(3).toByteArray());
  if (StartsWith(data, "\xFF\xFE", 2)) return Decode(data.sliced(2), QStringConverter::Utf16LE);
  if (StartsWith(data, "\xFE\xFF", 2)) return Decode(data.sliced(2), QStringConverter::Utf16BE);
  if (kind != ForeignKind::kM3u8 && LooksLikeUtf16Le(data)) return Decode(data, QStringConverter::Utf16LE);
  return PathFromLocal(data.toByteArray());
}

// ".." steps above the root stay at the root, as the system resolves them.
QString FullPath(const QDir& folder, const QString& path) {
  // absoluteFilePath leaves an absolute path as it is. If cleaning leaves "/../x", the loop
  // removes "/.." and gives "/x"; a bare "/.." becomes "/".
  QString full = QDir::cleanPath(folder.absoluteFilePath(path));
  while (full.startsWith(QLatin1String("/../"))) full.remove(0, 3);
  if (full == QLatin1String("/..")) full = QStringLiteral("/");
  return full;
}

// "scheme://" as in "http://", not a file name such as "a://" would rarely be.
bool HasUrlScheme(QStringView text) {
  const qsizetype at = text.indexOf(QLatin1String("://"));
  if (at < 2) return false;
  for (qsizetype i = 0; i < at; ++i) {
    const QChar c = text[i];
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('+') &&
        c != QLatin1Char('-') && c != QLatin1Char('.'))
      return false;
  }
  return text[0].isLetter();
}

// Empty when the line names nothing: a blank line or a stream address.
QString PathOf(QStringView text, const QDir& folder) {
  // A file URL becomes its local path; any other scheme, or a file URL with no local path, yields
  // nothing.
  text = text.trimmed();
  if (text.isEmpty()) return QString();
  if (HasUrlScheme(text)) {
    const QUrl url(text.toString());
    if (!url.isLocalFile()) return QString();
    const QString local = url.toLocalFile();
    return local.isEmpty() ? QString() : FullPath(folder, local);
  }
  return FullPath(folder, text.toString());
}

// "File" and one or more digits, then "=".
qsizetype PlsValueStart(QStringView line) {
  // "File12=/a" gives 7 (case does not matter); "File=/a" and "Title1=x" give -1.
  if (!line.startsWith(QLatin1String("file"), Qt::CaseInsensitive)) return -1;
  qsizetype i = 4;
  while (i < line.size() && line[i].isDigit()) ++i;
  if (i == 4 || i >= line.size() || line[i] != QLatin1Char('=')) return -1;
  return i + 1;
}

QString PathLine(ForeignKind kind, QStringView line, const QDir& folder) {
  switch (kind) {
    case ForeignKind::kPls: {
      // Both calls trim the same view, so the offset found applies to the second.
      const qsizetype at = PlsValueStart(line.trimmed());
      return at < 0 ? QString() : PathOf(line.trimmed().mid(at), folder);
    }
    case ForeignKind::kZpl:
      // Only lines starting exactly with "nm=", untrimmed and case-sensitive, name files.
      return line.startsWith(QLatin1String("nm=")) ? PathOf(line.mid(3), folder) : QString();
    case ForeignKind::kM3u:
    case ForeignKind::kM3u8:
      // "#EXTM3U", "#EXTINF" and other comments.
      if (line.trimmed().startsWith(QLatin1Char('#'))) return QString();
      // Blank lines reach PathOf and come back empty.
      return PathOf(line, folder);
    case ForeignKind::kPlain:
      return PathOf(line, folder);
  }
  return QString();
}

bool HasLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QString ReadWith(ForeignKind kind, const QString& listFile, ListContents* out) {
  QByteArray bytes;
  // On a read error the message is returned and out is left untouched.
  if (QString error = ReadListBytes(listFile, &bytes); !error.isEmpty()) return error;
  const QFileInfo self(listFile);
  for (QString& path : ParseForeignList(kind, bytes, self.absolutePath())) {
    // A list naming itself would be read without end.
    if (path == self.absoluteFilePath()) continue;
    out->paths.push_back(std::move(path));
  }
  return QString();
}

QString WriteWith(ForeignKind kind, const QString& listFile, const Entries& entries) {
  // No entries means no file is written, and that counts as success.
  if (entries.empty()) return QString();
  if (!WriteFileAtomically(listFile,
                           FormatForeignList(kind, entries, QFileInfo(listFile).absolutePath())))
    return Tr("%1 に書き込めませんでした").arg(listFile);
  return QString();
}

}  // namespace

// Each line yields at most one path, in file order.
QStringList ParseForeignList(ForeignKind kind, const QByteArray& bytes, const QString& folder) {
  const QString text = DecodeList(kind, bytes);
  const QDir dir(folder);
  QStringList paths;
  ForEachLine(text, [&](QStringView line) {
    QString path = PathLine(kind, line, dir);
    if (!path.isEmpty()) paths.push_back(std::move(path));
  });
  return paths;
}

QByteArray FormatForeignList(ForeignKind kind, const Entries& entries, const QString& folder) {
  const QDir dir(folder);
  QString text;
  text.reserve(static_cast<qsizetype>(entries.size()) * 64);
  // Numbers count only written entries, so a skipped entry leaves no gap: three entries with a
  // line break in the middle one give File1 and File2.
  int number = 0;
  for (const Entry& e : entries) {
    // A path with a line break cannot be kept in a line-based list.
    if (HasLineBreak(e.path())) continue;
    switch (kind) {
      case ForeignKind::kPls:
        text += QStringLiteral("File%1=").arg(++number) + e.path() + QLatin1String("\r\n");
        break;
      case ForeignKind::kZpl:
        // Each ZPL entry takes three lines.
        text += QLatin1String("nm=") + e.path() + QLatin1String("\r\ndr=0\r\nbr!\r\n");
        break;
      case ForeignKind::kPlain:
        text += e.path() + QLatin1String("\r\n");
        break;
      case ForeignKind::kM3u:
      case ForeignKind::kM3u8:
        // Only M3U and M3U8 write paths relative to the list's folder; the other kinds write them
        // as stored.
        text += dir.relativeFilePath(e.path()) + QLatin1String("\r\n");
        break;
    }
  }
  switch (kind) {
    case ForeignKind::kPls:
    case ForeignKind::kZpl: {
      // PLS and ZPL are written as UTF-16 LE with its mark, M3U8 as local bytes behind the UTF-8
      // mark, plain and M3U as local bytes with no mark.
      QStringEncoder encode(QStringEncoder::Utf16LE);
      return QByteArray("\xFF\xFE", 2) + QByteArray(encode(text));
    }
    case ForeignKind::kM3u8:
      return QByteArray("\xEF\xBB\xBF", 3) + LocalFromPath(text);
    case ForeignKind::kPlain:
    case ForeignKind::kM3u:
      break;
  }
  return LocalFromPath(text);
}

// Sniffing follows plain-list rules, so unmarked UTF-16 LE is still recognised.
QString SniffListText(QByteArrayView head) { return DecodeList(ForeignKind::kPlain, head); }

QString ReadPlsList(const QString& f, ListContents* out) { return ReadWith(ForeignKind::kPls, f, out); }
QString ReadPlainList(const QString& f, ListContents* out) { return ReadWith(ForeignKind::kPlain, f, out); }
QString ReadZplList(const QString& f, ListContents* out) { return ReadWith(ForeignKind::kZpl, f, out); }
QString ReadM3uList(const QString& f, ListContents* out) { return ReadWith(ForeignKind::kM3u, f, out); }
QString ReadM3u8List(const QString& f, ListContents* out) { return ReadWith(ForeignKind::kM3u8, f, out); }

QString WritePlsList(const QString& f, const Entries& e) { return WriteWith(ForeignKind::kPls, f, e); }
QString WritePlainList(const QString& f, const Entries& e) { return WriteWith(ForeignKind::kPlain, f, e); }
QString WriteZplList(const QString& f, const Entries& e) { return WriteWith(ForeignKind::kZpl, f, e); }
QString WriteM3uList(const QString& f, const Entries& e) { return WriteWith(ForeignKind::kM3u, f, e); }
QString WriteM3u8List(const QString& f, const Entries& e) { return WriteWith(ForeignKind::kM3u8, f, e); }

}  // namespace vortaq::playlist
