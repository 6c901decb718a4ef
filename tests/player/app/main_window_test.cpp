/*
 * Drives the player's main window end to end inside the test process. Each fixture test builds a
 * TVRTQ_MAIN with its own settings file in a temporary folder, the probex library and an engine
 * named "null", then shows it and waits until start-up and any open have settled. Tests then act
 * as a user would, through menu items, scroll bars and combo boxes found by object name, key
 * clicks and drops. They check the window, the player control and the settings file that is
 * written on close or while running. Free-standing tests cover the helpers the window relies on:
 * seek captions, URL history, the open dialog's filters, language choice and screenshot names.
 * Messages are read through LastMessage, and ShowInformation with empty texts clears earlier ones.
 */
#include "main_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QClipboard>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>
#include <QMimeData>
#include <QSystemTrayIcon>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>
#include <memory>

#include "ini_file.h"
#include "language.h"
#include "settings.h"
#include "playlist/own_format.h"
#include "open_location.h"
#include "seek_magnifier.h"
#include "message_box.h"
#include "texts.h"
#include "platform/file_ops.h"
#include "platform/local_path.h"
#include "player_fixture.h"
#include "playlist/playlist_table_model.h"
#include "playlist/playlist_window.h"
#include "ui/hint_window.h"
#include "desktop/association_dialog.h"

namespace vortaq {
namespace {

using test::Utf16;

// Each test gets fresh folders. dir_ holds the settings file and the autosaved list. runtime_
// becomes XDG_RUNTIME_DIR in SetUp, so per-user runtime files land in a folder that is removed
// afterwards. window_ owns the window until the test ends or a loop resets it.
class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override { qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8()); }

  QString SettingsPath() const { return dir_.filePath("vortaq.ini"); }

  // Creates and shows the window and waits for its start-up sequence.
  TVRTQ_MAIN* Start(const QStringList& arguments = {},
                    const QString& library = QStringLiteral(VORTAQ_PROBEX_LIB)) {
    // The library argument lets a test load a fake library instead of the real one.
    MainWindowOptions o;
    o.programDir = QStringLiteral(VORTAQ_BIN_DIR);
    o.libraries = {library};
    o.settingsPath = SettingsPath();
    o.arguments = arguments;
    o.engine = {QStringLiteral("null"), QStringLiteral("null"), true};
    window_ = std::make_unique<TVRTQ_MAIN>(o);
    window_->show();
    // The wait proceeds in order. It first waits for the library to be bound or refused.
    EXPECT_TRUE(test::WaitFor([&] { return window_->binding().bound() || window_->fatalStart(); }));
    // A predicate that never holds turns WaitFor into a 50 ms pause that still processes events,
    // so queued start-up steps run. Its result is ignored.
    test::WaitFor([] { return false; }, 50);
    // Last, it waits for openSettled, so a file passed in arguments has been analysed and used
    // before the test goes on.
    EXPECT_TRUE(test::WaitFor([&] { return window_->openSettled(); }));
    return window_.get();
  }

  // Opens as the user does and waits until the analysis is back and used.
  void OpenNow(const QString& path) {
    // Open returns before the analysis is done, so the wait is what makes the title, tooltip and
    // file name ready to check.
    window_->Open(path);
    EXPECT_TRUE(test::WaitFor([&] { return window_->openSettled(); }));
  }

  template <typename T>
  T* Find(const char* name) {
    // Searches every descendant by object name. When none is found it records a failure that names
    // the object and returns null.
    T* child = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  bool WaitOpen() {
    // Ready once the duration is known and either the picture has a width or the file is the
    // audio-only .mp3 fixture, which never has one.
    return test::WaitFor([&] {
      return window_->player()->Duration() > 0 &&
             (window_->player()->ImageSourceWidth() > 0 ||
              window_->player()->FileName().endsWith(".mp3"));
    });
  }

  // Reads the file from disk on every call, so it shows what has been written at that moment.
  IniFile Written() const { return IniFile::FromBytes(test::ReadAll(SettingsPath())); }

  QTemporaryDir dir_, runtime_;
  std::unique_ptr<TVRTQ_MAIN> window_;
};

// No settings file exists, so everything comes from the defaults.
TEST_F(MainWindowTest, FirstStartUsesDefaultsAndWritesEveryMainKey) {
  TVRTQ_MAIN* w = Start();
  EXPECT_EQ(w->geometry().topLeft(), QPoint(100, 100));
  EXPECT_TRUE(Find<QAction>("PM_AutoStart")->isChecked());
  EXPECT_TRUE(Find<QAction>("PM_AutoRepeat")->isChecked());
  EXPECT_TRUE(Find<QAction>("S_HintShow")->isChecked());
  EXPECT_TRUE(Find<QAction>("S_HintNormal")->isChecked());
  EXPECT_EQ(TAppHint::Current()->HintStyle(), hsRect);
  EXPECT_EQ(Find<QScrollBar>("SC_Volume")->value(), 0);
  EXPECT_EQ(Find<QScrollBar>("SC_Rate")->maximum(), 20);
  // With nothing open the player is 300 wide, and its height of 146 is the part below the picture.
  // Later layouts add the picture height to this 146.
  EXPECT_EQ(w->player()->size(), QSize(300, 146));
  EXPECT_EQ(w->windowTitle(), "Vortaq6.4 121014");
  // The bar value -4990 is written as Volume "0", so the file stores a percentage and not the
  // bar's value.
  Find<QScrollBar>("SC_Volume")->setValue(-4990);
  w->close();
  const QByteArray bytes = test::ReadAll(SettingsPath());
  ASSERT_GE(bytes.size(), 2);
  // The settings file begins with the UTF-16 little-endian byte order mark.
  EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xFE", 2));
  const IniFile ini = Written();
  // Every key of the Main section is written, 37 of them, even when none was read.
  EXPECT_EQ(ini.Keys("Main").size(), 37);
  EXPECT_EQ(ini.ReadString("Main", "HWDec", ""), "1");
  EXPECT_EQ(ini.ReadString("Main", "OSD", ""), "1");
  EXPECT_EQ(ini.ReadString("Main", "Volume", ""), "0");
  EXPECT_EQ(ini.ReadString("Main", "HintStyle", ""), "3");
  EXPECT_EQ(ini.ReadString("Main", "AutoStart", ""), "1");
}

TEST_F(MainWindowTest, StoredSettingsAreAppliedAndOtherSectionsSurvive) {
  // SeekLeftRight is given in hexadecimal. Future is a key the window does not know, and [Seek] is
  // a section this test never touches.
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16(
      "[Seek]\r\nSeekX=1\r\n[Main]\r\nVolume=60\r\nHintStyle=2\r\nAutoRepeat=0\r\n"
      "WMPRateMax=30\r\nHideControl=1\r\nSeekLeftRight=0x10\r\nFuture=1\r\n")));
  TVRTQ_MAIN* w = Start();
  // A stored Volume of 60 becomes the bar value -2000, and the label shows the stored percent
  // again.
  EXPECT_EQ(Find<QScrollBar>("SC_Volume")->value(), -2000);
  EXPECT_EQ(Find<QLabel>("L_Volume")->text(), "Volume(60%)");
  EXPECT_EQ(TAppHint::Current()->HintStyle(), hsLineString);
  EXPECT_FALSE(Find<QAction>("PM_AutoRepeat")->isChecked());
  EXPECT_EQ(Find<QScrollBar>("SC_Rate")->maximum(), 30);
  EXPECT_TRUE(Find<QGroupBox>("GB")->isHidden());
  // Without the controls the menu bar still shows every menu.
  EXPECT_GE(w->menuBar()->width(), w->menuBar()->sizeHint().width());
  w->close();
  const IniFile ini = Written();
  EXPECT_EQ(ini.ReadString("Main", "Volume", ""), "60");
  EXPECT_EQ(ini.ReadString("Main", "HintStyle", ""), "2");
  // "0x10" is read as 16 and written back in decimal.
  EXPECT_EQ(ini.ReadString("Main", "SeekLeftRight", ""), "16");
  EXPECT_EQ(ini.ReadString("Main", "Future", ""), "1");
  EXPECT_EQ(ini.ReadString("Seek", "SeekX", ""), "1");
  // WMPRateMax may be dropped or kept, but if it is kept its value must still be "30".
  EXPECT_FALSE(ini.Keys("Main").contains("WMPRateMax", Qt::CaseInsensitive) &&
               ini.ReadString("Main", "WMPRateMax", "") != "30");
}

