/*
 * Tests how playlists in other players' formats are recognised, written and read back.
 * ListFormatByContent picks a format from a file's first bytes and falls back to the format given
 * for its name. WriteList and each format's read callback are run as a round trip in a temporary
 * directory. ParseForeignList turns raw bytes plus a base folder into absolute paths. The helpers
 * build UTF-16 bytes and write raw files, so the tests control every byte, including names that
 * are not UTF-8 and a file-size limit that makes a write fail part way.
 */
#include "playlist/foreign_formats.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/local_path.h"
#include "player_fixture.h"
#include "playlist/list_formats.h"
#include "probex_formats.h"

namespace vortaq::playlist {
namespace {

namespace pf = probex::format;

// Copies QString's UTF-16 code units as they lie in memory, after the FF FE byte order mark unless
// bom is false; e.g. "ab" gives the 6 bytes FF FE 61 00 62 00 here.
QByteArray Utf16(const QString& text, bool bom = true) {
  QByteArray bytes = bom ? QByteArray("\xFF\xFE", 2) : QByteArray();
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  return bytes;
}

// Writes the bytes with no text conversion. The ASSERTs leave only this helper on failure, so the
// calling test goes on and fails later on the content.
void Put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// Each case pairs a file's first bytes with the format its name would pick (byName) and the one
// that must win. A [playlist] line, #EXTM3U, nm= lines or the program's own quoted layout
// overrides the name. Content with no such mark keeps the name's format.
TEST(PlaylistForeignFormatTest, AListIsReadForWhatItHoldsWhateverItsName) {
  // The program's own line layout: a quoted path, detail and size separated by commas. Inside
  // UTF-16 it must be recognised even under a .pls name.
  const QString own = QStringLiteral("\"a.mp3\",\"MPEG1 Layer3\",\"1,234\"\r\n");
  struct Case {
    QByteArray head;
    int byName, expected;
  } cases[] = {
      {"[playlist]\r\nFile1=/m/a.mp3\r\n", pf::kPlaylistVrtql, pf::kPlaylistPls},
      {Utf16("File1=/m/a.mp3\r\nFile2=/m/b.mp3\r\n"), pf::kPlaylistVrtql, pf::kPlaylistPls},  // ours: no header
      {"\xEF\xBB\xBF#EXTM3U\n/m/a.mp3\n", pf::kPlaylistLst, pf::kPlaylistM3u8},
      {"#EXTM3U\n/m/a.mp3\n", pf::kPlaylistM3u8, pf::kPlaylistM3u8},  // the name picks between the two
      {Utf16("nm=/m/a.mp3\r\ndr=0\r\n"), pf::kPlaylistM3u, pf::kPlaylistZpl},
      {Utf16(own), pf::kPlaylistPls, pf::kPlaylistVrtql},
      {"/m/a.mp3\n/m/b.mp3\n", pf::kPlaylistM3u, pf::kPlaylistM3u},  // no mark: the name holds
      {"", pf::kPlaylistBsl, pf::kPlaylistBsl},
  };
  for (const Case& c : cases) {
    // FindListFormat turns the id into the fallback format. The result must not be null, even for
    // empty content, which keeps the fallback.
    const ListFormat* f = ListFormatByContent(c.head, FindListFormat(c.byName));
    ASSERT_NE(f, nullptr) << c.head.toStdString();
    EXPECT_EQ(f->formatId, c.expected) << c.head.toStdString();
  }
}

// Round trip for each writable format: write four entries, compare the exact bytes, then read them
// back. The entry whose name holds a newline appears in no file, so only a, b and c come out.
TEST(PlaylistForeignFormatTest, WritersLayOutEachFormat) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath("M"));
  Entries entries;
  entries.emplace_back(root + "/M/a.mp3", "d", "1");
  entries.emplace_back(root + "/M/sub/b 日本.mp3", "d", "2");
  entries.emplace_back(root + "/c.mp3", "d", "3");
  entries.emplace_back(root + "/M/bad\nname.mp3", "d", "4");  // no line can hold it
  const QString a = root + "/M/a.mp3", b = root + "/M/sub/b 日本.mp3", c = root + "/c.mp3";
  // pls and zpl are UTF-16 with a mark and absolute paths, lst and bsl absolute paths in the local
  // 8-bit encoding. m3u and m3u8 hold paths relative to the list's folder M, so c.mp3 one level up
  // becomes ../c.mp3. m3u8 is UTF-8 with a mark.
  struct Case {
    int formatId;
    QByteArray bytes;
  } cases[] = {
      {pf::kPlaylistPls, Utf16("File1=" + a + "\r\nFile2=" + b + "\r\nFile3=" + c + "\r\n")},
      {pf::kPlaylistLst, (a + "\r\n" + b + "\r\n" + c + "\r\n").toLocal8Bit()},
      {pf::kPlaylistZpl, Utf16("nm=" + a + "\r\ndr=0\r\nbr!\r\nnm=" + b + "\r\ndr=0\r\nbr!\r\nnm=" + c +
                               "\r\ndr=0\r\nbr!\r\n")},
      {pf::kPlaylistBsl, (a + "\r\n" + b + "\r\n" + c + "\r\n").toLocal8Bit()},
      {pf::kPlaylistM3u, QStringLiteral("a.mp3\r\nsub/b 日本.mp3\r\n../c.mp3\r\n").toLocal8Bit()},
      {pf::kPlaylistM3u8, "\xEF\xBB\xBF" + QStringLiteral("a.mp3\r\nsub/b 日本.mp3\r\n../c.mp3\r\n").toUtf8()},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.formatId);
    const ListFormat* format = FindListFormat(k.formatId);
    ASSERT_NE(format, nullptr);
    // The list sits in M, which is the folder the relative m3u lines above are measured from.
    const QString list = root + "/M/list" + format->extension;
    ASSERT_EQ(WriteList(*format, list, entries), "");
    EXPECT_EQ(test::ReadAll(list), k.bytes);
    ListContents read;
    ASSERT_EQ(format->read(list, &read), "");
    // Reading yields resolved absolute paths only. No entries with details are returned for these
    // formats.
    EXPECT_EQ(read.paths, (QStringList{a, b, c}));
    EXPECT_TRUE(read.entries.empty());
  }
}

