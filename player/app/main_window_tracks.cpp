// The film watcher's part of the player window: audio, subtitle and video
// tracks, subtitle files, chapters, screenshots and the A-B loop key.
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTime>
#include <cmath>

#include "main_window.h"
#include "message_box.h"
#include "platform/translate.h"
#include "texts.h"

namespace vortaq {

namespace {

// Thousands of chapters would make a menu no one can use.
constexpr int kMaxListedChapters = 100;

QString TrackText(const MediaTrack& t) {
  QStringList parts;
  if (!t.language.isEmpty()) parts << t.language;
  if (!t.title.isEmpty()) parts << t.title;
  QString detail = t.codec;
  if (t.channels > 0) detail += QStringLiteral(" %1ch").arg(t.channels);
  if (!detail.isEmpty()) parts << QStringLiteral("(") + detail.trimmed() + QStringLiteral(")");
  if (t.external) parts << Tr("[外部ファイル]");
  return QStringLiteral("%1: ").arg(t.id) + parts.join(QLatin1Char(' '));
}

QString ClockText(double seconds) {
  // Chapter starts come a few milliseconds off the second (0.993 for 1 s).
  const long long s = std::llround(std::max(0.0, seconds));
  return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

bool IsSubtitleFile(const QString& path) {
  static const QStringList kinds = {QStringLiteral("srt"), QStringLiteral("ass"), QStringLiteral("ssa"),
                                    QStringLiteral("vtt"), QStringLiteral("sub"), QStringLiteral("idx"),
                                    QStringLiteral("sup")};
  return kinds.contains(QFileInfo(path).suffix().toLower());
}

// ScreenshotPath names the picture after the film's complete base name plus its position to the
// millisecond. For example, "movie.mkv" at 3725.4567 s gives ms 3725457 and the name "movie
// 01-02-05.457.png".
QString ScreenshotPath(const QString& folder, const QString& film, double seconds, const QSet<QString>& taken) {
  const long long ms = static_cast<long long>(std::max(0.0, seconds) * 1000 + 0.5);
  const QString base = QFileInfo(film).completeBaseName() +
                       QString::asprintf(" %02lld-%02lld-%02lld.%03lld", ms / 3600000, ms / 60000 % 60,
                                         ms / 1000 % 60, ms % 1000);
  // When that name is on disk or in taken, the loop tries " (2)", " (3)" and so on, stopping
  // before (10000).
  QString path = QDir(folder).filePath(base + QStringLiteral(".png"));
  // Never over an earlier picture.
  for (int n = 2; (QFileInfo::exists(path) || taken.contains(path)) && n < 10000; ++n)
    path = QDir(folder).filePath(base + QStringLiteral(" (%1).png").arg(n));
  return path;
}

// CreateTrackMenus inserts the audio, subtitle, video and chapter menus into the menu bar in front
// of `before`. The object names let other code find them.
void TVRTQ_MAIN::CreateTrackMenus(QAction* before) {
  auto menu = [&](const char* name, const QString& title) {
    QMenu* m = new QMenu(title, this);
    m->setObjectName(QString::fromLatin1(name));
    menuBar()->insertMenu(before, m);
    return m;
  };
  S_Audio = menu("S_Audio", Tr("音声(&A)"));
  S_Subtitle = menu("S_Subtitle", Tr("字幕(&S)"));
  S_Video = menu("S_Video", Tr("映像(&I)"));
  S_Chapter = menu("S_Chapter", Tr("チャプター(&C)"));
  // Each menu is rebuilt every time it opens, so it lists the engine's tracks at that moment
  // rather than those of an earlier file.
  connect(S_Audio, &QMenu::aboutToShow, this, [this] { FillTrackMenu(S_Audio, MediaTrack::kAudio); });
  connect(S_Subtitle, &QMenu::aboutToShow, this, [this] { FillTrackMenu(S_Subtitle, MediaTrack::kSubtitle); });
  connect(S_Video, &QMenu::aboutToShow, this, [this] { FillTrackMenu(S_Video, MediaTrack::kVideo); });
  connect(S_Chapter, &QMenu::aboutToShow, this, &TVRTQ_MAIN::FillChapterMenu);
  // Video appears only for files with more than one picture track.
  S_Video->menuAction()->setVisible(false);
  // The visibility count is redone on every TracksChanged signal, and cover pictures do not count.
  // A file with one video track and album art counts 1, so the video menu stays hidden.
  if (MpvEngine* engine = WMP64->engineClient()) {
    connect(engine, &MpvEngine::TracksChanged, this, [this, engine] {
      int videos = 0;
      for (const MediaTrack& t : engine->tracks())
        if (t.kind == MediaTrack::kVideo && !t.albumArt) ++videos;
      S_Video->menuAction()->setVisible(videos > 1);
    });
    connect(engine, &MpvEngine::ChaptersChanged, this, &TVRTQ_MAIN::UpdateChapterHint);
  }
  // Filled now too, so that keyboard users and tests find the items.
  FillTrackMenu(S_Audio, MediaTrack::kAudio);
  FillTrackMenu(S_Subtitle, MediaTrack::kSubtitle);
  FillChapterMenu();
}

// FillTrackMenu rebuilds the menu from nothing, and with no engine client it stays empty. All
// items share one exclusive QActionGroup, so checking one item unchecks the rest.
void TVRTQ_MAIN::FillTrackMenu(QMenu* menu, MediaTrack::Kind kind) {
  menu->clear();
  MpvEngine* engine = WMP64->engineClient();
  if (!engine) return;
  auto* group = new QActionGroup(menu);
  bool any = false;
  // For subtitles, "None" comes first and starts checked. A track with selected set that is added
  // later takes the check because the group is exclusive. Choosing "None" asks the engine for
  // subtitle id 0.
  if (kind == MediaTrack::kSubtitle) {
    QAction* none = menu->addAction(Tr("なし(&N)"));
    none->setObjectName(QStringLiteral("S_SubtitleNone"));
    none->setCheckable(true);
    none->setActionGroup(group);
    none->setChecked(true);
    connect(none, &QAction::triggered, this, [engine] { engine->SelectTrack(MediaTrack::kSubtitle, 0); });
  }
  for (const MediaTrack& t : engine->tracks()) {
    // Album art is skipped here, by the same rule as the video visibility count.
    if (t.kind != kind || t.albumArt) continue;
    QAction* item = menu->addAction(TrackText(t));
    item->setCheckable(true);
    item->setActionGroup(group);
    item->setChecked(t.selected);
    item->setData(QVariant::fromValue<qlonglong>(t.id));
    // The id is copied so that the lambda holds no reference into a track list that the engine may
    // replace.
    const int64_t id = t.id;
    connect(item, &QAction::triggered, this, [engine, kind, id] { engine->SelectTrack(kind, id); });
    any = true;
  }
  // Audio and video get a disabled placeholder when they have no tracks; subtitles already have
  // the "None" item.
  if (!any && kind != MediaTrack::kSubtitle) menu->addAction(Tr("(なし)"))->setEnabled(false);
  // The video menu holds only tracks, with no separator and no language item.
  if (kind == MediaTrack::kVideo) return;
  menu->addSeparator();
  if (kind == MediaTrack::kSubtitle) {
    QAction* show = menu->addAction(Tr("字幕を表示(&V)"));
    show->setObjectName(QStringLiteral("S_SubtitleShow"));
    show->setCheckable(true);
    show->setChecked(engine->subtitlesVisible());
    connect(show, &QAction::triggered, this, [this](bool on) { SetSubtitlesShown(on); });
    QAction* open = menu->addAction(Tr("字幕ファイルを開く...(&O)"));
    open->setObjectName(QStringLiteral("S_SubtitleOpen"));
    connect(open, &QAction::triggered, this, &TVRTQ_MAIN::S_SubtitleOpenClick);
  }
  QAction* languages = menu->addAction(Tr("優先する言語...(&L)"));
  // The lambda picks audioLanguages_ or subtitleLanguages_ by kind and edits that member in place
  // through the reference. Cancelling leaves it unchanged.
  connect(languages, &QAction::triggered, this, [this, kind] {
    bool ok = false;
    QString& list = kind == MediaTrack::kAudio ? audioLanguages_ : subtitleLanguages_;
    const QString answer =
        AskText(this, Tr("優先する言語"), Tr("言語コードを優先する順に、コンマで区切って (例: ja,en)"), list, &ok);
    if (!ok) return;
    // Whitespace is collapsed and then every space is dropped, so " ja, en " becomes "ja,en". Both
    // lists go to the engine each time, not only the one edited.
    list = answer.simplified().remove(QLatin1Char(' '));
    WMP64->engineClient()->SetPreferredLanguages(audioLanguages_, subtitleLanguages_);
  });
}

// FillChapterMenu always lists the next and previous items so their shortcuts stay visible, and
// disables them when there are no chapters. Otherwise it lists the chapter starts, checks the
// engine's current chapter, and choosing one seeks to its start.
void TVRTQ_MAIN::FillChapterMenu() {
  S_Chapter->clear();
  MpvEngine* engine = WMP64->engineClient();
  QAction* next = S_Chapter->addAction(Tr("次のチャプター(&N)\tShift+Page Down"));
  connect(next, &QAction::triggered, this, [this] { SeekChapter(1); });
  QAction* previous = S_Chapter->addAction(Tr("前のチャプター(&P)\tShift+Page Up"));
  connect(previous, &QAction::triggered, this, [this] { SeekChapter(-1); });
  if (!engine || engine->chapters().empty()) {
    next->setEnabled(false);
    previous->setEnabled(false);
    return;
  }
  S_Chapter->addSeparator();
  auto* group = new QActionGroup(S_Chapter);
  const auto& chapters = engine->chapters();
  // Only the first kMaxListedChapters are listed. A file with 250 chapters shows items 0 to 99
  // followed by a disabled ellipsis.
  for (int i = 0; i < static_cast<int>(chapters.size()) && i < kMaxListedChapters; ++i) {
    const MediaChapter& c = chapters[static_cast<size_t>(i)];
    QAction* item = S_Chapter->addAction(ClockText(c.time) + QLatin1Char(' ') + c.title);
    item->setCheckable(true);
    item->setActionGroup(group);
    item->setChecked(i == engine->chapter());
    const double time = c.time;
    connect(item, &QAction::triggered, this, [this, time] { WMP64->SetCurrentPosition(time); });
  }
  if (chapters.size() > static_cast<size_t>(kMaxListedChapters))
    S_Chapter->addAction(QStringLiteral("…"))->setEnabled(false);
}

// SeekChapter uses +1 for the next chapter and -1 for the previous one, and does nothing when the
// file has no chapters.
void TVRTQ_MAIN::SeekChapter(int step) {
  MpvEngine* engine = WMP64->engineClient();
  if (!engine || engine->chapters().empty()) return;
  engine->SeekChapter(step);
}

// UpdateChapterHint takes the title of the engine's current chapter, or an empty string when there
// is no engine or the index is outside the list. It returns early when the title is unchanged, so
// the hint is redrawn only on a real change.
void TVRTQ_MAIN::UpdateChapterHint() {
  const MpvEngine* engine = WMP64->engineClient();
  const int index = engine ? engine->chapter() : -1;
  const QString title = engine && index >= 0 && index < static_cast<int>(engine->chapters().size())
                            ? engine->chapters()[static_cast<size_t>(index)].title
                            : QString();
  if (title == chapterTitle_) return;
  chapterTitle_ = title;
  // The hint is refreshed only while a file is open and its name differs from locationText_.
  if (!WMP64->FileName().isEmpty() && WMP64->FileName() != locationText_) UpdateHint();
}

void TVRTQ_MAIN::SetSubtitlesShown(bool on) {
  WMP64->engineClient()->SetSubtitlesVisible(on);
  Osd(on ? Tr("字幕: 表示") : Tr("字幕: 非表示"));
}

// The dialog opens in the current film's folder and does nothing when no film is open. It lives on
// the heap with WA_DeleteOnClose because open() returns at once.
void TVRTQ_MAIN::S_SubtitleOpenClick() {
  if (WMP64->FileName().isEmpty()) return;
  auto* dialog = new QFileDialog(this, Tr("字幕ファイルを開く"), QFileInfo(WMP64->FileName()).absolutePath(),
                                 Tr("字幕 (*.srt *.ass *.ssa *.vtt *.sub *.idx *.sup)"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::ExistingFile);
  // Window-modal without a loop of its own: the film goes on meanwhile.
  dialog->setWindowModality(Qt::WindowModal);
  connect(dialog, &QFileDialog::fileSelected, this, &TVRTQ_MAIN::AddSubtitleFile);
  dialog->open();
}

void TVRTQ_MAIN::AddSubtitleFile(const QString& path) {
  // An empty path, for example from a cancelled choice, or having no film open, adds nothing.
  if (WMP64->FileName().isEmpty() || path.isEmpty()) return;
  // The engine reads it on its own thread and says in its log when it cannot.
  WMP64->engineClient()->AddSubtitleFile(path);
  Osd(Tr("字幕ファイル: %1").arg(QFileInfo(path).fileName()));
}

// TakeScreenshot returns an empty string when no file is open or the picture has no width, as with
// audio alone. Otherwise it returns the path the engine was asked to write.
QString TVRTQ_MAIN::TakeScreenshot(bool withSubtitles) {
  if (WMP64->FileName().isEmpty() || WMP64->ImageSourceWidth() <= 0) return QString();
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Without a standard pictures location it falls back to ~/Pictures, and mkpath creates the
  // folder when it is missing.
  if (folder.isEmpty()) folder = QDir::home().filePath(QStringLiteral("Pictures"));
  QDir().mkpath(folder);
  // The engine writes later: a name handed out a moment ago is taken too.
  const QString path = ScreenshotPath(folder, WMP64->FileName(), WMP64->CurrentPosition(), screenshots_);
  WMP64->engineClient()->Screenshot(path, withSubtitles);
  // screenshots_ keeps every path handed out this run, so two shots taken at the same millisecond
  // before either is written get "(2)" apart.
  screenshots_.insert(path);
  lastScreenshot_ = path;
  Osd(Tr("スクリーンショット: %1").arg(path));
  return path;
}

// StepAbLoop cycles through three states using abMarked_ and the repeat checkbox. With repeat off
// and nothing marked it sets A. With A marked it sets B and switches repeat on. In any other state
// it resets the repeat.
void TVRTQ_MAIN::StepAbLoop() {
  // A, then B (and the loop runs), then off: the section repeat's own controls.
  if (!C_Repeat->isChecked() && abMarked_ == 0) {
    B_RepeatStartClick();
    abMarked_ = 1;
    Osd(Tr("A-B ループ: A %1").arg(ClockText(repeatStart_)));
    return;
  }
  if (abMarked_ == 1) {
    B_RepeatEndClick();
    abMarked_ = 0;
    // setChecked does not emit clicked, so the checkbox's handler is called by hand after the box
    // is checked.
    C_Repeat->setChecked(true);
    C_RepeatClick();
    // The message reads the checkbox after C_RepeatClick has run. If the box was left unchecked,
    // the message says the loop is off.
    Osd(C_Repeat->isChecked() ? Tr("A-B ループ: %1 - %2").arg(ClockText(repeatStart_), ClockText(repeatEnd_))
                              : Tr("A-B ループ: 解除"));
    return;
  }
  ResetRepeat();
  abMarked_ = 0;
  Osd(Tr("A-B ループ: 解除"));
}

}  // namespace vortaq