// A fake library the window refuses ends the start-up: a message is shown, the window hides, and
// the settings file stays byte for byte as it was.
TEST_F(MainWindowTest, AnUnusableLibraryEndsTheStartAndSavesNothing) {
  const QByteArray old = Utf16("[Main]\r\nMainX=5\r\n");
  ASSERT_TRUE(test::WriteAll(SettingsPath(), old));
  TVRTQ_MAIN* w = Start({}, QStringLiteral(VORTAQ_FAKES "libfake_probex_ansi.so"));
  EXPECT_TRUE(w->fatalStart());
  EXPECT_EQ(LastMessage(), QStringLiteral("ANSI版のlibprobex.soは使えません。"));
  EXPECT_TRUE(test::WaitFor([&] { return !w->isVisible(); }));
  w->close();
  EXPECT_EQ(test::ReadAll(SettingsPath()), old);
}

TEST_F(MainWindowTest, OpenLaysOutForThePictureAndCloseRestores) {
  TVRTQ_MAIN* w = Start();
  auto* sizes = Find<QComboBox>("CB_MovieSize");
  // Index 1 halves the 160×120 picture of clip.mp4 to 80×60.
  sizes->setCurrentIndex(1);  // x0.5
  OpenNow(test::Fixture("clip.mp4"));
  EXPECT_EQ(w->windowTitle(), "clip.mp4");
  EXPECT_TRUE(w->toolTip().startsWith("[clip.mp4]\r\n")) << w->toolTip().toStdString();
  EXPECT_TRUE(w->toolTip().contains("13,831"));
  ASSERT_TRUE(WaitOpen());
  // The player's height is 60 + 146 = 206.
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->size() == QSize(80, 60 + 146); }));
  // The group of controls sits 8 to the right of the player: 80 + 8 = 88.
  EXPECT_EQ(Find<QGroupBox>("GB")->x(), 88);
  sizes->setCurrentIndex(2);  // x2
  // At x2 the player is 320 wide, and the group moves to 320 + 8 = 328.
  EXPECT_EQ(w->player()->size(), QSize(320, 240 + 146));
  EXPECT_EQ(Find<QGroupBox>("GB")->x(), 328);
  sizes->setCurrentIndex(4);  // 1/16 of the offscreen monitor
  const QRect screen = w->screen()->geometry();
  // One sixteenth of the screen's area is a quarter of its width.
  EXPECT_EQ(w->player()->width(), screen.width() / 4);

  w->S_CopyDetailClick();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("[clip.mp4]\n")) << copied.toStdString();
  // The copied detail uses "\n" where the tooltip uses "\r\n", and it ends with a line naming the
  // file and the library.
  EXPECT_TRUE(copied.endsWith("\n\nclip.mp4 / DLL 130101 Unicode\n")) << copied.toStdString();

  w->Close();
  EXPECT_EQ(w->windowTitle(), "Vortaq6.4 121014");
  EXPECT_EQ(w->toolTip(), "");
  // Close empties the title and tooltip, but the application title keeps the last file's name.
  EXPECT_EQ(w->applicationTitle(), "clip.mp4");
  EXPECT_EQ(w->player()->FileName(), "");
  w->Close();  // nothing open: nothing happens
  EXPECT_EQ(w->windowTitle(), "Vortaq6.4 121014");

  OpenNow(test::Fixture("tone.mp3"));
  ASSERT_TRUE(WaitOpen());
  test::WaitFor([] { return false; }, 100);
  // An audio-only file brings the player back to the layout it has with nothing open.
  EXPECT_EQ(w->player()->size(), QSize(300, 146));
}

TEST_F(MainWindowTest, FullScreenChoiceShowsTheControlFullAndComesBackAtTheSizeChosenBefore) {
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  auto* sizes = Find<QComboBox>("CB_MovieSize");
  sizes->setCurrentIndex(2);  // x2
  // Index 3 is full screen.
  sizes->setCurrentIndex(3);  // FullScreen
  EXPECT_EQ(w->player()->DisplaySize(), MediaPlayerControl::kFullScreen);
  // Choosing full screen moves the combo back to the previous size without running its handler, so
  // leaving full screen restores x2.
  EXPECT_EQ(sizes->currentIndex(), 2);  // where leaving goes back to, chosen without its handler
  EXPECT_TRUE(Find<QGroupBox>("GB")->isHidden());
  EXPECT_TRUE(w->player()->findChild<QWidget*>("Strip")->isHidden());  // the picture alone
  // The idle pass does not undo a full screen that has already been laid out.
  w->ApplicationIdle();  // the watch leaves a laid-out full screen alone
  EXPECT_EQ(sizes->currentIndex(), 2);
  w->player()->SetDisplaySize(MediaPlayerControl::kDefaultSize);
  EXPECT_FALSE(Find<QGroupBox>("GB")->isHidden());
  EXPECT_FALSE(w->player()->findChild<QWidget*>("Strip")->isHidden());
  // The width is 2 × 160 = 320, as before full screen.
  EXPECT_EQ(w->player()->width(), 320);  // x2 of 160, as before full screen
  // The control asking for full screen by itself gets the same layout; F and
  // Esc come back to the same choice.
  w->player()->SetDisplaySize(MediaPlayerControl::kFullScreen);
  EXPECT_EQ(sizes->currentIndex(), 2);
  EXPECT_TRUE(Find<QGroupBox>("GB")->isHidden());
  QTest::keyClick(w, Qt::Key_Escape);
  EXPECT_EQ(w->player()->DisplaySize(), MediaPlayerControl::kDefaultSize);
  EXPECT_EQ(w->player()->width(), 320);
  QTest::keyClick(w, Qt::Key_6);  // 画面1/2
  QTest::keyClick(w, Qt::Key_F);
  QTest::keyClick(w, Qt::Key_F);
  // Key 6 picks index 6. F then enters and leaves full screen, and the combo stays on the size
  // chosen before.
  EXPECT_EQ(sizes->currentIndex(), 6);
  w->player()->SetDisplaySize(MediaPlayerControl::kFullScreen);
  w->close();
  // Closing while in full screen puts the control back to its default size.
  EXPECT_EQ(w->player()->DisplaySize(), MediaPlayerControl::kDefaultSize);
}

// The window is built by hand rather than through Start, so it can be closed before its queued
// start-up runs. The check is that nothing was started and the existing settings are left byte for
// byte.
TEST_F(MainWindowTest, ClosedBeforeTheStartUpRanSavesNothing) {
  const QByteArray old = Utf16("[Main]\r\nMainX=5\r\n");
  ASSERT_TRUE(test::WriteAll(SettingsPath(), old));
  MainWindowOptions o;
  o.programDir = QStringLiteral(VORTAQ_BIN_DIR);
  o.libraries = {QStringLiteral(VORTAQ_PROBEX_LIB)};
  o.settingsPath = SettingsPath();
  o.engine = {QStringLiteral("null"), QStringLiteral("null"), true};
  TVRTQ_MAIN w(o);
  w.show();
  w.close();  // a signal can come this early
  test::WaitFor([] { return false; }, 100);
  EXPECT_FALSE(w.started());
  EXPECT_EQ(test::ReadAll(SettingsPath()), old);
}

TEST_F(MainWindowTest, BarsDriveTheControlAndTheirLabels) {
  Start();
  auto* rate = Find<QScrollBar>("SC_Rate");
  rate->setValue(15);
  // A rate bar value of 15 is shown as 150%.
  EXPECT_EQ(Find<QLabel>("L_Rate")->text(), "Speed(150%)");
  Find<QScrollBar>("SC_Balance")->setValue(-2550);
  EXPECT_EQ(Find<QLabel>("L_Balance")->text(), "Balance(L:25%)");
  // The balance and volume bars pass their raw values straight to the player.
  EXPECT_EQ(window_->player()->Balance(), -2550);
  Find<QScrollBar>("SC_Volume")->setValue(-2500);
  EXPECT_EQ(Find<QLabel>("L_Volume")->text(), "Volume(50%)");
  EXPECT_EQ(window_->player()->Volume(), -2500);
  // Double-clicking each label resets its bar: rate to 10, balance to centre, volume to full.
  window_->L_RateDblClick();
  window_->L_BalanceDblClick();
  window_->L_VolumeDblClick();
  EXPECT_EQ(rate->value(), 10);
  EXPECT_EQ(Find<QLabel>("L_Balance")->text(), "Balance(Center)");
  EXPECT_EQ(Find<QLabel>("L_Volume")->text(), "Volume(100%)");
}