// The ".pls" layout under a ".m3u" name is read as ".m3u": its lines are
// relative names that start with "File1=".
TEST(PlaylistForeignFormatTest, PlsContentUnderM3uName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString list = dir.path() + "/x.m3u";
  Entries entries{Entry(dir.path() + "/a.mp3", "", "")};
  // The pls writer is used whatever the target's extension, so x.m3u holds UTF-16 pls bytes.
  ASSERT_EQ(WriteList(*FindListFormat(pf::kPlaylistPls), list, entries), "");
  ListContents read;
  ASSERT_EQ(FindListFormatByExtension(".m3u")->read(list, &read), "");
  // The decoded line File1=/…/a.mp3 does not start with a slash, so the m3u reader treats it as
  // relative and joins it to the list's folder.
  EXPECT_EQ(read.paths, QStringList{dir.path() + "/File1=" + dir.path() + "/a.mp3"});
}

// ParseForeignList gets the kind, the raw bytes and /lists, the folder that relative names are
// joined to.
TEST(PlaylistForeignFormatTest, ListsWrittenByOthers) {
  const QString f = "/lists";
  struct Case {
    const char* what;
    ForeignKind kind;
    QByteArray bytes;
    QStringList paths;
  } cases[] = {
      {"8-bit pls with the standard keys", ForeignKind::kPls,
       "[playlist]\nNumberOfEntries=2\nFile1=a.mp3\nTitle1=Song\nLength1=215\n"
       "File2=/x/b.mp3\r\nVersion=2\n",
       {"/lists/a.mp3", "/x/b.mp3"}},
      {"pls in UTF-16 without a mark", ForeignKind::kPls, Utf16("[playlist]\r\nfile1=日本.mp3\r\n", false),
       {"/lists/日本.mp3"}},
      {"pls in UTF-8 with a mark", ForeignKind::kPls, "\xEF\xBB\xBF" + QStringLiteral("File1=é.mp3").toUtf8(),
       {"/lists/é.mp3"}},
      {"pls in UTF-16 BE", ForeignKind::kPls, QByteArray("\xFE\xFF\0F\0i\0l\0e\0001\0=\0a", 16), {"/lists/a"}},
      {"8-bit zpl", ForeignKind::kZpl, "nm=a.mp3\ndr=0\nbr!\nNM=no\n nm=no\n", {"/lists/a.mp3"}},
      {"m3u with extended lines and URLs", ForeignKind::kM3u,
       "#EXTM3U\n#EXTINF:215,Song\n../a.mp3\n\n   \nfile:///x/b%20c.mp3\nhttp://host/s.mp3\n",
       {"/a.mp3", "/x/b c.mp3"}},
      {"m3u8 without a mark", ForeignKind::kM3u8, QStringLiteral("日本.mp3\r\n").toUtf8(), {"/lists/日本.mp3"}},
      {"plain list, blank lines and a cut UTF-16 unit", ForeignKind::kPlain,
       Utf16("\r\n/a.mp3\r\n\r\nb") + "\x00", {"/a.mp3", "/lists/b"}},
      {"dots above the root stay at the root", ForeignKind::kPlain, "../../../../x.mp3\n", {"/x.mp3"}},
      // Names are bytes: one that is no UTF-8 is carried, not replaced.
      {"m3u naming a Latin-1 file", ForeignKind::kM3u, "caf\xE9.mp3\n", {PathFromLocal("/lists/caf\xE9.mp3")}},
      {"m3u8 naming a Latin-1 file", ForeignKind::kM3u8, "\xEF\xBB\xBF/x/caf\xE9.mp3\r\n",
       {PathFromLocal("/x/caf\xE9.mp3")}},
      {"empty", ForeignKind::kPls, "", {}},
      {"a single odd byte", ForeignKind::kZpl, "\xFF", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(ParseForeignList(k.kind, k.bytes, f), k.paths);
  }
}

// Names kept as QStrings through PathFromLocal must be written back byte for byte. m3u and m3u8
// write them relative to the list's folder, the plain writer as the full local path.
TEST(PlaylistForeignFormatTest, NamesThatAreNoUtf8AreWrittenAsTheirBytes) {
  QTemporaryDir dir;
  // encodeName gives the folder's local bytes, so the Latin-1 byte E9 ends up in a real path under
  // it.
  const QString odd = PathFromLocal(QFile::encodeName(dir.path()) + "/caf\xE9.mp3");
  const Entries entries{Entry(odd, "d", "1")};
  // Each tuple holds a writer, the list's file name and the exact bytes expected. m3u8 adds the
  // UTF-8 mark in front of the same raw name bytes.
  for (auto [write, name, bytes] : {std::tuple{&WriteM3uList, "a.m3u", QByteArray("caf\xE9.mp3\r\n")},
                                     std::tuple{&WriteM3u8List, "a.m3u8", QByteArray("\xEF\xBB\xBF" "caf\xE9.mp3\r\n")},
                                     std::tuple{&WritePlainList, "a.txt", QFile::encodeName(dir.path()) + "/caf\xE9.mp3\r\n"}}) {
    SCOPED_TRACE(name);
    const QString list = dir.filePath(name);
    ASSERT_EQ(write(list, entries), "");
    EXPECT_EQ(test::ReadAll(list), bytes);
  }
}

TEST(PlaylistForeignFormatTest, ListNamingItselfIsNotReadAgain) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString list = dir.path() + "/self.m3u";
  // The first line names the list itself. It is dropped, and only a.mp3 is returned.
  Put(list, "self.m3u\na.mp3\n");
  ListContents read;
  ASSERT_EQ(FindListFormatByExtension(".m3u")->read(list, &read), "");
  EXPECT_EQ(read.paths, QStringList{dir.path() + "/a.mp3"});
}

