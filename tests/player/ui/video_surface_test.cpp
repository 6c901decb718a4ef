// The real video surface and the hint windows on an X server (run under
// xvfb-run); skipped on the offscreen platform.
#include <gtest/gtest.h>

#include <QDropEvent>

#include <QWindow>

#include <QUrl>

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <QMimeData>

#include <QGuiApplication>
#include <QImage>
#include <QAction>
#include <QTest>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <memory>

#include "ini_file.h"
#include "main_window.h"
#include "player_fixture.h"
#include "ui/hint_window.h"

namespace vortaq {
namespace {

QImage Grab(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

void Save(const QImage& image, const char* name) {
  const QString dir = qEnvironmentVariable("VORTAQ_SCREENSHOTS");
  if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + QLatin1String(name));
}

TEST(XvfbTest, VideoIsDrawnAndHintsShowInBothStyles) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
  QTemporaryDir dir, runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  MainWindowOptions o;
  o.programDir = QStringLiteral(VORTAQ_BIN_DIR);
  o.libraries = {QStringLiteral(VORTAQ_PROBEX_LIB)};
  o.settingsPath = dir.filePath("vortaq.ini");
  o.arguments = {test::Fixture("clip.mp4")};
  o.engine.audioOutput = QStringLiteral("null");
  auto window = std::make_unique<TVRTQ_MAIN>(o);
  window->show();
  MediaPlayerControl* player = window->player();
  ASSERT_TRUE(test::WaitFor([&] { return player->ImageSourceWidth() == 160; }));
  ASSERT_TRUE(player->hasVideoSurface());
  player->Pause();
  test::WaitFor([] { return false; }, 800);
  const QRect picture(player->mapToGlobal(QPoint(0, 0)), QSize(160, 120));
  const QImage shot = Grab(picture);
  // testsrc draws colour bars: the picture is anything but one flat colour.
  QSet<QRgb> colours;
  for (int x = 0; x < shot.width(); x += 8) colours.insert(shot.pixel(x, shot.height() / 3));
  EXPECT_GT(colours.size(), 4);
  Save(Grab(window->frameGeometry().adjusted(0, 0, 40, 40)), "main-window.png");