TEST_F(MainWindowTest, SectionRepeatResetsWhenStartIsAfterEnd) {
  TVRTQ_MAIN* w = Start();
  // With AutoStart off the file stays paused, so the positions set below hold still while the
  // buttons read them.
  Find<QAction>("PM_AutoStart")->trigger();  // off: positions stay put
  OpenNow(test::Fixture("clip.mp4"));
  ASSERT_TRUE(WaitOpen());
  w->player()->SetCurrentPosition(1.5);
  ASSERT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() > 1.4; }));
  Find<QPushButton>("B_RepeatStart")->click();
  EXPECT_EQ(Find<QPushButton>("B_RepeatStart")->text(), "1.50");
  w->player()->SetCurrentPosition(1.0);
  ASSERT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() < 1.1; }));
  // The end is set at 1.0, before the start at 1.50.
  Find<QPushButton>("B_RepeatEnd")->click();
  auto* repeat = Find<QCheckBox>("C_Repeat");
  // Ticking repeat while the start lies after the end unticks it again and resets both marks to
  // "0".
  repeat->click();
  EXPECT_FALSE(repeat->isChecked());
  EXPECT_EQ(Find<QPushButton>("B_RepeatStart")->text(), "0");
  EXPECT_EQ(Find<QPushButton>("B_RepeatEnd")->text(), "0");
}

// With AddReadOnly on, opening a file makes it read-only, and the window lists the files it
// changed. At exit only those files get their write permission back. A file that was already
// read-only is never listed and stays read-only.
TEST_F(MainWindowTest, ReadOnlyMarksAreTakenBackAtExitButNotFromFilesThatHadThem) {
  QTemporaryDir media;
  const QString mine = media.filePath("mine.mp3"), theirs = media.filePath("theirs.mp3");
  ASSERT_TRUE(QFile::copy(test::Fixture("tone.mp3"), mine));
  ASSERT_TRUE(QFile::copy(test::Fixture("tone.mp3"), theirs));
  ASSERT_TRUE(SetReadOnly(mine, false));
  // The extra group-write bit checks that the permissions come back exactly as they were, not only
  // the owner's write bit.
  ASSERT_TRUE(QFile::setPermissions(mine, QFile::permissions(mine) | QFile::WriteGroup));
  ASSERT_TRUE(SetReadOnly(theirs, true));
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16("[Main]\r\nAddReadOnly=1\r\n")));
  TVRTQ_MAIN* w = Start();
  OpenNow(mine);
  EXPECT_TRUE(IsReadOnly(mine));
  OpenNow(theirs);
  EXPECT_EQ(w->readOnlyList(), QStringList{mine});
  w->close();
  EXPECT_FALSE(IsReadOnly(mine));
  EXPECT_TRUE(QFile::permissions(mine) & QFile::WriteGroup);  // given back as it was
  EXPECT_TRUE(IsReadOnly(theirs));
}

// Every copy holds MP3 data whatever its extension says. With CheckExt on, a wrong extension is
// corrected before playing, and the title and tooltip show the new name.
TEST_F(MainWindowTest, ExtensionCorrectionRenamesBeforePlayingButNeverOverAnotherFile) {
  QTemporaryDir media;
  const QString wrong = media.filePath("song.wav"), upper = media.filePath("loud.MP3");
  const QString taken = media.filePath("other.wav");
  for (const QString& p : {wrong, upper, taken, media.filePath("other.mp3")})
    ASSERT_TRUE(QFile::copy(test::Fixture("tone.mp3"), p));
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16("[Main]\r\nCheckExt=1\r\n")));
  TVRTQ_MAIN* w = Start();
  ASSERT_TRUE(Find<QAction>("S_CheckExt")->isChecked());

  OpenNow(wrong);
  const QString renamed = media.filePath("song.mp3");
  EXPECT_TRUE(QFileInfo::exists(renamed));
  EXPECT_FALSE(QFileInfo::exists(wrong));
  EXPECT_EQ(w->player()->FileName(), renamed);
  EXPECT_EQ(w->windowTitle(), "song.mp3");
  EXPECT_TRUE(w->toolTip().startsWith("[song.mp3]\r\n"));

  // Renaming would overwrite other.mp3, so the file plays under its old name.
  OpenNow(taken);  // other.mp3 is there: played under its old name
  EXPECT_TRUE(QFileInfo::exists(taken));
  EXPECT_EQ(w->player()->FileName(), taken);

  OpenNow(upper);  // a change of case alone is never made
  EXPECT_TRUE(QFileInfo::exists(upper));
  EXPECT_EQ(w->player()->FileName(), upper);

  Find<QAction>("S_CheckExt")->trigger();  // off: names stay as they are
  const QString plain = media.filePath("plain.wav");
  ASSERT_TRUE(QFile::copy(test::Fixture("tone.mp3"), plain));
  OpenNow(plain);
  EXPECT_EQ(w->player()->FileName(), plain);
  w->close();
  // Unticking the item is saved as CheckExt false.
  EXPECT_FALSE(Written().ReadBool("Main", "CheckExt", true));
}

// Other windows get the level as an opacity from 0 to 255 through TranslucencyChange. The main
// window follows the level only while S_TransMain is ticked. TransWindow=2 starts at the 50% item,
// an opacity of 128.
TEST_F(MainWindowTest, TranslucencyLevelsFollowTheMenuAndTheMainWindowOnlyWhenTicked) {
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16("[Main]\r\nTransWindow=2\r\nTransMain=1\r\n")));
  TVRTQ_MAIN* w = Start();
  QList<int> others;
  QObject::connect(w, &TVRTQ_MAIN::TranslucencyChange, [&](int opacity) { others << opacity; });
  EXPECT_TRUE(Find<QAction>("S_Trans50")->isChecked());
  EXPECT_TRUE(Find<QAction>("S_TransMain")->isChecked());
  EXPECT_NEAR(w->windowOpacity(), 128 / 255.0, 0.01);

  // Triggering the level that is already ticked emits nothing and keeps the tick.
  Find<QAction>("S_Trans50")->trigger();  // the ticked level again: nothing
  EXPECT_TRUE(Find<QAction>("S_Trans50")->isChecked());
  EXPECT_TRUE(others.isEmpty());
  Find<QAction>("S_Trans75")->trigger();
  EXPECT_NEAR(w->windowOpacity(), 64 / 255.0, 0.01);
  EXPECT_FALSE(Find<QAction>("S_Trans50")->isChecked());
  Find<QAction>("S_TransOff")->trigger();  // opaque, and the main window's tick goes
  EXPECT_EQ(w->windowOpacity(), 1.0);
  EXPECT_FALSE(Find<QAction>("S_TransMain")->isChecked());
  Find<QAction>("S_Trans25")->trigger();  // without the tick only the others change
  EXPECT_EQ(w->windowOpacity(), 1.0);
  // The signal carries 64 for 75%, then 255 for off, then 192 for 25%.
  EXPECT_EQ(others, (QList<int>{64, 255, 192}));
  w->close();
  // After choosing 25% the stored level is 1, and the main-window tick is stored as 0.
  EXPECT_EQ(Written().ReadInteger("Main", "TransWindow", -1), 1);
  EXPECT_EQ(Written().ReadInteger("Main", "TransMain", -1), 0);
}

// Switching the hint style keeps hints on or off as they were.
TEST_F(MainWindowTest, HintStyleChoiceKeepsHintsAsTheyWere) {
  TVRTQ_MAIN* w = Start();
  QAction* show = Find<QAction>("S_HintShow");
  Find<QAction>("S_HintEx")->trigger();
  EXPECT_TRUE(Find<QAction>("S_HintEx")->isChecked());
  EXPECT_FALSE(Find<QAction>("S_HintNormal")->isChecked());
  EXPECT_EQ(TAppHint::Current()->HintStyle(), hsLineString);
  EXPECT_TRUE(show->isChecked());
  EXPECT_TRUE(TAppHint::Current()->ShowHint());
  show->trigger();  // hints off stay off across a style change
  Find<QAction>("S_HintNormal")->trigger();
  EXPECT_EQ(TAppHint::Current()->HintStyle(), hsRect);
  EXPECT_FALSE(show->isChecked());
  EXPECT_FALSE(TAppHint::Current()->ShowHint());
  Find<QAction>("S_HintEx")->trigger();
  w->close();
  // In the file hsLineString is stored as 2, while the default hsRect is stored as 3 (see the
  // first test).
  EXPECT_EQ(Written().ReadInteger("Main", "HintStyle", -1), 2);
  EXPECT_EQ(Written().ReadInteger("Main", "Hint", -1), 0);
}

// Keys sent to the window must neither change the size combo nor open its popup. Every direct
// child of the control group refuses focus, so the combo never holds the keyboard.
TEST_F(MainWindowTest, KeysNeverReachTheSizeList) {
  TVRTQ_MAIN* w = Start();
  w->activateWindow();
  auto* sizes = Find<QComboBox>("CB_MovieSize");
  EXPECT_NE(w->focusWidget(), sizes);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_X, Qt::Key_Space})
    QTest::keyClick(w, key);
  EXPECT_EQ(sizes->currentIndex(), 0);
  EXPECT_FALSE(sizes->view()->isVisible());
  for (QWidget* control : Find<QGroupBox>("GB")->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_EQ(control->focusPolicy(), Qt::NoFocus) << control->objectName().toStdString();
}

