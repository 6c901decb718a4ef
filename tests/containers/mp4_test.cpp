/*
 * Tests the MP4/QuickTime analyser from end to end. Each case either builds a file from box
 * builders or reads a fixture, runs it through Dispatch or AnalyzeFile, and compares the MediaInfo
 * fields with expected values: format id and name, error text, stream counts, duration, per-stream
 * lines and extra lines. AudioTrak, VideoTrak and Moof give reusable tracks and fragments for the
 * synthetic files. The fixture files check whole one-line reports. The synthetic cases each
 * isolate one rule, such as 64-bit sizes, box bounds, the resync limit, how the frame rate is
 * chosen, fragment defaults or failure texts. Mp4BoxHeader calls ReadMp4BoxHeader directly through
 * a FileReader.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "damage.h"
#include "dispatch.h"
#include "box_builders.h"
#include "file_reader.h"
#include "fixture.h"
#include "probex_formats.h"
#include "media_info.h"
#include "../../probe/containers/mp4.h"
#include "report.h"

namespace probex {
namespace {

using test::Bytes;
using namespace test;

// Writes the bytes to a temporary file, makes a record for its path and sets formatId before
// Dispatch, so the caller chooses the parser instead of leaving it to AnalyzeFile's detection;
// kQuickTime is passed for files without an ftyp.
MediaInfo Analyze(const Bytes& file, int32_t formatId = format::kMp4) {
  TempFile f("movie.mp4", file);
  MediaInfo info = MakeRecord(f.Path());
  info.formatId = formatId;
  Dispatch(info);
  return info;
}

// A one-track audio movie: 10 samples of 100 bytes over 2 s.
Bytes AudioTrak(uint32_t id = 1) {
  // Worked: 10 × 1600 ticks at the mdhd time scale of 8000 make 2 s, and 10 × 100 bytes over 2 s
  // give 8000 bits / 2 s = 4.00 kbps, the rate the tests expect for this track.
  return Trak(id, "soun", Stsd(SoundEntry("twos", 1, 16, 8000, Bytes())),
              Cat({Stts({{10, 1600}}), Stsz(0, {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}), Stco(0)}),
              Mdhd(8000, 16000));
}
// Passes no Mdhd argument and takes all sample tables from the caller, so the rate and size of the
// video line depend only on those tables; the entry is 320x240 "mjpa".
Bytes VideoTrak(uint32_t id, const Bytes& tables) {
  return Trak(id, "vide", Stsd(VisualEntry("mjpa", 320, 240, Bytes())), tables);
}

// ---- Fragments ----

Bytes Moof(uint32_t trackId, uint32_t tfhdFlags, const Bytes& tfhdFields, uint32_t trunFlags, uint32_t count,
           const Bytes& records) {
  // The track id is followed by whatever optional fields tfhdFlags announces; callers must pass
  // them already in the order those flag bits imply.
  Bytes tfhd = FullBox("tfhd", 0, tfhdFlags, Cat({BE32(trackId), tfhdFields}));
  // After the sample count, a 32-bit data offset (written as 0) appears only when bit 0 of
  // trunFlags is set; the per-sample records must match the other bits, here 0x100 for duration
  // and 0x200 for size.
  Bytes trun = FullBox("trun", 0, trunFlags, Cat({BE32(count), trunFlags & 1 ? BE32(0) : Bytes(), records}));
  // Every fragment gets mfhd sequence number 1 and a single traf holding its tfhd and trun.
  return Box("moof", Cat({FullBox("mfhd", 0, 0, BE32(1)), Box("traf", Cat({tfhd, trun}))}));
}

class Mp4Test : public ::testing::Test {
 protected:
  // Loads the shipped templates before each test, so the report lines are formatted the same way
  // everywhere.
  void SetUp() override { UseShippedTemplates(); }
};

// ---- Real files ----

TEST_F(Mp4Test, EncoderFilesGiveTheirOneLineSummary) {
  struct Case {
    const char* file;
    int32_t formatId;
    const char* summary;
    int videos, audios;
    double duration;
  } cases[] = {
      {"mp4_x264_aac.mp4", format::kMp4,
       "MPEG4 AVC/H.264 Baseline@1.1 160x120 25.00fps 36.79kbps PAR 1:1 Progressive AAC HE(LC) 44.10kHz "
       "2.0ch(L+R) 46.22kbps [2] [MP4 (ISO Base Media)] 00:00:01.000",
       1, 1, 1.0},
      {"mp4_mpeg4_mp3.mp4", format::kMp4,
       "MPEG4 MPEG-4 Visual Simple@L1 176x144 25.00fps 76.46kbps PAR 1:1 Progressive MPEG-1 Layer III 48.00kHz "
       "JointStereo/MS 64.00kbps CBR [2] [MP4 (ISO Base Media)] 00:00:01.000",
       1, 1, 1.0},
      {"m4a_aac_tagged.m4a", format::kMp4,
       "MPEG4 AAC HE(LC) 44.10kHz 2.0ch(L+R) 46.22kbps [2] [iTunes Audio (M4A)] 00:00:01.000", 0, 1, 1.0},
      {"m4a_alac_mono.m4a", format::kMp4,
       "MPEG4 Apple Lossless 22.05kHz 16bit 1ch 85.18kbps [2] [iTunes Audio (M4A)] 00:00:00.500", 0, 1, 0.5},
      {"mp4_fragmented_baseline.mp4", format::kMp4,
       "MPEG4 AVC/H.264 Baseline@1.1 160x120 24.43fps 60.07kbps PAR 1:1 Progressive AAC HE(LC) 44.10kHz "
       "2.0ch(L+R) 48.00kbps [3] [MP4 (ISO Base Media)] 00:00:01.023",
       1, 1, 1.023},
      {"mp4_chapters_video_only.mp4", format::kMp4,
       "MPEG4 AVC/H.264 Baseline@1.1 160x120 25.00fps 36.79kbps PAR 1:1 Progressive[2] [MP4 (ISO Base Media)] "
       "00:00:01.000",
       1, 0, 1.0},
      // ffmpeg writes an ftyp into .mov files too: detection makes them MP4.
      {"mov_photojpeg_pcm_le.mov", format::kMp4,
       "MPEG4 Photo JPEG 64x48 24bpp 10.00fps 59.26kbps PCM (LE) 22.05kHz 16bit 1ch 352.80kbps [QuickTime] "
       "00:00:01.000",
       1, 1, 1.0},
      {"mov_h264_pcm_be.mov", format::kMp4,
       "MPEG4 AVC/H.264 Baseline@1.1 160x120 25.00fps 36.79kbps PAR 1:1 Progressive PCM (BE) 8.00kHz 16bit 1ch "
       "128.00kbps [QuickTime] 00:00:01.000",
       1, 1, 1.0},
      // The 3GPP sample entry always says two channels; the mono configuration
      // rules SBR out, so no PS is inferred.
      // MPEG-2 and MPEG-1 video: the sequence header of the first sample.
      {"../mpeg/mpeg2_video.mp4", format::kMp4,
       "MPEG4 MPEG2 MP@ML 176x144 25.00fps 114.02kbps VBR 1:1 Progressive[2] [MP4 (ISO Base Media)] 00:00:00.520", 1, 0,
       0.52},
      {"../mpeg/mpeg1_video.mp4", format::kMp4, "MPEG4 MPEG1 176x144 25.00fps 98.46kbps VBR 1:1[2] [MP4 (ISO Base Media)] 00:00:00.520",
       1, 0, 0.52},
      {"3gp_h263_aac.3gp", format::kMp4,
       "MPEG4 H.263 (3GPP) 176x144 24bpp 15.00fps 35.46kbps AAC HE(LC) 16.00kHz 1.0ch(C) 25.96kbps "
       "[3GPP Release 4] 00:00:01.000",
       1, 1, 1.0},
      // ffprobe: opus 48000 Hz stereo 0.300 s; eac3 48000 Hz 6 channels 384 kb/s and ac3 48000 Hz stereo
      // 192 kb/s, 0.315 s; dts 48000 Hz 6 channels 768 kb/s 0.203 s; pcm_s24be (in24) 48000 Hz and
      // pcm_f32be (fl32) 44100 Hz stereo, 0.100 s. MediaInfo agrees on codecs, rates and channels.
      {"mp4_opus.mp4", format::kMp4, "MPEG4 Opus 48.00kHz 2ch 126.51kbps [2] [MP4 (ISO Base Media)] 00:00:00.300", 0, 1,
       0.3},
      {"mp4_eac3_ac3.mp4", format::kMp4,
       "MPEG4 [2] Dolby Digital Plus 48.00kHz 5.1ch(L+C+R+SL+SR+LFE) 384.00kbps CM [2] [MP4 (ISO Base Media)] "
       "00:00:00.315",
       0, 2, 0.315},
      {"mp4_dts.mp4", format::kMp4,
       "MPEG4 DTS 48.00kHz 16bit 5.1ch(C+L+R+SL+SR+LFE) 768.00kbps 16BitBE [2] [MP4 (ISO Base Media)] 00:00:00.203", 0,
       1, 0.203},
      {"mov_pcm_in24_fl32.mov", format::kMp4, "MPEG4 [2] PCM 24-bit 48.00kHz 24bit 2ch 2304.00kbps [QuickTime] 00:00:00.100",
       0, 2, 0.1},
      // Remuxed from Matroska and cut with an edit list: 25 fps from the sample durations (ffprobe and MediaInfo
      // 25; it read 24.63 and 33.33 fps from the movie's span).
      {"mp4_remux_from_mkv.mp4", format::kMp4,
       "MPEG4 AVC/H.264 High@1.1 176x144 25.00fps 70.22kbps PAR 1:1 Progressive AAC HE(LC) 44.10kHz 1.0ch(C) 34.98kbps [2] "
       "[MP4 (ISO Base Media)] 00:00:01.542",
       1, 1, 1.542},
      {"mp4_edit_list.mp4", format::kMp4,
       "MPEG4 AVC/H.264 High@1.1 176x144 25.00fps 88.84kbps PAR 1:1 Progressive AAC HE(LC) 44.10kHz 1.0ch(C) 34.66kbps [2] "
       "[MP4 (ISO Base Media)] 00:00:01.500",
       1, 1, 1.5},
  };
  // For each fixture, the duration may differ by 1 % of the expected value (±0.01 s for 1.0 s),
  // and the one-line report must match character for character.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // AnalyzeFile detects the format itself, so formatId checks detection as well as parsing; .mov
    // fixtures that carry an ftyp come out as kMp4.
    MediaInfo info = AnalyzeFile(FixturePath(std::string("containers/") + c.file));
    EXPECT_EQ(info.formatId, c.formatId);
    EXPECT_STREQ(info.errorText, "");
    EXPECT_STREQ(info.formatName, "MPEG4");
    EXPECT_EQ(info.videoCount, c.videos);
    EXPECT_EQ(info.audioCount, c.audios);
    EXPECT_NEAR(info.duration, c.duration, c.duration * 0.01);
    EXPECT_EQ(OneLineReport(info), c.summary);
  }
}

// Extra lines come in order: the brand name first, then fragment, metadata and chapter parts.
TEST_F(Mp4Test, ExtraLinesForBrandFragmentsMetadataAndChapters) {
  struct Case {
    const char* file;
    std::vector<std::string> extras;
  } cases[] = {
      {"mp4_fragmented_baseline.mp4", {"MP4 (ISO Base Media)", "MovieFragment(3)", "MetaData"}},
      {"mp4_chapters_video_only.mp4", {"MP4 (ISO Base Media)", "MetaData / Chapter(3)"}},
      {"m4a_aac_tagged.m4a", {"iTunes Audio (M4A)", "MetaData"}},
      {"mov_h264_pcm_be.mov", {"QuickTime"}},
      {"3gp_h263_aac.3gp", {"3GPP Release 4"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    MediaInfo info = AnalyzeFile(FixturePath(std::string("containers/") + c.file));
    // ASSERT on the count keeps the index loop from reading extraText entries that were never
    // filled.
    ASSERT_EQ(info.extraCount, static_cast<int>(c.extras.size()));
    for (size_t i = 0; i < c.extras.size(); ++i) EXPECT_EQ(info.extraText[i], c.extras[i]);
  }
}

TEST_F(Mp4Test, PublicFilesAnalyseWithoutErrors) {
  std::string dir = PublicMedia("taglib");
  // The public sample set is optional; without it the test is skipped, not failed.
  if (dir.empty()) GTEST_SKIP() << "public media absent";
  // 64bit.mp4 is a moov of 64-bit boxes holding only metadata.
  MediaInfo tagsOnly = AnalyzeFile(dir + "/64bit.mp4");
  // A moov that holds only metadata gives the same error text as a file with no track at all.
  EXPECT_EQ(Utf8(tagsOnly.errorText), "[QuickTime] trakが1つもありません");
  for (const char* name : {"ac3.m4a", "eac3.m4a", "flac.m4a", "opus.m4a", "has-tags.m4a", "no-tags.m4a", "empty_alac.m4a", "infloop.m4a",
                           "zero-length-mdat.m4a", "nonprintable-atom-type.m4a", "ilst-is-last.m4a"}) {
    SCOPED_TRACE(name);
    MediaInfo info = AnalyzeFile(dir + "/" + name);
    // Either id is accepted because these files may be detected as MP4 or as QuickTime.
    EXPECT_TRUE(info.formatId == format::kMp4 || info.formatId == format::kQuickTime);
    EXPECT_STREQ(info.errorText, "");
    // Every listed file must yield at least one stream, including the zero-length mdat, the
    // looping atom and the non-printable type cases.
    EXPECT_GE(info.videoCount + info.audioCount, 1);
  }
}

// ---- Box walk ----

TEST_F(Mp4Test, TrackLinesFromSampleTablesAndMovieHeader) {
  // mvhd 2000 at 1000/s gives the 2 s duration; the video track has 50 samples of 40 ticks and a
  // fixed size of 1000 bytes, written as an Stsz with an empty table and a count of 50.
  Bytes file = Cat({Ftyp("mp42"), Box("moov", Cat({Mvhd(1000, 2000), AudioTrak(),
                                                    VideoTrak(2, Cat({Stts({{50, 40}}), Stsz(1000, {}, 50)}))}))});
  MediaInfo info = Analyze(file);
  ASSERT_STREQ(info.errorText, "");
  EXPECT_DOUBLE_EQ(info.duration, 2.0);
  ASSERT_EQ(info.audioCount, 1);
  EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 4.00kbps");
  ASSERT_EQ(info.videoCount, 1);
  // 50 × 1000 bytes = 400000 bits over 2 s give 200.00 kbps.
  EXPECT_STREQ(info.videoText[0], "Motion JPEG A 320x240 24bpp 25.00fps 200.00kbps");
  ASSERT_EQ(info.extraCount, 1);
  // The only extra line is the brand: "mp42" is reported as "MP4 v2".
  EXPECT_STREQ(info.extraText[0], "MP4 v2");
}

// The frame rate comes from the sample durations, not from the movie's span:
// the duration most samples have (a remux from Matroska ends on a shorter
// sample; an edit list starts the film inside a group of pictures), the
// average of the track's own durations when no duration covers half the
// samples (a phone's variable rate).
TEST_F(Mp4Test, FrameRateFromTheSampleDurations) {
  struct Case {
    const char* name;
    Bytes stts;
    uint32_t samples, movieDuration;
    const char* rate;
  } cases[] = {
      {"last sample shorter", Stts({{36, 40}, {1, 23}}), 37, 1463, "25.00fps"},
      {"edit list shorter than the media", Stts({{50, 40}}), 50, 1500, "25.00fps"},
      {"variable", Stts({{1, 30}, {1, 40}, {1, 35}, {1, 45}}), 4, 150, "26.67fps"},
      {"two rates, the first covering most", Stts({{30, 40}, {20, 20}}), 50, 1600, "25.00fps"},
  };
  // Worked, with 40 ticks meaning 25 fps: 36 of 37 samples last 40 ticks, so the short 23 is
  // ignored; the four durations average (30 + 40 + 35 + 45) / 4 = 37.5 ticks, which gives 26.67
  // fps; 30 samples at 40 outweigh 20 at 20, which gives 25 fps.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Cat({Ftyp("mp42"), Box("moov", Cat({Mvhd(1000, c.movieDuration),
                                                      VideoTrak(1, Cat({c.stts, Stsz(100, {}, c.samples)}))}))});
    MediaInfo info = Analyze(file);
    ASSERT_EQ(info.videoCount, 1);
    // Only the rate token, with a space before it, is searched for, so the rest of the line may
    // vary; the full line is printed on failure.
    EXPECT_NE(std::string(info.videoText[0]).find(std::string(" ") + c.rate), std::string::npos) << info.videoText[0];
  }
}

TEST_F(Mp4Test, FailuresKeepFormatNameAndSize) {
  struct Case {
    const char* name;
    Bytes file;
    int32_t formatId;
    const char* error;
    const char* formatName;
  } cases[] = {
      {"no moov", Cat({Ftyp("isom"), Box("mdat", Zeros(100))}), format::kMp4, "[QuickTime] trakが1つもありません",
       "MPEG4"},
      {"moov without trak", Box("moov", Mvhd(600, 600)), format::kQuickTime, "[QuickTime] trakが1つもありません",
       "QuickTime"},
      {"compressed moov", Box("moov", Cat({Box("cmov", Zeros(20)), AudioTrak()})), format::kQuickTime,
       "[QuickTime] ヘッダ圧縮がかかっているので解析できません", "QuickTime"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Even on failure, formatName and fileSize (the byte count of the input) must be filled in.
    MediaInfo info = Analyze(c.file, c.formatId);
    EXPECT_EQ(Utf8(info.errorText), c.error);
    EXPECT_STREQ(info.formatName, c.formatName);
    EXPECT_EQ(info.fileSize, c.file.size());
  }
  // A nonexistent path is dispatched directly and gives the open-failure text instead of a parse
  // error.
  MediaInfo missing = MakeRecord("/nonexistent/a.mp4");
  missing.formatId = format::kMp4;
  Dispatch(missing);
  EXPECT_EQ(Utf8(missing.errorText), "ファイルのオープンに失敗");
}

TEST_F(Mp4Test, SixtyFourBitSizesForEveryBoxAndSizeZeroAtTopLevel) {
  // moov, trak and free with size 1 and a 64-bit size; the moov last with
  // size 0 in the second file.
  Bytes trak = AudioTrak();
  // The first 8 bytes of the built trak (its 32-bit header) are dropped, so only its children go
  // under the 64-bit trak header.
  Bytes moov64 = Box64("moov", Cat({Mvhd(1000, 2000), Box64("trak", Bytes(trak.begin() + 8, trak.end()))}));
  Bytes a = Cat({Ftyp("isom"), Box64("free", Zeros(30)), moov64, Box64("mdat", Zeros(10))});
  Bytes moovBody = Cat({Mvhd(1000, 2000), AudioTrak()});
  // The moov header is written by hand with size 0, meaning the box runs to the end of the file,
  // so moovBody follows its type directly.
  Bytes b = Cat({Ftyp("isom"), Box("mdat", Zeros(10)), BE32(0), Str("moov"), moovBody});
  // Both layouts must give the same audio line as the 32-bit build of the same track.
  for (const Bytes* file : {&a, &b}) {
    MediaInfo info = Analyze(*file);
    EXPECT_STREQ(info.errorText, "");
    ASSERT_EQ(info.audioCount, 1);
    EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 4.00kbps");
  }
}

TEST_F(Mp4Test, MovieWithoutFtypIsQuickTime) {
  // There is no ftyp, so AnalyzeFile detects QuickTime; mvhd 1200 at 600/s gives 2 s.
  Bytes file = Cat({Box("moov", Cat({Mvhd(600, 1200), AudioTrak()})), Box("mdat", Zeros(1000))});
  TempFile f("old.mov", file);
  MediaInfo info = AnalyzeFile(f.Path());
  EXPECT_EQ(info.formatId, format::kQuickTime);
  EXPECT_STREQ(info.formatName, "QuickTime");
  EXPECT_EQ(info.extraCount, 0);  // no brand
  EXPECT_EQ(info.audioCount, 1);
  EXPECT_DOUBLE_EQ(info.duration, 2.0);
}

TEST_F(Mp4Test, UnlistedTopLevelBoxIsPassedByteByByte) {
  // A 21-byte box of an unlisted type sits before moov; the walk has to get past it and still
  // reach the track.
  Bytes file = Cat({Ftyp("isom"), Box("junk", Zeros(13)), Box("moov", Cat({Mvhd(1000, 2000), AudioTrak()}))});
  MediaInfo info = Analyze(file);
  EXPECT_EQ(info.audioCount, 1);
}

TEST_F(Mp4Test, ByteByByteResyncGivesUpAfterFourMebibytes) {
  Bytes moov = Box("moov", Cat({Mvhd(1000, 2000), AudioTrak()}));
  // 1 MiB of zeros before moov is crossed; 5 MiB goes beyond the resync limit, so moov is never
  // reached and the no-track error results.
  MediaInfo near = Analyze(Cat({Ftyp("isom"), Zeros(1 << 20), moov}));
  EXPECT_EQ(near.audioCount, 1);
  MediaInfo far = Analyze(Cat({Ftyp("isom"), Zeros(5 << 20), moov}));
  EXPECT_EQ(Utf8(far.errorText), "[QuickTime] trakが1つもありません");
}

TEST_F(Mp4Test, VersionOneHeadersUseTheir64BitLayout) {
  // Track 7 has version-1 tkhd and mdhd (time scale 44100); the fragment
  // names it, so its bytes and its time scale must be found through them.
  Bytes stbl = Box("stbl", Cat({Stsd(SoundEntry("twos", 2, 16, 44100, Bytes())), Stts({}), Stsz(0, {})}));
  Bytes mdia = Box("mdia", Cat({Mdhd1(44100, 0), Hdlr("soun"), Box("minf", stbl)}));
  Bytes trak7 = Box("trak", Cat({Tkhd1(7), mdia}));
  // Version-1 mvhd at 90000/s with a duration of 0x200000000 ticks, which does not fit in 32 bits.
  Bytes moov = Box("moov", Cat({Mvhd1(90000, 0x200000000ull), AudioTrak(1), trak7}));
  // tfhd flags 0x18 carry a default duration of 44100 and a default size of 0; trun flag 0x200
  // gives one sample of 125000 bytes. At track 7's time scale of 44100, the fragment adds 1 s.
  Bytes file = Cat({Ftyp("isom"), moov, Moof(7, 0x000018, Cat({BE32(44100), BE32(0)}), 0x000200, 1, BE32(125000))});
  MediaInfo info = Analyze(file);
  ASSERT_STREQ(info.errorText, "");
  // 0x200000000 / 90000 ≈ 95443.72 s, plus the fragment's 1 s.
  double seconds = 0x200000000ull / 90000.0 + 1.0;
  EXPECT_NEAR(info.duration, seconds, 1e-6);
  ASSERT_EQ(info.audioCount, 2);
  // Track 1's 1000 bytes over about 95445 s round down to 0.00 kbps.
  EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 0.00kbps");
  char expected[128];
  // Track 7's line uses 125000 bytes × 8 over the whole movie duration, in kbps.
  snprintf(expected, sizeof expected, "PCM (BE) 44.10kHz 16bit 2ch %.2fkbps", 125000 * 8 / seconds * 0.001);
  EXPECT_STREQ(info.audioText[1], expected);
}

TEST_F(Mp4Test, TableCountsAreBoundedByTheBox) {
  // Counts of 2^32 - 1 with one entry present; a stsz cut short.
  Bytes tables = Cat({Stts({{10, 100}}, 0xFFFFFFFF), Stsz(0, {100, 50}, 0xFFFFFFFF), Stco(0)});
  Bytes file = Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), Trak(1, "soun", Stsd(SoundEntry("twos", 1, 16, 8000, Bytes())), tables)}))});
  MediaInfo info = Analyze(file);
  ASSERT_EQ(info.audioCount, 1);
  // 150 bytes over 1 s.
  EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 1.20kbps");
}

TEST_F(Mp4Test, BoxRunningOutOfItsParentEndsTheWalk) {
  // stsz claims more than the trak holds: the walk stops there, the track
  // keeps what it read before and nothing is read past the file.
  Bytes stsz = Stsz(0, {100}, 1);
  // Setting the top byte makes the stsz size about 2 GiB, far beyond its parent.
  stsz[0] = 0x7F;  // size 0x7F0000xx, read only as far as the data goes
  Bytes trak = Trak(1, "soun", Stsd(SoundEntry("twos", 1, 16, 8000, Bytes())), Cat({Stts({{10, 100}}), stsz}));
  Bytes file = Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), trak}))});
  MediaInfo info = Analyze(file);
  ASSERT_EQ(info.audioCount, 1);
  // Only the one 100-byte entry read before the walk ended counts: 800 bits over 1 s = 0.80 kbps.
  EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 0.80kbps");

  // A trak larger than the moov is cut to the moov.
  Bytes big = AudioTrak();
  // Adds 200 to the lowest byte of the trak's size field, so the trak reaches past the end of the
  // moov.
  big[3] += 200;
  MediaInfo cut = Analyze(Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 2000), big}))}));
  EXPECT_EQ(cut.audioCount, 1);
}

TEST_F(Mp4Test, SmallOrZeroSizesNeverStallAWalk) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"moov child of size 0", Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), BE32(0), Str("udta"), AudioTrak()}))})},
      {"moov child of size 4", Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), BE32(4), Str("trak"), AudioTrak()}))})},
      {"64-bit size 0", Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), BE32(1), Str("free"), BE64(0)}))})},
      {"64-bit size past the file", Cat({Ftyp("isom"), BE32(1), Str("free"), BE64(~0ull)})},
      {"header cut by the end", Cat({Ftyp("isom"), BE32(1), Str("moov"), BE32(0)})},
      {"trak child of size 0", Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 1000), Box("trak", Cat({Tkhd(1), BE32(0), Str("mdia")}))}))})},
  };
  // A size of 0 or 4 inside a box, or a 64-bit size of 0 or beyond the file, must not make the
  // walk repeat or run on; the only requirement is that analysis returns with the format name set.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaInfo info = Analyze(c.file);
    EXPECT_STREQ(info.formatName, "MPEG4");
  }
}

TEST_F(Mp4Test, AbsurdlyDeepNestingIsBounded) {
  Bytes inner = AudioTrak();
  // Wraps the track in 5000 alternating moov and udta boxes.
  for (int i = 0; i < 5000; ++i) inner = Box(i % 2 ? "udta" : "moov", inner);
  Bytes file = Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 2000), inner}))});
  MediaInfo info = Analyze(file);
  // Too deep to be seen, but the walk ends.
  EXPECT_STREQ(info.formatName, "MPEG4");
  EXPECT_EQ(info.audioCount, 0);

  Bytes shallow = AudioTrak();
  // Ten udta levels stay within the depth limit, so the track is found.
  for (int i = 0; i < 10; ++i) shallow = Box("udta", shallow);
  MediaInfo seen = Analyze(Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 2000), shallow}))}));
  EXPECT_EQ(seen.audioCount, 1);
}

TEST_F(Mp4Test, MoreThanTwelveTracksAreAllCollected) {
  Bytes tracks;
  // Seven audio tracks with ids 1 to 7, then seven video tracks with ids 8 to 14; all fourteen
  // must be counted.
  for (uint32_t i = 1; i <= 7; ++i) tracks = Cat({tracks, AudioTrak(i)});
  for (uint32_t i = 8; i <= 14; ++i) tracks = Cat({tracks, VideoTrak(i, Stts({{1, 1}}))});
  MediaInfo info = Analyze(Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 2000), tracks}))}));
  EXPECT_EQ(info.audioCount, 7);
  EXPECT_EQ(info.videoCount, 7);
}

TEST_F(Mp4Test, TimescaleZeroCountsMicroseconds) {
  // With a movie time scale of 0, the duration of 3000000 is read as microseconds, which gives 3
  // s.
  MediaInfo info = Analyze(Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(0, 3000000), AudioTrak()}))}));
  EXPECT_DOUBLE_EQ(info.duration, 3.0);
}

TEST_F(Mp4Test, SubtitleTracksAndSubsBoxesAreCounted) {
  // A "subp" handler track with an mp4s entry and a subs box; each is counted in its own extra
  // line after the brand.
  Bytes subp = Trak(2, "subp", Stsd(Box("mp4s", Zeros(8))), Box("subs", Zeros(8)));
  MediaInfo info = Analyze(Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 2000), AudioTrak(), subp}))}));
  ASSERT_EQ(info.extraCount, 3);
  EXPECT_STREQ(info.extraText[1], "SubTitle/subp(1)");
  EXPECT_STREQ(info.extraText[2], "SubTitle/subs(1)");
}

TEST_F(Mp4Test, MetadataAndChapterList) {
  // Version-1 chpl: a 32-bit field of 0, a count byte of 4, then 20 bytes; the chapter count in
  // the report is taken from that byte.
  Bytes chpl = FullBox("chpl", 1, 0, Cat({BE32(0), Bytes{4}, Zeros(20)}));
  // A meta box with an mdir handler inside udta gives the MetaData part of the line.
  Bytes udta = Box("udta", Cat({FullBox("meta", 0, 0, Hdlr("mdir")), chpl}));
  MediaInfo info = Analyze(Cat({Ftyp("M4A "), Box("moov", Cat({Mvhd(1000, 2000), AudioTrak(), udta}))}));
  ASSERT_EQ(info.extraCount, 2);
  EXPECT_STREQ(info.extraText[0], "iTunes Audio (M4A)");
  EXPECT_STREQ(info.extraText[1], "MetaData / Chapter(4)");
}

TEST_F(Mp4Test, MpegHandlerWithoutMdatIsSkipped) {
  // An "mpeg" handler track with no sample tables, in a file without an mdat, so no stream is
  // described.
  Bytes trak = Trak(1, "mpeg", Stsd(Box("MPEG", Zeros(8))), Bytes());
  MediaInfo info = Analyze(Cat({Box("moov", Cat({Mvhd(600, 600), trak}))}), format::kQuickTime);
  EXPECT_STREQ(info.errorText, "");
  EXPECT_EQ(info.videoCount + info.audioCount, 0);
  // The duration still comes from mvhd: 600 at 600/s is 1 s.
  EXPECT_DOUBLE_EQ(info.duration, 1.0);
}

TEST_F(Mp4Test, MpegHandlerDescribesTheMdatAsAnMpeg1SystemStream) {
  Bytes mpg = ReadFile(FixturePath("mpeg/mpeg1_system.mpg"));
  ASSERT_FALSE(mpg.empty());
  Bytes trak = Trak(1, "mpeg", Stsd(Box("MPEG", Zeros(8))), Bytes());
  // The mdat body is a real MPEG-1 system stream, which the mpeg track has the parser describe.
  Bytes file = Cat({Box("mdat", mpg), Box("moov", Cat({Mvhd(600, 1200), trak}))});
  MediaInfo info = Analyze(file, format::kQuickTime);
  EXPECT_STREQ(info.errorText, "");
  EXPECT_EQ(info.videoCount, 1);
  EXPECT_NE(std::string(info.videoText[0]).find("MPEG"), std::string::npos) << info.videoText[0];
  // The movie header's duration replaces the stream's.
  EXPECT_DOUBLE_EQ(info.duration, 2.0);
}

TEST_F(Mp4Test, FragmentDurationsCountInTheTrackTimescaleAndIn64Bits) {
  // Empty moov (mvhd 0 at 1000/s), track time scale 48000. Three fragments
  // of two samples of 0xFFFFFFF0 ticks each overflow 32 bits together.
  Bytes trak = Trak(1, "soun", Stsd(SoundEntry("twos", 1, 16, 48000, Bytes())), Cat({Stts({}), Stsz(0, {})}),
                    Mdhd(48000, 0));
  // The moov has mvhd duration 0 and the track has empty tables, so the whole duration must come
  // from the fragments.
  Bytes file = Cat({Ftyp("iso5"), Box("moov", Cat({Mvhd(1000, 0), trak}))});
  for (int i = 0; i < 3; ++i)
    file = Cat({file, Moof(1, 0x020000, Bytes(), 0x000301, 2, Cat({BE32(0xFFFFFFF0), BE32(1000), BE32(0xFFFFFFF0),
                                                                     BE32(1000)}))});
  MediaInfo info = Analyze(file);
  ASSERT_STREQ(info.errorText, "");
  // Six durations of 0xFFFFFFF0 add up to 25769803680 ticks, well past 32 bits; at 48000/s that is
  // about 536870.9 s.
  double seconds = 6.0 * 0xFFFFFFF0 / 48000;
  EXPECT_NEAR(info.duration, seconds, 1e-3);
  ASSERT_EQ(info.extraCount, 2);
  // extraText[0] is the brand line; the second counts the three moof boxes.
  EXPECT_STREQ(info.extraText[1], "MovieFragment(3)");
}

TEST_F(Mp4Test, FragmentDefaultsComeFromTfhdOrTrex) {
  Bytes trak = Trak(1, "soun", Stsd(SoundEntry("twos", 1, 16, 8000, Bytes())), Stts({}), Mdhd(8000, 0));
  // trex fields: track id 1, sample description index 1, default duration 800, default size 50,
  // flags 0.
  Bytes trex = FullBox("trex", 0, 0, Cat({BE32(1), BE32(1), BE32(800), BE32(50), BE32(0)}));
  Bytes moov = Box("moov", Cat({Mvhd(1000, 0), trak, Box("mvex", trex)}));
  // First fragment: trex defaults (10 × 800 ticks, 50 bytes); second: tfhd
  // default duration 1600 and size 100 (flags 0x18), 5 samples.
  Bytes file = Cat({Ftyp("isom"), moov, Moof(1, 0x020000, Bytes(), 0, 10, Bytes()),
                    Moof(1, 0x000018, Cat({BE32(1600), BE32(100)}), 0, 5, Bytes())});
  MediaInfo info = Analyze(file);
  // Each fragment spans 8000 ticks at the track's 8000/s, so two fragments add 2 s to the movie
  // header's 0.
  EXPECT_DOUBLE_EQ(info.duration, 2.0);
  ASSERT_EQ(info.audioCount, 1);
  // (500 + 500) bytes over 2 s.
  EXPECT_STREQ(info.audioText[0], "PCM (BE) 8.00kHz 16bit 1ch 4.00kbps");
}

TEST_F(Mp4Test, FragmentRecordsAreBoundedByTheTrunBox) {
  Bytes trak = Trak(1, "soun", Stsd(SoundEntry("twos", 1, 16, 8000, Bytes())), Stts({}), Mdhd(8000, 0));
  // tfhd flag 0x1 adds a 64-bit base data offset; trun flags 0x300 make each record a duration and
  // a size, and the count is 0xFFFFFFFF though only one 8-byte record follows.
  Bytes file = Cat({Ftyp("isom"), Box("moov", Cat({Mvhd(1000, 0), trak})),
                    Moof(1, 0x000001, BE64(0), 0x000300, 0xFFFFFFFF, Cat({BE32(8000), BE32(10)}))});
  MediaInfo info = Analyze(file);
  // Only the one record present counts: 8000 ticks at 8000/s is 1 s.
  EXPECT_DOUBLE_EQ(info.duration, 1.0);
}

// ---- Hostile and damaged files ----

TEST_F(Mp4Test, TruncatedAndCorruptedFixturesNeverCrash) {
  for (const char* name : {"mp4_x264_aac.mp4", "mp4_fragmented_baseline.mp4", "mov_photojpeg_pcm_le.mov", "mp4_chapters_video_only.mp4"}) {
    Bytes whole = ReadFile(FixturePath(std::string("containers/") + name));
    ASSERT_FALSE(whole.empty());
    // DamagedCopies gives truncated and corrupted variants of each fixture; every one is analysed
    // as MP4 and must return with the format name set.
    for (const Bytes& copy : DamagedCopies(whole, name)) {
      MediaInfo info = Analyze(copy);
      EXPECT_STREQ(info.formatName, "MPEG4");
    }
  }
}

TEST(Mp4BoxHeader, SizesAndTypes) {
  struct Case {
    Bytes bytes;
    bool ok;
    uint64_t size;
    uint32_t header;
  } cases[] = {
      {Cat({BE32(24), Str("moov")}), true, 24, 8},
      {Cat({BE32(1), Str("trak"), BE64(0x100000010ull)}), true, 0x100000010ull, 16},
      {Cat({BE32(0), Str("mdat")}), true, 0, 8},
      {Cat({BE32(1), Str("mdat"), BE32(0)}), false, 0, 0},
      {Bytes{0, 0, 0}, false, 0, 0},
  };
  // Each header is written to a file because ReadMp4BoxHeader reads through a FileReader, here at
  // offset 0.
  for (const Case& c : cases) {
    TempFile f("h.bin", c.bytes);
    FileReader reader;
    ASSERT_TRUE(reader.Open(ToUtf16(f.Path()).c_str()));
    Mp4BoxHeader h{};
    EXPECT_EQ(ReadMp4BoxHeader(reader, 0, h), c.ok);
    // Size 1 means a 64-bit size follows and the header is 16 bytes; size 0 is accepted with an
    // 8-byte header. A 64-bit header with only 4 bytes of its size, or fewer than 8 bytes in all,
    // fails.
    if (c.ok) {
      EXPECT_EQ(h.size, c.size);
      EXPECT_EQ(h.headerSize, c.header);
    }
  }
}

}  // namespace
}  // namespace probex