  TAppHint* hint = TAppHint::Current();
  ASSERT_NE(hint, nullptr);
  for (auto [style, name] : {std::pair{hsRect, "hint-rect.png"}, std::pair{hsLineString, "hint-linestring.png"}}) {
    hint->SetHintStyle(style);
    test::WaitFor([] { return false; }, 300);  // the previous hint leaves the screen
    hint->ShowHintFor(window.get(), player->mapToGlobal(QPoint(40, 30)));
    test::WaitFor([] { return false; }, 300);
    ASSERT_TRUE(hint->window()->isVisible());
    const QRect r = hint->window()->geometry();
    Save(Grab(window->frameGeometry().united(r).adjusted(0, 0, 20, 20)), name);
    const QImage h = Grab(r);
    if (style == hsRect) EXPECT_EQ(h.pixelColor(r.width() / 2, r.height() - 3), hint->look().brushColor);
    else EXPECT_EQ(h.pixelColor(1, 1), hint->look().fontColor);
  }
  // The picture is a native window of its own: a rest of the pointer over it
  // shows the hint, and files dropped on it play.
  QWindow* surface = player->videoSurface();
  ASSERT_NE(surface, nullptr);
  hint->window()->hide();
  const QPoint inside(30, 20);
  QMouseEvent move(QEvent::MouseMove, inside, surface->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &move);
  EXPECT_TRUE(test::WaitFor([&] { return hint->window()->isVisible(); }, 3000));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(test::Fixture("tone.mp3"))});
  QDragEnterEvent enter(inside, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(inside), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(surface, &drop);
  EXPECT_TRUE(test::WaitFor([&] { return player->FileName() == test::Fixture("tone.mp3"); }));
  // The wheel over the picture sets the volume, as over any other widget.
  auto* volume = window->findChild<QScrollBar*>("SC_Volume");
  ASSERT_NE(volume, nullptr);
  const int before = volume->value();
  QWheelEvent wheel(QPointF(inside), QPointF(surface->mapToGlobal(inside)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(surface, &wheel);
  EXPECT_EQ(volume->value(), before - 250);
  window->close();
}

// Without OpenGL (run with QT_XCB_GL_INTEGRATION=none, as on a machine with
// no GPU driver or a remote display) the engine draws in software: the
// picture shows, not a black rectangle.
TEST(XvfbSoftwareTest, WithoutOpenGLThePictureIsDrawnInSoftware) {
  if (QGuiApplication::platformName() != QLatin1String("xcb") ||
      qEnvironmentVariable("QT_XCB_GL_INTEGRATION") != QLatin1String("none"))
    GTEST_SKIP() << "needs an X server without OpenGL";
  QTemporaryDir dir, runtime;
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  MainWindowOptions o;
  o.programDir = QStringLiteral(VORTAQ_BIN_DIR);
  o.libraries = {QStringLiteral(VORTAQ_PROBEX_LIB)};
  o.settingsPath = dir.filePath("vortaq.ini");
  o.arguments = {test::Fixture("clip.mp4")};
  o.engine.audioOutput = QStringLiteral("null");
  auto window = std::make_unique<TVRTQ_MAIN>(o);
  window->show();
  MediaPlayerControl* player = window->player();
  ASSERT_TRUE(test::WaitFor([&] { return player->ImageSourceWidth() == 160; }));
  ASSERT_TRUE(player->hasVideoSurface());
  EXPECT_EQ(player->RenderPath(), "Software");
  player->Pause();
  test::WaitFor([] { return false; }, 800);
  const QRect picture(player->mapToGlobal(QPoint(0, 0)), QSize(160, 120));
  const QImage shot = Grab(picture);
  Save(shot, "software-picture.png");
  QSet<QRgb> colours;
  for (int x = 0; x < shot.width(); x += 8) colours.insert(shot.pixel(x, shot.height() / 3));
  EXPECT_GT(colours.size(), 4);
  window->close();
}

// A native Wayland client (run by with_wayland.sh under a headless weston):
// the picture is drawn, full screen and keys work, and what Wayland does not
// allow is switched off instead of failing.
TEST(WaylandTest, ThePictureShowsFullScreenAndKeysWork) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) GTEST_SKIP() << "needs Wayland";
  QTemporaryDir dir;
  MainWindowOptions o;
  o.programDir = QStringLiteral(VORTAQ_BIN_DIR);
  o.libraries = {QStringLiteral(VORTAQ_PROBEX_LIB)};
  o.settingsPath = dir.filePath("vortaq.ini");
  ASSERT_TRUE(test::WriteAll(o.settingsPath, test::Utf16("[Main]\r\nMainX=321\r\nMainY=123\r\n")));
  o.arguments = {test::Fixture("clip.mp4")};
  o.engine.audioOutput = QStringLiteral("null");
  auto window = std::make_unique<TVRTQ_MAIN>(o);
  window->show();
  MediaPlayerControl* player = window->player();
  ASSERT_TRUE(test::WaitFor([&] { return player->ImageSourceWidth() == 160; }));
  ASSERT_TRUE(player->hasVideoSurface());
  EXPECT_FALSE(window->findChild<QAction*>("S_AlwaysOnTop")->isEnabled());
  player->Pause();
  test::WaitFor([] { return false; }, 800);
  // A client cannot read the screen on Wayland: the surface draws its picture
  // once more into an image, with OpenGL or in software alike.
  const QImage shot = player->GrabPicture();
  Save(shot, "wayland-picture.png");
  ASSERT_FALSE(shot.isNull()) << player->RenderPath().toStdString();
  QSet<QRgb> colours;
  for (int x = 0; x < shot.width(); x += 8) colours.insert(shot.pixel(x, shot.height() / 3));
  EXPECT_GT(colours.size(), 4) << player->RenderPath().toStdString();
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(player->PlayState(), MediaPlayerControl::kPlaying);
  QTest::keyClick(window.get(), Qt::Key_F);
  EXPECT_TRUE(test::WaitFor([&] { return window->isFullScreen(); }, 3000));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_TRUE(test::WaitFor([&] { return !window->isFullScreen(); }, 3000));
  window->close();
  // The place stored for an X11 session stays as it was.
  const IniFile ini = IniFile::FromBytes(test::ReadAll(o.settingsPath));
  EXPECT_EQ(ini.ReadInteger("Main", "MainX", -1), 321);
  EXPECT_EQ(ini.ReadInteger("Main", "MainY", -1), 123);
}

}  // namespace
}  // namespace vortaq