TEST_F(MainWindowTest, AnamorphicVideoIsLaidOutAtItsDisplaySize) {
  TVRTQ_MAIN* w = Start({test::Fixture("anamorphic.mp4")});
  // The picture is 120 high and laid out at its display width of 213; 120 + 146 gives the height.
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->size() == QSize(213, 120 + 146); }))
      << w->player()->width() << "x" << w->player()->height();
}

// The file name contains a byte that is not valid UTF-8. It is created through the raw byte path,
// and O_EXCL makes creation fail if the name already exists.
TEST_F(MainWindowTest, NamesThatAreNoUtf8AreAnalysedPlayedAndShownWithReplacements) {
  QTemporaryDir media;
  const QByteArray local = QFile::encodeName(media.path()) + "/tone\xE9.mp3";
  const QByteArray data = test::ReadAll(test::Fixture("tone.mp3"));
  const int fd = ::open(local.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, data.constData(), data.size()), data.size());
  ::close(fd);
  TVRTQ_MAIN* w = Start();
  // PathFromLocal turns the raw bytes into the window's path string.
  OpenNow(PathFromLocal(local));
  // The invalid byte appears as U+FFFD in the title.
  EXPECT_EQ(w->windowTitle(), QStringLiteral("tone\uFFFD.mp3"));
  EXPECT_TRUE(w->toolTip().contains("4,407")) << w->toolTip().toStdString();  // the analysis
  ASSERT_TRUE(WaitOpen());
  // Mapping the player's file name back gives exactly the original bytes, so the engine opened the
  // real file.
  EXPECT_EQ(LocalFromPath(w->player()->FileName()), local);
}

TEST_F(MainWindowTest, APathTooLongToAnalyseSaysSoAndStillPlays) {
  QTemporaryDir media;
  QString folder = media.path();
  while (folder.size() < 260) folder += QStringLiteral("/a-rather-long-folder-name");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/tone.mp3");
  ASSERT_TRUE(QFile::copy(test::Fixture("tone.mp3"), path));
  TVRTQ_MAIN* w = Start();
  OpenNow(path);
  // The analysis refuses the long path and says so in the tooltip and in the copied detail, but
  // playback still goes ahead.
  EXPECT_TRUE(w->toolTip().contains(QStringLiteral("パスが長すぎる"))) << w->toolTip().toStdString();
  w->S_CopyDetailClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("パスが長すぎる")));
  ASSERT_TRUE(WaitOpen());
}

// The tone with an ID3v2.3 tag of its own in place of the encoder's.
QString TaggedTone(const QTemporaryDir& dir, const QByteArray& title, const QByteArray& artist) {
  // Any ID3v2 tag already at the front is removed. Its size is synchsafe, 7 bits from each of
  // bytes 6 to 9, and 10 header bytes come on top.
  const QString path = dir.filePath("tagged.mp3");
  QByteArray tone = test::ReadAll(test::Fixture("tone.mp3"));
  if (tone.startsWith("ID3")) {
    const int size = (tone[6] & 0x7F) << 21 | (tone[7] & 0x7F) << 14 | (tone[8] & 0x7F) << 7 | (tone[9] & 0x7F);
    tone.remove(0, 10 + size);
  }
  QByteArray frames;
  for (const auto& [id, text] : {std::pair{"TIT2", title}, std::pair{"TPE1", artist}}) {
    // The leading zero byte is the frame's text-encoding byte.
    const QByteArray body = '\0' + text;  // ISO-8859-1
    frames += id;
    // ID3v2.3 frame sizes are plain big-endian. A title of "Song" makes a 5-byte body, so the size
    // bytes are 0 0 0 5, followed by two flag bytes.
    for (int shift : {24, 16, 8, 0}) frames += char(body.size() >> shift & 0xFF);
    frames += QByteArray(2, '\0') + body;
  }
  // The header holds "ID3", version 3.0 and no flags; its size is synchsafe, 7 bits per byte.
  QByteArray tag("ID3\x03\0\0", 6);
  for (int shift : {21, 14, 7, 0}) tag += char(frames.size() >> shift & 0x7F);
  EXPECT_TRUE(test::WriteAll(path, tag + frames + tone));
  return path;
}

// The three link settings are read at start-up and set up the links then. Toggling an item
// afterwards changes only what is written, and the running links stay as they were until the next
// start.
TEST_F(MainWindowTest, MessengerLinksStartFromTheSettingsAndTheirItemsOnlyChangeTheNextStart) {
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16("[Main]\r\nWATrack=1\r\nMSN=1\r\nSkype=1\r\n")));
  // Clears earlier messages so the check on LastMessage sees only this start-up.
  ShowInformation(nullptr, QString(), QString());
  TVRTQ_MAIN* w = Start();
  for (const char* item : {"S_WATrack", "S_MSN", "S_Skype"}) EXPECT_TRUE(Find<QAction>(item)->isChecked()) << item;
  ASSERT_NE(w->nowPlaying().watrackWindow(), nullptr);
  EXPECT_EQ(w->nowPlaying().watrackWindow()->windowTitle(), "MusicCubeOne - ");
  EXPECT_FALSE(w->nowPlaying().watrackWindow()->isVisible());
  // No Skype on Linux: said once, the rest of the start goes on.
  EXPECT_EQ(LastMessage(), "Skype is not installed!");
  EXPECT_TRUE(w->nowPlaying().active());
  EXPECT_TRUE(w->nowPlaying().tagsBound());

  // The tags are read off the GUI thread and name the track for the desktop.
  OpenNow(TaggedTone(dir_, "Song", "Band"));
  // The tags are read off the GUI thread, so the title reaches the MPRIS metadata only after a
  // wait.
  ASSERT_TRUE(test::WaitFor([&] { return w->mpris().metadata().value("xesam:title").toString() == "Song"; }));
  EXPECT_EQ(w->mpris().metadata().value("xesam:artist").toStringList(), QStringList{"Band"});
  w->Close();
  // Close removes the track from MPRIS.
  EXPECT_FALSE(w->mpris().hasTrack());

  Find<QAction>("S_MSN")->trigger();
  // The link object stays active even though the MSN item was just unticked.
  EXPECT_TRUE(w->nowPlaying().active());  // fixed until the next start
  w->close();
  // Closing the window destroys the hidden link window.
  EXPECT_EQ(w->nowPlaying().watrackWindow(), nullptr);
  const IniFile ini = Written();
  EXPECT_EQ(ini.ReadString("Main", "WATrack", ""), "1");
  EXPECT_EQ(ini.ReadString("Main", "MSN", ""), "0");
  EXPECT_EQ(ini.ReadString("Main", "Skype", ""), "1");
}

