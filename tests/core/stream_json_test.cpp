// The typed stream descriptions and their JSON: the writer's escaping of
// hostile text, the reader the command and the fuzzers use, and the fields
// the export gives for encoder-made files (checked against ffprobe).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "audio/tags.h"
#include "fields.h"
#include "fixture.h"
#include "json_value.h"
#include "json_writer.h"
#include "probex.h"

namespace probex::test {
namespace {

using probex_cli::JsonValue;
using probex_cli::ParseJson;

// Each case writes one string into an object and parses it back with the reader the command uses.
// A case therefore fails both when the writer emits invalid JSON and when the round trip changes
// valid text. The expected output differs from the input only where the input bytes are not
// well-formed UTF-8.
TEST(JsonWriter, EveryStringComesBackAsValidJson) {
  // The literal holds a NUL, so its length comes from sizeof minus the terminator; strlen would
  // stop at the NUL. The writer must escape these control bytes, and the reader must give them
  // back unchanged.
  static const char kControls[] = "nul\0tab\tbell\x07 del\x7F";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"quote \" backslash \\ slash /", "quote \" backslash \\ slash /"},
      {std::string(kControls, sizeof kControls - 1), std::string(kControls, sizeof kControls - 1)},
      {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC"},               // 日本, UTF-8
      {"\x93\xfa\x96\x7b", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\x7B"},       // Shift_JIS bytes
      {"\xC0\x80 \xED\xA0\x80 \xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD "
                                                 "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong, surrogate, > U+10FFFF
      {"cut \xE6\x97", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x8E\xAC", "\xF0\x9F\x8E\xAC"},  // outside the BMP
  };
  for (const auto& c : cases) {
    JsonWriter w;
    w.BeginObject();
    w.Key("title");
    w.String(c.in);
    w.EndObject();
    JsonValue value;
    // An ASSERT inside the loop ends the whole test at the first case that does not parse, and it
    // prints the writer's text.
    ASSERT_TRUE(ParseJson(w.Text(), value)) << w.Text();
    ASSERT_NE(value.Find("title"), nullptr);
    EXPECT_EQ(value.Find("title")->text, c.out) << w.Text();
  }
}

// JSON has no form for NaN or infinity, so the writer puts null in their place. The exact expected
// text also fixes the ", " separator and the "1e+300" exponent form, so any change to number
// formatting shows up here.
TEST(JsonWriter, NumbersJsonCannotHoldBecomeNull) {
  JsonWriter w;
  w.BeginArray();
  w.Number(std::numeric_limits<double>::quiet_NaN());
  w.Number(std::numeric_limits<double>::infinity());
  w.Number(200000);
  w.Number(29.97);
  w.Number(1e300);
  w.Integer(-5);
  w.EndArray();
  EXPECT_EQ(w.Text(), "[null, null, 200000, 29.97, 1e+300, -5]");
  JsonValue value;
  EXPECT_TRUE(ParseJson(w.Text(), value));
}

// The texts include an empty input, unclosed values, a missing colon, a trailing comma, a leading
// zero, a bare control byte, unknown and lone-surrogate escapes, a non-UTF-8 byte, content after
// the value and cut literals.
TEST(JsonReader, RejectsWhatIsNotJson) {
  for (const char* text : {"", "{", "{\"a\" 1}", "[1,]", "01", "1.", "\"\x01\"", "\"\\x\"", "\"\\ud800\"",
                           "\"\xFF\"", "{} {}", "[1] x", "nul", "-", "\"open"}) {
    JsonValue value;
    EXPECT_FALSE(ParseJson(text, value)) << text;
  }
  // Two hundred nested arrays are otherwise valid JSON, so rejecting them shows that the reader
  // limits nesting depth below 200.
  std::string deep(200, '[');
  deep += std::string(200, ']');
  JsonValue value;
  EXPECT_FALSE(ParseJson(deep, value));
  EXPECT_TRUE(ParseJson(" {\"a\": [1, -2.5e3, true, null, \"\\u00e9\\ud83c\\udfac\"]} ", value));
  EXPECT_EQ(value.Find("a")->items[4].text, "\xC3\xA9\xF0\x9F\x8E\xAC");
}

// The export with a length query, then the fill; parsed.
JsonValue Export(const std::string& path) {
  // GetFileInfoJson is called twice: first with a null buffer and size 0 to learn the length,
  // which counts a terminating NUL, then with a buffer of exactly that length. The resize drops
  // the NUL before parsing. EXPECT failures do not stop the caller, so a failed export yields an
  // empty JsonValue.
  MediaInfo info = MakeRecord(path);
  int32_t length = GetFileInfoJson(&info, nullptr, 0);
  EXPECT_GT(length, 1);
  std::string text(static_cast<size_t>(length), '\0');
  EXPECT_EQ(GetFileInfoJson(&info, text.data(), length), length);
  text.resize(static_cast<size_t>(length) - 1);
  JsonValue value;
  EXPECT_TRUE(ParseJson(text, value)) << text;
  return value;
}

// Returns a member's text, or an empty string when the key is absent. Numbers come back as their
// written text; schema, for example, reads as "1".
std::string Field(const JsonValue& stream, const char* key) {
  const JsonValue* v = stream.Find(key);
  return v ? v->text : std::string();
}

// "kind codec width height frameRate sampleRate channels language" of every stream, as
// ffprobe names them for the same files ("-" for a field left out).
TEST(StreamDescriptions, EncoderFilesGiveFfprobesFields) {
  UseShippedTemplates();
  const struct {
    const char* file;
    std::vector<std::string> streams;
  } cases[] = {
      {"containers/mp4_h264_aac.mp4", {"video h264 176 144 15 - - und", "audio aac - - - 44100 2 und"}},
      {"containers/mp4_subtitles.mp4",
       {"video h264 176 144 15 - - und", "audio aac - - - 44100 2 und", "subtitle mov_text - - - - - eng"}},
      // A chapter-title track ('chap' reference) is data, not a subtitle.
      {"containers/mp4_chapters.mp4",
       {"video h264 176 144 15 - - und", "audio aac - - - 44100 2 und", "data bin_data - - - - - eng"}},
      {"containers/mp4_hevc_hdr10.mp4", {"video hevc 320 240 25 - - und"}},
      {"containers/mp4_eac3_ac3.mp4", {"audio eac3 - - - 48000 6 und", "audio ac3 - - - 48000 2 und"}},
      {"containers/mkv_ffmpeg.mkv",
       {"video h264 176 144 15 - - und", "audio aac - - - 48000 2 eng", "audio ac3 - - - 44100 2 jpn",
        "subtitle subrip - - - - - eng"}},
      {"containers/mkv_mkvmerge.mkv",
       {"video h264 176 144 15 - - und", "audio aac - - - 48000 2 eng", "audio ac3 - - - 48000 2 jpn",
        "subtitle subrip - - - - - eng"}},
      {"containers/webm_vp9_opus.webm", {"video vp9 176 144 15 - - und", "audio opus - - - 48000 2 und"}},
      {"containers/avi_mpeg4_mp3.avi", {"video mpeg4 176 144 15 - - -", "audio mp3 - - - 44100 2 -"}},
      {"containers/wave_pcm24.wav", {"audio pcm_s24le - - - 22050 1 -"}},
      {"containers/ogg_theora_vorbis.ogv", {"video theora 176 144 15 - - -", "audio vorbis - - - 44100 2 -"}},
      {"containers/flv_h264_aac.flv", {"video h264 176 144 15 - - -", "audio aac - - - 44100 2 -"}},
      {"mpeg/ts_h264_aac.ts", {"video h264 320 240 25 - - -", "audio aac - - - 48000 1 -"}},
      {"mpeg/ts_dts_truehd.ts",
       {"video mpeg2video 176 144 25 - - -", "audio dts - - - 48000 2 -", "audio truehd - - - 48000 2 -",
        "audio eac3 - - - 48000 2 -"}},
      {"mpeg/mpeg2_mp2x2.mpg",
       {"video mpeg2video 352 288 25 - - -", "audio mp2 - - - 48000 1 -", "audio mp2 - - - 32000 1 -"}},
      {"mpeg/mpeg2_ac3.vob", {"video mpeg2video 352 288 25 - - -", "audio ac3 - - - 48000 2 -"}},
      {"audio/flac_24bit_6ch.flac", {"audio flac - - - 48000 6 -"}},
      {"audio/flac_16_tags_picture.flac", {"audio flac - - - 44100 2 -", "image mjpeg 64 64 - - - -"}},
      {"audio/mp3_cbr128.mp3", {"audio mp3 - - - 44100 2 -"}},
      {"audio/aac_lc_48k_51.aac", {"audio aac - - - 48000 6 -"}},
      {"audio/ogg_opus.opus", {"audio opus - - - 48000 2 -"}},
  };
  for (const auto& c : cases) {
    JsonValue file = Export(FixturePath(c.file));
    EXPECT_EQ(Field(file, "schema"), "1") << c.file;
    const JsonValue* streams = file.Find("streams");
    ASSERT_NE(streams, nullptr) << c.file;
    std::vector<std::string> got;
    // Each stream becomes one row: kind, codec, then the six optional keys in a fixed order, with
    // "-" for any absent key. A stream that gains or loses a field therefore changes its row.
    for (const JsonValue& s : streams->items) {
      std::string row = Field(s, "kind") + " " + Field(s, "codec");
      for (const char* key : {"width", "height", "frameRate", "sampleRate", "channels", "language"}) {
        std::string v = Field(s, key);
        row += " " + (v.empty() ? std::string("-") : v);
      }
      got.push_back(row);
    }
    // Comparing whole vectors also checks how many streams there are and their order.
    EXPECT_EQ(got, c.streams) << c.file;
  }
}

// Every export still yields parseable JSON. A BMP gives one image stream; plain text gives no
// streams and no format key; a path that does not exist gives formatId "2" and an empty stream
// list.
TEST(StreamDescriptions, ImagesAndFailuresAndUnknownFiles) {
  UseShippedTemplates();
  JsonValue bmp = Export(std::string(VORTAQ_SAMPLES) + "sample.bmp");
  ASSERT_EQ(bmp.Find("streams")->items.size(), 1u);
  EXPECT_EQ(Field(bmp.Find("streams")->items[0], "kind"), "image");
  EXPECT_EQ(Field(bmp, "format"), "bmp");
  TempFile text("notes.txt", std::string("just some text, no media at all"));
  JsonValue unknown = Export(text.Path());
  EXPECT_TRUE(unknown.Find("streams")->items.empty());
  EXPECT_EQ(unknown.Find("format"), nullptr);
  JsonValue missing = Export(text.Path() + ".absent");
  EXPECT_EQ(Field(missing, "formatId"), "2");
  EXPECT_TRUE(missing.Find("streams")->items.empty());
}

TEST(StreamDescriptions, ExportNeverWritesPastTheCallersBuffer) {
  UseShippedTemplates();
  MediaInfo info = MakeRecord(FixturePath("containers/mkv_ffmpeg.mkv"));
  int32_t length = GetFileInfoJson(&info, nullptr, 0);
  // The buffer is one byte short of what the export needs.
  std::string small(static_cast<size_t>(length - 1), 'x');
  // A buffer that is too small gets nothing written into it, yet the call returns the full length
  // so the caller can retry. The next line checks that every byte is still 'x'.
  EXPECT_EQ(GetFileInfoJson(&info, small.data(), length - 1), length);
  EXPECT_EQ(small, std::string(static_cast<size_t>(length - 1), 'x'));
  // A null record reports length 0.
  EXPECT_EQ(GetFileInfoJson(nullptr, nullptr, 0), 0);
  // A record filled before is analysed afresh, not appended to.
  std::string text(static_cast<size_t>(length), '\0');
  EXPECT_EQ(GetFileInfoJson(&info, text.data(), length), length);
  // The second export on the same record leaves audioCount at the file's 2 audio streams instead
  // of adding another 2.
  EXPECT_EQ(info.audioCount, 2);
}

TEST(StreamDescriptions, TitlesFromOggComments) {
  UseShippedTemplates();
  // The title comes from a comment field in both Ogg-carried files, and each file has exactly one
  // stream.
  for (const char* file : {"audio/ogg_opus.opus", "audio/ogg_flac.oga"}) {
    JsonValue value = Export(FixturePath(file));
    ASSERT_EQ(value.Find("streams")->items.size(), 1u) << file;
    EXPECT_EQ(Field(value.Find("streams")->items[0], "title"), "Fixture Title") << file;
  }
}

// Each length in the block is four bytes, least significant first: vendor length 1, then a count
// of 3, then entry lengths 7 and 12 before their text. With 12 bytes, only the vendor, the count
// and three bytes of the first entry length fit, so nothing is found. With 3 bytes, not even the
// vendor length fits.
TEST(VorbisComments, FieldByNameWithinTheBlock) {
  // vendor "v", then "TITLE=a", "language=fra", and a length past the end.
  const uint8_t block[] = {1, 0, 0, 0, 'v', 3, 0, 0, 0, 7, 0, 0, 0, 'T', 'I', 'T', 'L', 'E', '=', 'a',
                           12, 0, 0, 0, 'l', 'a', 'n', 'g', 'u', 'a', 'g', 'e', '=', 'f', 'r', 'a',
                           0xFF, 0xFF, 0xFF, 0xFF, 'x'};
  EXPECT_EQ(VorbisCommentField(block, sizeof block, "TITLE"), "a");
  // The name match ignores case, since "language" answers "LANGUAGE", but it must cover the whole
  // name: "TITLES" does not match "TITLE=".
  EXPECT_EQ(VorbisCommentField(block, sizeof block, "LANGUAGE"), "fra");
  EXPECT_EQ(VorbisCommentField(block, sizeof block, "TITLES"), "");
  EXPECT_EQ(VorbisCommentField(block, 12, "LANGUAGE"), "");
  EXPECT_EQ(VorbisCommentField(block, 3, "TITLE"), "");
}

// Stream-level fields such as index, codec, width and title give one row per stream, with the
// file's path repeated. The index counts from 0, and a missing field is left empty.
TEST(FieldPicker, RowsPerStreamOrPerFileInTsvAndCsv) {
  JsonValue file;
  ASSERT_TRUE(ParseJson(R"({"path": "a,\"b\".mkv", "format": "matroska", "streams": [)"
                        R"({"kind": "video", "codec": "h264", "width": 1920},)"
                        R"({"kind": "audio", "codec": "aac", "title": "Tab\there"}]})",
                        file));
  std::vector<const probex_cli::FieldSpec*> fields;
  std::string unknown;
  ASSERT_TRUE(probex_cli::ParseFieldList("path,index,codec,width,title", fields, unknown));
  EXPECT_EQ(probex_cli::HeaderRow(fields, probex_cli::Separator::kTab), "path\tindex\tcodec\twidth\ttitle\n");
  // In TSV the tab inside the title becomes a space, and commas and quotes stay as they are,
  // unquoted. Each row ends in "\n".
  EXPECT_EQ(probex_cli::FileRows(file, fields, probex_cli::Separator::kTab),
            "a,\"b\".mkv\t0\th264\t1920\t\n"
            "a,\"b\".mkv\t1\taac\t\tTab here\n");
  // In CSV a value that holds a comma or a quote is wrapped in quotes with its inner quotes
  // doubled, the tab is kept, and each row ends in "\r\n".
  EXPECT_EQ(probex_cli::FileRows(file, fields, probex_cli::Separator::kCsv),
            "\"a,\"\"b\"\".mkv\",0,h264,1920,\r\n"
            "\"a,\"\"b\"\".mkv\",1,aac,,Tab\there\r\n");
  ASSERT_TRUE(probex_cli::ParseFieldList("path,format", fields, unknown));
  // With only file-level fields the file gives a single row.
  EXPECT_EQ(probex_cli::FileRows(file, fields, probex_cli::Separator::kTab), "a,\"b\".mkv\tmatroska\n");
  // An unknown name makes the parse fail and is handed back in unknown. A trailing empty name
  // fails as well.
  EXPECT_FALSE(probex_cli::ParseFieldList("width,colour", fields, unknown));
  EXPECT_EQ(unknown, "colour");
  EXPECT_FALSE(probex_cli::ParseFieldList("width,", fields, unknown));
}

}  // namespace
}  // namespace probex::test