// The old list must survive both an empty write and a failed one. After the failure no second file
// may remain in the folder either.
TEST(PlaylistForeignFormatTest, FailedWriteKeepsTheOldList) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString list = dir.path() + "/keep.m3u8";
  Put(list, "old");
  Entries entries;
  // Lines such as entry12.mp3 plus CRLF take 12 to 14 bytes each, about 2,700 bytes for 200 of
  // them. That is well over the 1,024-byte limit set below.
  for (int i = 0; i < 200; ++i) entries.emplace_back(dir.filePath(QString("entry%1.mp3").arg(i)), "", "");
  // Nothing written for an empty list.
  EXPECT_EQ(WriteList(*FindListFormat(pf::kPlaylistM3u8), list, {}), "");
  EXPECT_EQ(test::ReadAll(list), "old");
  // A file size limit makes the write fail part way, even for root.
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
  // makes the write fail with an error instead.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  // Only the soft limit is lowered, so the saved value can be set back.
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString error = WriteList(*FindListFormat(pf::kPlaylistM3u8), list, entries);
  // The limit and the signal are restored before any check, so a failing expectation cannot leave
  // later tests under the limit.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_NE(error, "");
  EXPECT_EQ(test::ReadAll(list), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.m3u8"});
}

}  // namespace
}  // namespace vortaq::playlist