// Without the links no tag plug-in is bound, so the engine's own tags name the track. A file
// without tags is named by its file name.
TEST_F(MainWindowTest, WithoutThePlugInTheEngineNamesTheTrackElseTheFileName) {
  TVRTQ_MAIN* w = Start();
  EXPECT_FALSE(w->nowPlaying().tagsBound());  // no link, no plug-in
  OpenNow(TaggedTone(dir_, "Engine title", "Engine artist"));
  ASSERT_TRUE(test::WaitFor([&] { return w->mpris().metadata().value("xesam:title") == "Engine title"; }));
  EXPECT_EQ(w->mpris().metadata().value("xesam:artist").toStringList(), QStringList{"Engine artist"});
  ASSERT_TRUE(WaitOpen());
  // The MPRIS length is in microseconds, so this means more than 0.9 s.
  EXPECT_TRUE(test::WaitFor([&] { return w->mpris().length() > 900'000; }));
  OpenNow(test::Fixture("clip.mp4"));
  EXPECT_EQ(w->mpris().metadata().value("xesam:title").toString(), "clip.mp4");
}

TEST_F(MainWindowTest, TheAssociationItemOpensItsDialog) {
  TVRTQ_MAIN* w = Start();
  Find<QAction>("S_Kanren")->trigger();
  auto* dialog = w->findChild<AssociationDialog*>("TVRTQ_KANREN");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  dialog->close();
}

// A file on a hung mount must not freeze the window: the analysis runs aside,
// and only the last of several opens in a row plays.
TEST_F(MainWindowTest, OpenAnalysesOffTheGuiThreadAndOnlyTheLastOpenPlays) {
  TVRTQ_MAIN* w = Start();
  w->Open(test::Fixture("tone.mp3"));
  // Open returns to the event loop at once and shows "Checking..." while the analysis runs.
  EXPECT_EQ(w->windowTitle(), "Checking...");  // back to the loop before the analysis is used
  // A second open supersedes the first, so only clip.mp4 is played.
  w->Open(test::Fixture("clip.mp4"));
  ASSERT_TRUE(test::WaitFor([&] { return w->openSettled(); }));
  EXPECT_EQ(w->player()->FileName(), test::Fixture("clip.mp4"));
  EXPECT_EQ(w->windowTitle(), "clip.mp4");
  // A close while the analysis runs wins over it.
  w->Open(test::Fixture("tone.mp3"));
  // A close issued while the analysis runs wins: nothing plays, and the "Checking..." title does
  // not stay.
  w->Close();
  ASSERT_TRUE(test::WaitFor([&] { return w->openSettled(); }));
  EXPECT_EQ(w->player()->FileName(), "");
  EXPECT_NE(w->windowTitle(), "Checking...");
}

TEST_F(MainWindowTest, AnOpenErrorNamesItsOwnFileInJapaneseWithTheEnginesReason) {
  Start();
  ShowInformation(nullptr, QString(), QString());  // forget earlier messages
  OpenNow(test::Fixture("make_fixtures.sh"));
  ASSERT_TRUE(test::WaitFor([] { return !LastMessage().isEmpty(); }));
  // The message names the file, a Japanese line, a blank line, then the engine's reason in
  // parentheses.
  EXPECT_TRUE(LastMessage().startsWith("make_fixtures.sh\nを開けませんでした。\n\n(mpv: "))
      << LastMessage().toStdString();
}

TEST_F(MainWindowTest, TwoOrMoreArgumentsPlayTheFirstAndListThemAll) {
  // Two or more arguments play the first one, and show and tick the playlist with every argument
  // listed.
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4"), test::Fixture("tone.mp3")});
  ASSERT_NE(w->playList(), nullptr);
  EXPECT_TRUE(w->playList()->isVisible());
  EXPECT_TRUE(Find<QAction>("S_PlayList")->isChecked());
  EXPECT_EQ(w->player()->FileName(), test::Fixture("clip.mp4"));
  ASSERT_TRUE(test::WaitFor([&] { return w->playList()->model()->rowCount() == 2; }))
      << w->playList()->model()->rowCount();
  Find<QAction>("S_PlayList")->trigger();  // Ctrl+P hides it, the tick follows
  EXPECT_FALSE(w->playList()->isVisible());
  w->close();
  // Hiding the playlist is saved as PlayList "0".
  EXPECT_EQ(Written().ReadString("Main", "PlayList", ""), "0");
}

TEST_F(MainWindowTest, TheDesignedKeysDriveSizePlaybackAndPosition) {
  TVRTQ_MAIN* w = Start();
  Find<QAction>("PM_AutoStart")->trigger();  // off: the file waits to be started
  OpenNow(test::Fixture("clip.mp4"));
  ASSERT_TRUE(WaitOpen());
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    // Each key press must select this combo index.
    int size;  // the choice, by index
  } sizes[] = {{Qt::Key_3, Qt::NoModifier, 1}, {Qt::Key_2, Qt::NoModifier, 2},
               {Qt::Key_1, Qt::KeypadModifier, 0}, {Qt::Key_4, Qt::NoModifier, 4},
               {Qt::Key_5, Qt::NoModifier, 5}, {Qt::Key_6, Qt::NoModifier, 6},
               {Qt::Key_3, Qt::NoModifier, 1}};
  for (const Case& c : sizes) {
    QTest::keyClick(w, c.key, c.mods);
    EXPECT_EQ(Find<QComboBox>("CB_MovieSize")->currentIndex(), c.size) << c.key;
  }
  // Half of 160×120 is 80×60, and 146 is added for the part below the picture.
  EXPECT_EQ(w->player()->size(), QSize(80, 60 + 146));  // x0.5 of 160 × 120

  EXPECT_EQ(w->player()->PlayState(), MediaPlayerControl::kStopped);
  QTest::keyClick(w, Qt::Key_Space);
  // With AutoStart off, Space goes from stopped to playing, and pressing it again pauses.
  EXPECT_EQ(w->player()->PlayState(), MediaPlayerControl::kPlaying);
  QTest::keyClick(w, Qt::Key_Space);
  EXPECT_EQ(w->player()->PlayState(), MediaPlayerControl::kPaused);

  // Left from 1 s with the step of 5 stops at 0; Right stops at the end, so the
  // engine does not end the file by accident.
  w->player()->SetCurrentPosition(1.0);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(w->player()->CurrentPosition() - 1.0) < 0.1; }));
  // A 5 s step from 1 s would go below zero, so the position is clamped to 0.
  QTest::keyClick(w, Qt::Key_Left);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() < 0.05; }));
  QTest::keyClick(w, Qt::Key_Right);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() > 1.5; }));
  // Right stops at the duration rather than going past it.
  EXPECT_LE(w->player()->CurrentPosition(), w->player()->Duration() + 0.01);
  // Key handling leaves the focus on the hidden dummy button.
  EXPECT_EQ(w->focusWidget(), Find<QPushButton>("B_Dummy"));
}

// A drop of several files opens only the first and adds nothing to the playlist.
TEST_F(MainWindowTest, ADropPlaysItsFirstFileOnly) {
  TVRTQ_MAIN* w = Start();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(test::Fixture("tone.mp3")), QUrl::fromLocalFile(test::Fixture("clip.mp4")),
                QUrl::fromLocalFile(test::Fixture("anamorphic.mp4"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);
  ASSERT_TRUE(test::WaitFor([&] { return w->openSettled(); }));
  EXPECT_EQ(w->player()->FileName(), test::Fixture("tone.mp3"));
  EXPECT_EQ(w->playList()->model()->rowCount(), 0);
}

TEST_F(MainWindowTest, WithoutASystemTrayMinimisingKeepsTheWindowReachable) {
  TVRTQ_MAIN* w = Start();
  ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());  // offscreen has none
  // There is no tray to hide into, so minimising must not leave the window invisible.
  w->showMinimized();
  test::WaitFor([] { return false; }, 100);
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->tray()->isVisible());
}

TEST_F(MainWindowTest, TheMagnifierFollowsPlaybackAndSeeksWhenMoved) {
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  Find<QAction>("S_Seek")->trigger();
  ASSERT_TRUE(w->seek()->isVisible());
  w->player()->Pause();
  w->player()->SetCurrentPosition(1.2);
  // The magnifier's bar counts whole seconds: on the clip of about 2 s its maximum is 2, and 1.2 s
  // reads 1.
  ASSERT_TRUE(test::WaitFor([&] { return w->seek()->bar()->value() == 1; }));
  EXPECT_EQ(w->seek()->bar()->maximum(), 2);
  EXPECT_EQ(w->seek()->windowTitle(), "拡大鏡 [00:00:01 1f] -> [00:00:02 2f]");
  // The bar seeks when the slider is released, so it is held down while the value moves.
  w->seek()->bar()->setSliderDown(true);
  w->seek()->bar()->setValue(0);
  w->seek()->bar()->setSliderDown(false);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() < 0.05; }));
  w->seek()->close();  // closing hides it and clears the tick
  EXPECT_FALSE(Find<QAction>("S_Seek")->isChecked());
  w->close();
  // Closing the window saves the magnifier's width and its unticked state.
  EXPECT_EQ(Written().ReadInteger("Seek", "SeekW", 0), w->seek()->width());
  EXPECT_FALSE(Written().ReadBool("Main", "Seek", true));
}

TEST_F(MainWindowTest, AnAddressIsPlayedAsTypedAndKeptInTheHistory) {
  TVRTQ_MAIN* w = Start();
  Find<QAction>("S_OpenURL")->trigger();
  auto* dialog = w->findChild<TVRTQ_OPENURL*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "ファイル以外を開く");
  // The five stored history slots are empty, so the box lists no rows.
  EXPECT_EQ(dialog->urlBox()->count(), 0);  // the five stored slots are empty: no blank rows
  EXPECT_EQ(dialog->urlBox()->currentText(), "http://");
  const QString address = test::Fixture("clip.mp4");
  dialog->urlBox()->setEditText(address);
  dialog->B_OkClick();
  // The address is played exactly as typed, and the title and tooltip mark it as streaming.
  EXPECT_EQ(w->windowTitle(), "[" + address + "] Streaming");
  EXPECT_EQ(w->toolTip(), address + "\r\nStreaming");
  EXPECT_EQ(w->player()->FileName(), address);
  // The new address goes into the last of the five history slots.
  EXPECT_EQ(ReadUrlHistory(Written()), (QStringList{"", "", "", "", address}));

  // An address the engine cannot open says why and leaves no "Streaming" window.
  ShowInformation(nullptr, QString(), QString());
  Find<QAction>("S_OpenURL")->trigger();
  dialog = w->findChild<TVRTQ_OPENURL*>();
  ASSERT_NE(dialog, nullptr);
  dialog->urlBox()->setEditText(QStringLiteral("/nowhere/stream"));
  dialog->B_OkClick();
  ASSERT_TRUE(test::WaitFor([] { return !LastMessage().isEmpty(); }));
  // After an address the engine cannot open, the title goes back to the application title.
  EXPECT_EQ(w->windowTitle(), "Vortaq6.4 121014");
}

TEST_F(MainWindowTest, TheStepInputTakesADayAtMostAndNothingNegative) {
  TVRTQ_MAIN* w = Start();
  // Surrounding spaces are trimmed.
  EXPECT_TRUE(w->SetStepFromText(" 7 "));
  EXPECT_EQ(w->step(), 7);
  // Only whole numbers from 0 to 86400 are accepted. A rejected text leaves the step unchanged and
  // shows a message.
  for (const char* bad : {"-5", "86401", "abc", "", "1.5"}) {
    EXPECT_FALSE(w->SetStepFromText(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(w->step(), 7) << bad;
  }
  EXPECT_TRUE(LastMessage().contains(QStringLiteral("有効な整数値ではありません")));
  EXPECT_TRUE(w->SetStepFromText("86400"));
  w->close();
  // The step is saved as SeekLeftRight.
  EXPECT_EQ(Written().ReadInteger("Main", "SeekLeftRight", 0), 86400);
}

// The clock part of the caption is rounded to the nearest second, while the "f" count is
// truncated. For example, 3723.6 shows 01:02:04 but 3723f, and 3600.5 shows 01:00:01 but 3600f.
TEST(SeekCaptionTest, TheDesignedTimeSplit) {
  struct Case {
    int position;
    double duration;
    const char* caption;
  } cases[] = {
      {61, 3723.6, "拡大鏡 [00:01:01 61f] -> [01:02:04 3723f]"},
      {0, 59.4, "拡大鏡 [00:00:00 0f] -> [00:00:59 59f]"},
      {3600, 3600.5, "拡大鏡 [01:00:00 3600f] -> [01:00:01 3600f]"},
      {0, 0, "拡大鏡 [00:00:00 0f] -> [00:00:00 0f]"},
  };
  for (const Case& c : cases) EXPECT_EQ(SeekCaption(c.position, c.duration), QString::fromUtf8(c.caption));
  TVRTQ_SEEK seek;
  // Update truncates as well: 59.4 gives a maximum of 59, and 12.7 gives 12; the page step is 5.
  seek.Update(59.4, 12.7);
  EXPECT_EQ(seek.bar()->maximum(), 59);
  EXPECT_EQ(seek.bar()->pageStep(), 5);
  EXPECT_EQ(seek.bar()->value(), 12);
}

// The history always has five entries, oldest first. A push appends and drops from the front, so
// duplicates take two places. A short list is padded with empty entries in front, and a long one
// keeps its last five.
TEST(UrlHistoryTest, FiveItemsAlwaysOldestFirst) {
  IniFile empty;
  EXPECT_EQ(ReadUrlHistory(empty), (QStringList{"", "", "", "", ""}));
  QStringList h = PushUrl(ReadUrlHistory(empty), "http://a/");
  h = PushUrl(h, "http://a/");  // the same address twice takes two places
  EXPECT_EQ(h, (QStringList{"", "", "", "http://a/", "http://a/"}));
  EXPECT_EQ(PushUrl({"1"}, "2"), (QStringList{"", "", "", "1", "2"}));  // short: padded
  EXPECT_EQ(PushUrl({"1", "2", "3", "4", "5", "6"}, "7"), (QStringList{"3", "4", "5", "6", "7"}));
  IniFile ini;
  WriteUrlHistory(ini, PushUrl(ReadUrlHistory(ini), QStringLiteral("http://例え.jp/曲")));
  // The newest entry is written to URLHistory05 with its non-ASCII text unchanged.
  EXPECT_EQ(ini.ReadString("OpenURL", "URLHistory05", ""), QStringLiteral("http://例え.jp/曲"));
}

// The "*.*" filter must also list a file whose name has no dot, so the folder shows both files.
TEST(OpenDialogTest, ShowsTheDesignedFilterNamesAndListsFilesWithoutADot) {
  QFileDialog dialog(nullptr, texts::kOpenDialogTitle());
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setNameFilter(texts::kOpenDialogFilter());
  auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_NE(types, nullptr);
  ASSERT_EQ(types->count(), 2);
  EXPECT_EQ(types->itemText(0), "再生できそうなもの (*.*)");
  EXPECT_EQ(types->itemText(1), "PlayList File (*.vrtql)");
  QTemporaryDir folder;
  ASSERT_TRUE(test::WriteAll(folder.filePath("noextension"), "x"));
  ASSERT_TRUE(test::WriteAll(folder.filePath("a.mp3"), "x"));
  dialog.setDirectory(folder.path());
  auto* list = dialog.findChild<QListView*>("listView");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(test::WaitFor([&] { return list->model()->rowCount(list->rootIndex()) == 2; }));
}

// The version dialog turns always-on-top off, unticks it and keeps the window visible.
TEST_F(MainWindowTest, VersionDialogSwitchesAlwaysOnTopOffForGood) {
  TVRTQ_MAIN* w = Start();
  QAction* top = Find<QAction>("S_AlwaysOnTop");
  top->trigger();
  ASSERT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  w->S_VersionClick();
  EXPECT_FALSE(top->isChecked());
  EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(LastMessage().startsWith("Vortaq 6.4 121014\nbuild ")) << LastMessage().toStdString();
}

TEST_F(MainWindowTest, ResumeReopensAtTheStoredSecondAndPlaysOnlyWhenItWasPlaying) {
  // State 2 is written for a run that was playing, and 1 for one that was paused.
  for (int state : {2, 1}) {
    ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16(QStringLiteral(
        "[Main]\r\nResume=1\r\nResumePos=1\r\nAutoRepeat=1\r\nResumeState=%1\r\nResumeFileName=%2\r\n")
        .arg(state).arg(test::Fixture("clip.mp4")))));
    TVRTQ_MAIN* w = Start();
    ASSERT_TRUE(WaitOpen());
    // The resume overrides AutoStart while reopening, and the tick is restored afterwards.
    EXPECT_TRUE(Find<QAction>("PM_AutoStart")->isChecked());  // put back after the resume
    if (state == 2) {
      EXPECT_EQ(w->player()->PlayState(), MediaPlayerControl::kPlaying);
    } else {
      // Paused where it was, and said so (MPRIS reads the same state).
      EXPECT_EQ(w->player()->PlayState(), MediaPlayerControl::kPaused);
      // A paused run is reopened at the stored second, 1.0.
      EXPECT_TRUE(test::WaitFor([&] { return std::abs(w->player()->CurrentPosition() - 1.0) < 0.1; }));
    }
    w->close();
    const IniFile ini = Written();
    EXPECT_EQ(ini.ReadString("Main", "ResumeFileName", ""), test::Fixture("clip.mp4"));
    // Resetting the window lets the next round start a fresh one from a newly written file.
    window_.reset();
  }
}

// The playlist is autosaved to vortaq.vrtql in the settings folder within six seconds, and
// settings changes reach the ini file without a close.
TEST_F(MainWindowTest, ListAndSettingsAreWrittenWhileRunningNotOnlyAtTheClose) {
  // What a crash or kill -9 finds is what this test reads: the window stays open.
  TVRTQ_MAIN* w = Start();
  const QString autosave = dir_.filePath("vortaq.vrtql");
  w->playList()->AddBatch({test::Fixture("clip.mp4"), test::Fixture("tone.mp3")});
  ASSERT_TRUE(test::WaitFor([&] { return w->playList()->model()->count() == 2; }));
  ASSERT_TRUE(test::WaitFor([&] { return QFile::exists(autosave) && !w->playList()->autosavePending(); }, 6000));
  playlist::ListContents contents;
  EXPECT_EQ(playlist::ReadOwnList(autosave, &contents), "");
  EXPECT_EQ(contents.entries.size(), 2u);
  Find<QScrollBar>("SC_Volume")->setValue(VolumeBarFromPercent(40));
  Find<QAction>("S_Resume")->trigger();
  EXPECT_TRUE(test::WaitFor([&] { return Written().ReadString("Main", "Volume", "") == "40"; }, 6000));
  EXPECT_EQ(Written().ReadString("Main", "Resume", ""), "1");
  // Emptied, the list file goes too (it would bring the entries back).
  w->playList()->model()->clear();
  EXPECT_TRUE(test::WaitFor([&] { return !QFile::exists(autosave) && !w->playList()->autosavePending(); }, 6000));
  w->close();
}

// Every menu's items are reached by a letter of their own.
void ExpectUniqueMnemonics(const QList<QAction*>& actions, const QString& where) {
  QMap<QChar, QString> seen;
  for (QAction* a : actions) {
    if (a->menu()) ExpectUniqueMnemonics(a->menu()->actions(), a->text());
    const QString text = a->text();
    const qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at < 0 || at + 1 >= text.size()) continue;
    const QChar letter = text[at + 1].toUpper();
    EXPECT_FALSE(seen.contains(letter)) << where.toStdString() << ": " << text.toStdString() << " and "
                                        << seen.value(letter).toStdString();
    seen.insert(letter, text);
  }
}

TEST_F(MainWindowTest, EveryMenuHasUniqueMnemonics) {
  for (const char* language : {"ja", "en"}) {
    // Each language is checked on a fresh window, in both the main and the playlist menus.
    InstallTranslations(language, QStringLiteral(VORTAQ_BIN_DIR));
    TVRTQ_MAIN* w = Start();
    ExpectUniqueMnemonics(w->menuBar()->actions(), QStringLiteral("main ") + language);
    ExpectUniqueMnemonics(w->playList()->menuBar()->actions(), QStringLiteral("playlist ") + language);
    w->close();
    window_.reset();
  }
  RemoveTranslations();
}

TEST_F(MainWindowTest, MuteShowsInTheVolumeLabelAndCtrlArrowsKeepTheirPressModifiers) {
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  auto* label = Find<QLabel>("L_Volume");
  const QString before = label->text();
  // M mutes and shows it in the label. Pressing M again gives back the exact earlier text.
  QTest::keyClick(w, Qt::Key_M);
  EXPECT_EQ(label->text(), "Volume(Mute)");
  QTest::keyClick(w, Qt::Key_M);
  EXPECT_EQ(label->text(), before);

  // A step of 0: only the long step moves, even when Ctrl went up first.
  ASSERT_TRUE(w->SetStepFromText("0"));
  w->player()->Pause();
  w->player()->SetCurrentPosition(0.2);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(w->player()->CurrentPosition() - 0.2) < 0.05; }));
  QTest::keyPress(w, Qt::Key_Right, Qt::ControlModifier);
  // The modifier is taken from the press, so releasing with no modifier still counts as
  // Ctrl+Right.
  QTest::keyRelease(w, Qt::Key_Right, Qt::NoModifier);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() > 1.5; }));
  w->close();
}

TEST_F(MainWindowTest, FilesThatCannotBeReadSaySoInWordsAndLeaveNothingOfTheLastFile) {
  TVRTQ_MAIN* w = Start();
  OpenNow(test::Fixture("clip.mp4"));
  ASSERT_TRUE(WaitOpen());
  const QString unreadable = dir_.filePath("locked.mp4");
  ASSERT_TRUE(QFile::copy(test::Fixture("clip.mp4"), unreadable));
  ASSERT_TRUE(QFile::setPermissions(unreadable, QFileDevice::WriteOwner));
  // Root can read the file despite its permissions, so that case is skipped for root.
  const bool root = ::geteuid() == 0;  // root reads it anyway
  struct Case {
    QString path, reason;
  } cases[] = {{dir_.filePath("missing.mp4"), "ファイルが見つかりません"},
               {dir_.path(), "フォルダです"},
               {unreadable, root ? QString() : QStringLiteral("アクセス権がありません")}};
  for (const Case& c : cases) {
    if (c.reason.isEmpty()) continue;
    ShowInformation(nullptr, QString(), QString());  // forget earlier messages
    OpenNow(c.path);
    ASSERT_TRUE(test::WaitFor([] { return !LastMessage().isEmpty(); })) << c.path.toStdString();
    // Each message ends with its reason in parentheses, and the window is cleared of the file that
    // played before.
    EXPECT_TRUE(LastMessage().endsWith("(" + c.reason + ")")) << LastMessage().toStdString();
    EXPECT_EQ(w->player()->FileName(), "");
    EXPECT_EQ(w->windowTitle(), texts::kApplicationTitle);
    EXPECT_EQ(w->toolTip(), "");
  }
  w->close();
}

TEST_F(MainWindowTest, TheMagnifierTakesTheArrowKeysWhenItHasTheFocus) {
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  ASSERT_TRUE(w->SetStepFromText("1"));
  w->player()->Pause();
  w->player()->SetCurrentPosition(0.5);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(w->player()->CurrentPosition() - 0.5) < 0.05; }));
  Find<QAction>("S_Seek")->trigger();
  TVRTQ_SEEK* seek = w->seek();
  ASSERT_TRUE(seek->isVisible());
  // To the window itself and to its bar: both step by the step.
  QTest::keyClick(seek, Qt::Key_Right);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() > 1.4; }));
  QTest::keyClick(seek->bar(), Qt::Key_Left);
  EXPECT_TRUE(test::WaitFor([&] { return w->player()->CurrentPosition() < 0.6; }));
  EXPECT_EQ(seek->bar()->singleStep(), 1);
  w->close();
}

TEST_F(MainWindowTest, SeekingPastTheEndWhilePausedThenPlayingGoesOn) {
  // AutoStart and AutoRepeat are on for a new user.
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  MediaPlayerControl* player = w->player();
  QTest::keyClick(w, Qt::Key_Space);
  ASSERT_EQ(player->PlayState(), MediaPlayerControl::kPaused);
  // The 5 s step on a 2 s clip lands at the end while paused.
  QTest::keyClick(w, Qt::Key_Right);  // the step of 5 s on a 2-s clip: the end
  test::WaitFor([] { return false; }, 300);
  QTest::keyClick(w, Qt::Key_Space);
  EXPECT_EQ(player->PlayState(), MediaPlayerControl::kPlaying);
  const double at = player->CurrentPosition();
  // With repeat on, Space at the end plays on, and the position must keep moving.
  EXPECT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - at) > 0.05; }, 4000))
      << "stuck at " << at;

  // Without the repeat too: Space at the end plays from the start.
  Find<QAction>("PM_AutoRepeat")->trigger();
  QTest::keyClick(w, Qt::Key_Space);
  ASSERT_EQ(player->PlayState(), MediaPlayerControl::kPaused);
  QTest::keyClick(w, Qt::Key_Right);
  EXPECT_TRUE(test::WaitFor([&] { return player->CurrentPosition() > player->Duration() - 0.1; }, 4000))
      << player->CurrentPosition() << " of " << player->Duration();
  QTest::keyClick(w, Qt::Key_Space);
  EXPECT_EQ(player->PlayState(), MediaPlayerControl::kPlaying);
  const double end = player->CurrentPosition();
  EXPECT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - end) > 0.05; }, 4000));
  w->close();
}

TEST_F(MainWindowTest, TheFaceIsEnglishOrTheDesignsJapanese) {
  struct Case {
    const char* language;
    QString file, open, size, title;
  } cases[] = {{"en", "&File", "&Open...", "1/4 of the screen", "Vortaq6.4 121014"},
               {"ja", "ファイル(&F)", "開く(&O)", "画面1/4", "Vortaq6.4 121014"}};
  for (const Case& c : cases) {
    // Only the English face loads translations; the Japanese face is the window's own text, so
    // installing it returns false.
    ASSERT_EQ(InstallTranslations(c.language, QStringLiteral(VORTAQ_BIN_DIR)), c.language == QString("en"));
    TVRTQ_MAIN* w = Start();
    EXPECT_EQ(w->menuBar()->actions().first()->text(), c.file) << c.language;
    EXPECT_EQ(Find<QAction>("S_FileOpen")->text(), c.open) << c.language;
    EXPECT_EQ(Find<QComboBox>("CB_MovieSize")->itemText(5), c.size) << c.language;
    EXPECT_EQ(w->windowTitle(), c.title);
    w->close();
    window_.reset();
  }
  RemoveTranslations();
}

// A setting that names a known face wins, in any case. Otherwise the locale is taken as gettext
// reads it: LC_ALL, then LC_MESSAGES, then LANG. LANGUAGE counts only when that locale is not C.
// With LC_ALL set to German, the locale has no face and gives English, even though LC_MESSAGES is
// Japanese.
TEST(LanguageTest, TheSettingElseTheLocaleAsGettextReadsIt) {
  struct Case {
    const char *setting, *language, *lcAll, *lcMessages, *lang, *expected;
  } cases[] = {
      {"", "", "", "", "ja_JP.UTF-8", "ja"},
      {"", "", "", "", "C.UTF-8", "en"},
      {"", "", "", "", "", "en"},
      {"", "", "", "ja_JP.UTF-8", "en_US.UTF-8", "ja"},
      {"", "", "de_DE.UTF-8", "ja_JP.UTF-8", "", "en"},
      {"", "ja:en", "", "", "en_GB.UTF-8", "ja"},
      {"", "ja", "", "", "C", "en"},  // LANGUAGE counts only with a locale
      {"en", "", "", "", "ja_JP.UTF-8", "en"},
      {"JA", "", "", "", "C.UTF-8", "ja"},
      {"fr", "", "", "", "ja_JP.UTF-8", "ja"},  // no such face: the locale decides
  };
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  QByteArray saved[4];
  // The four variables are saved first and restored at the end, so later tests see the environment
  // they started with.
  for (int i = 0; i < 4; ++i) saved[i] = qgetenv(names[i]);
  for (const Case& c : cases) {
    const char* values[] = {c.language, c.lcAll, c.lcMessages, c.lang};
    for (int i = 0; i < 4; ++i) qputenv(names[i], values[i]);
    EXPECT_EQ(UiLanguage(QString::fromLatin1(c.setting)), QString::fromLatin1(c.expected))
        << c.setting << "|" << c.language << "|" << c.lcAll << "|" << c.lcMessages << "|" << c.lang;
  }
  for (int i = 0; i < 4; ++i) qputenv(names[i], saved[i]);
}

// The selected track of a kind, by the engine's list; 0 when none.
int64_t Selected(MediaPlayerControl* player, MediaTrack::Kind kind) {
  // Returns the id of the first selected track of that kind, as the engine lists it.
  for (const MediaTrack& t : player->engineClient()->tracks())
    if (t.kind == kind && t.selected) return t.id;
  return 0;
}

TEST_F(MainWindowTest, TracksSubtitlesAndChaptersAreListedAndSwitched) {
  ASSERT_TRUE(test::WriteAll(SettingsPath(), Utf16("[Main]\r\nAudioLang=eng,jpn\r\n")));
  TVRTQ_MAIN* w = Start({test::Fixture("tracks.mkv")});
  MediaPlayerControl* player = w->player();
  ASSERT_TRUE(test::WaitFor([&] { return player->engineClient()->tracks().size() >= 4; }));
  // The preferred language picks the English track, not the file's first.
  EXPECT_TRUE(test::WaitFor([&] { return Selected(player, MediaTrack::kAudio) == 2; }));
  auto* audio = Find<QMenu>("S_Audio");
  emit audio->aboutToShow();
  QStringList texts;
  for (QAction* a : audio->actions()) texts << a->text();
  EXPECT_TRUE(texts.filter("jpn Japanese").size() == 1 && texts.filter("eng English").size() == 1)
      << texts.join('|').toStdString();
  // Shift+# moves to the next audio track, which is track 1.
  QTest::keyClick(w, Qt::Key_NumberSign, Qt::ShiftModifier);
  EXPECT_TRUE(test::WaitFor([&] { return Selected(player, MediaTrack::kAudio) == 1; }));

  // Subtitles: the ASS track, on and off with v, none through J.
  auto* subtitles = Find<QMenu>("S_Subtitle");
  emit subtitles->aboutToShow();
  EXPECT_NE(subtitles->findChild<QAction*>("S_SubtitleNone"), nullptr);
  EXPECT_TRUE(player->engineClient()->subtitlesVisible());
  QTest::keyClick(w, Qt::Key_V);
  EXPECT_FALSE(player->engineClient()->subtitlesVisible());
  QTest::keyClick(w, Qt::Key_V);
  EXPECT_TRUE(player->engineClient()->subtitlesVisible());
  const int64_t sub = Selected(player, MediaTrack::kSubtitle);
  // Shift+J changes the selected subtitle track.
  QTest::keyClick(w, Qt::Key_J, Qt::ShiftModifier);
  EXPECT_TRUE(test::WaitFor([&] { return Selected(player, MediaTrack::kSubtitle) != sub; }));

  // Chapters: listed with their starts; Shift+Page Down goes to the next one.
  ASSERT_TRUE(test::WaitFor([&] { return player->engineClient()->chapters().size() == 2; }));
  auto* chapters = Find<QMenu>("S_Chapter");
  emit chapters->aboutToShow();
  QStringList listed;
  for (QAction* a : chapters->actions()) listed << a->text();
  EXPECT_TRUE(listed.contains("00:00:01 Second")) << listed.join('|').toStdString();
  player->Pause();
  player->SetCurrentPosition(0.1);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - 0.1) < 0.05; }));
  // Shift+Page Down goes to the start of the next chapter, at 1.0 s.
  QTest::keyClick(w, Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - 1.0) < 0.05; }))
      << player->CurrentPosition();
  w->close();
  EXPECT_EQ(Written().ReadString("Main", "AudioLang", ""), "eng,jpn");
}

TEST_F(MainWindowTest, ASubtitleFileOfTheFilmsNameOrDroppedOnTheWindowIsLoaded) {
  TVRTQ_MAIN* w = Start({test::Fixture("side.mp4")});
  MediaPlayerControl* player = w->player();
  // Counts the subtitle tracks that the engine loaded from separate files.
  auto external = [&] {
    int n = 0;
    for (const MediaTrack& t : player->engineClient()->tracks()) n += t.kind == MediaTrack::kSubtitle && t.external;
    return n;
  };
  // side.srt, which shares the film's name, is loaded on open.
  EXPECT_TRUE(test::WaitFor([&] { return external() == 1; }));  // side.srt
  // Dropped, a subtitle file joins the film instead of replacing it.
  const QString more = dir_.filePath("more.srt");
  ASSERT_TRUE(test::WriteAll(more, "1\n00:00:00,000 --> 00:00:01,000\nmore\n"));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(more)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);
  EXPECT_TRUE(test::WaitFor([&] { return external() == 2; }));
  EXPECT_EQ(player->FileName(), test::Fixture("side.mp4"));
  // Not text at all: the film plays on.
  const QString junk = dir_.filePath("junk.srt");
  ASSERT_TRUE(test::WriteAll(junk, QByteArray(4096, '\xff')));
  // A file that is not text at all does not stop the film.
  w->AddSubtitleFile(junk);
  test::WaitFor([] { return false; }, 300);
  EXPECT_EQ(player->FileName(), test::Fixture("side.mp4"));
  EXPECT_GT(player->Duration(), 0);
  w->close();
}

TEST_F(MainWindowTest, TheLKeySetsAThenBThenClearsAndTheLoopReturnsToA) {
  TVRTQ_MAIN* w = Start({test::Fixture("clip.mp4")});
  ASSERT_TRUE(WaitOpen());
  MediaPlayerControl* player = w->player();
  player->Pause();
  player->SetCurrentPosition(0.2);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - 0.2) < 0.05; }));
  // The first L sets A at 0.2 s and the second sets B at 0.8 s, which also ticks repeat.
  QTest::keyClick(w, Qt::Key_L);
  player->SetCurrentPosition(0.8);
  ASSERT_TRUE(test::WaitFor([&] { return std::abs(player->CurrentPosition() - 0.8) < 0.05; }));
  QTest::keyClick(w, Qt::Key_L);
  EXPECT_TRUE(Find<QCheckBox>("C_Repeat")->isChecked());
  EXPECT_EQ(Find<QPushButton>("B_RepeatStart")->text(), "0.20");
  EXPECT_EQ(Find<QPushButton>("B_RepeatEnd")->text(), "0.80");
  ASSERT_EQ(player->loopMarks().size(), 2u);  // both ends on the position bar
  EXPECT_NEAR(player->loopMarks()[1], 0.8, 0.05);
  // Past B, the idle pass returns to A.
  player->SetCurrentPosition(0.9);  // past B: the idle pass goes back to A
  EXPECT_TRUE(test::WaitFor([&] { return player->CurrentPosition() < 0.5; }));
  // A third L clears both marks and unticks repeat.
  QTest::keyClick(w, Qt::Key_L);
  EXPECT_FALSE(Find<QCheckBox>("C_Repeat")->isChecked());
  EXPECT_EQ(Find<QPushButton>("B_RepeatStart")->text(), "0");
  EXPECT_TRUE(player->loopMarks().empty());
  w->close();
}

TEST(ScreenshotPathTest, NamedByFilmAndTimeAndNeverOverAnEarlierOne) {
  QTemporaryDir dir;
  const QString first = ScreenshotPath(dir.path(), "/films/My Film.mkv", 3723.5);
  // The name is the film's base name plus the time as hh-mm-ss.mmm: 3723.5 s gives 01-02-03.500.
  EXPECT_EQ(first, dir.filePath("My Film 01-02-03.500.png"));
  ASSERT_TRUE(test::WriteAll(first, "png"));
  // When that name is taken, " (2)" is added instead of overwriting it.
  EXPECT_EQ(ScreenshotPath(dir.path(), "/films/My Film.mkv", 3723.5), dir.filePath("My Film 01-02-03.500 (2).png"));
  // The extension check ignores case.
  EXPECT_TRUE(IsSubtitleFile("/a/b.SRT") && IsSubtitleFile("x.idx") && !IsSubtitleFile("film.mkv"));
}

}  // namespace
}  // namespace vortaq
