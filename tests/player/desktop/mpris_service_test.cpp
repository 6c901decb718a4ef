/*
 * Tests the MPRIS service in two ways. ChooseTrackNames is checked as a plain function. The
 * DbusTest fixture drives a registered MprisService over a real session bus through a separate
 * named client connection. Properties are read with the standard Properties.Get call and commands
 * go out as method calls, while QSignalSpy counts the request signals the service emits and
 * ChangeLog records each PropertiesChanged for the player interface. The bus tests skip unless
 * VORTAQ_DBUS_TEST is 1, and each registers the service before calling it, since every call is
 * addressed to the name Register returns.
 */
#include "desktop/mpris_service.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <unistd.h>

#include "player_fixture.h"

namespace vortaq {

// Collects PropertiesChanged of the player interface.
class ChangeLog : public QObject {
  Q_OBJECT
 public:
  // Each changed-properties map in arrival order, so a test can tell which setter announced what.
  QList<QVariantMap> changes;
 public slots:
  // Connected through the string SLOT macro, so this signature must stay QString, QVariantMap,
  // QStringList or the connection will not resolve; the invalidated names are ignored.
  void OnChanged(const QString& interface, const QVariantMap& changed, const QStringList&) {
    if (interface == "org.mpris.MediaPlayer2.Player") changes << changed;
  }
};

namespace {

// Worked cases: any tag value makes the tags win as a pair, so an empty tag title stays empty
// rather than taking ET. With no tags the engine pair is used the same way. With neither, the
// title is the last path segment, with its space kept and a URL's query dropped, and the artist is
// empty.
TEST(MprisNamesTest, TagsThenEngineThenFileName) {
  struct Case {
    QString tagTitle, tagArtist, engineTitle, engineArtist, path, title, artist;
  } cases[] = {
      {"T", "A", "ET", "EA", "/m/x.mp3", "T", "A"},
      {"", "A", "ET", "EA", "/m/x.mp3", "", "A"},
      {"", "", "ET", "", "/m/x.mp3", "ET", ""},
      {"", "", "", "", "/m/x y.mp3", "x y.mp3", ""},
      {"", "", "", "", "http://host/radio.ogg?a=1", "radio.ogg", ""},
  };
  for (const Case& c : cases) {
    const TrackNames n = ChooseTrackNames(c.tagTitle, c.tagArtist, c.engineTitle, c.engineArtist, c.path);
    EXPECT_EQ(n.title, c.title) << c.path.toStdString();
    EXPECT_EQ(n.artist, c.artist) << c.path.toStdString();
  }
}

// Runs only under the ctest entry that starts its own session bus.
class DbusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariable("VORTAQ_DBUS_TEST") != "1") GTEST_SKIP() << "needs dbus-run-session";
    // Named so that TearDown can drop this very connection by the same name.
    client_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "mpris-client");
    ASSERT_TRUE(client_.isConnected());
  }
  void TearDown() override { QDBusConnection::disconnectFromBus("mpris-client"); }

  QDBusMessage Call(const QString& service, const QString& interface, const QString& method,
                    const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, "/org/mpris/MediaPlayer2", interface, method);
    m.setArguments(args);
    // Asynchronous, since the service answers from this very thread's loop.
    QDBusPendingCall call = client_.asyncCall(m, 5000);
    // A timeout only records a failure; the reply is still returned, so callers check its type.
    EXPECT_TRUE(test::WaitFor([&] { return call.isFinished(); }));
    return call.reply();
  }
  QVariant Get(const QString& service, const QString& interface, const QString& name) {
    const QDBusMessage r = Call(service, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    // Error replies and empty replies give an invalid QVariant, so a failed Get compares as empty
    // instead of ending the test.
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().isEmpty()) return {};
    return r.arguments().first().value<QDBusVariant>().variant();
  }
  // Starts as an unconnected connection with an empty name; SetUp replaces it.
  QDBusConnection client_{QString()};
};

TEST_F(DbusTest, PublishesTheTrackAndTakesCommands) {
  MprisService service;
  const QString name = service.Register();
  ASSERT_EQ(name, "org.mpris.MediaPlayer2.vortaq");
  // Microseconds, as MPRIS positions are. The Position property reads this through the source
  // lambda and must report exactly 3'000'000.
  qint64 now = 3'000'000;
  service.SetPositionSource([&] { return now; });
  ChangeLog log;
  ASSERT_TRUE(client_.connect(name, "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties",
                              "PropertiesChanged", &log, SLOT(OnChanged(QString, QVariantMap, QStringList))));

  EXPECT_EQ(Get(name, "org.mpris.MediaPlayer2", "Identity").toString(), "Vortaq");
  EXPECT_EQ(Get(name, "org.mpris.MediaPlayer2", "DesktopEntry").toString(), "vortaq");
  EXPECT_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "PlaybackStatus").toString(), "Stopped");

  service.SetTrack("/music/a song.mp3", "Song", "Band", 60'000'000);
  service.SetStatus(MprisService::Status::Playing);
  service.SetCapabilities(true, false, true);
  // Each of the three setters causes one change, in call order: Metadata from SetTrack, then
  // PlaybackStatus, then one for SetCapabilities.
  ASSERT_TRUE(test::WaitFor([&] { return log.changes.size() >= 3; }));
  EXPECT_TRUE(log.changes[0].contains("Metadata"));
  EXPECT_EQ(log.changes[1].value("PlaybackStatus").toString(), "Playing");

  const QDBusMessage r = Call(name, "org.freedesktop.DBus.Properties", "Get",
                              {"org.mpris.MediaPlayer2.Player", "Metadata"});
  ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage);
  const QVariantMap meta = qdbus_cast<QVariantMap>(r.arguments().first().value<QDBusVariant>().variant());
  EXPECT_EQ(meta.value("xesam:title").toString(), "Song");
  EXPECT_EQ(meta.value("xesam:artist").toStringList(), QStringList{"Band"});
  // The path becomes a file URL with the space percent-encoded.
  EXPECT_EQ(meta.value("xesam:url").toString(), "file:///music/a%20song.mp3");
  EXPECT_EQ(meta.value("mpris:length").toLongLong(), 60'000'000);
  const QString trackId = qdbus_cast<QDBusObjectPath>(meta.value("mpris:trackid")).path();
  EXPECT_EQ(trackId, service.trackId());
  EXPECT_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "Position").toLongLong(), 3'000'000);

  QSignalSpy playPause(&service, &MprisService::PlayPauseRequested);
  QSignalSpy next(&service, &MprisService::NextRequested);
  QSignalSpy position(&service, &MprisService::PositionRequested);
  QSignalSpy volume(&service, &MprisService::VolumeRequested);
  Call(name, "org.mpris.MediaPlayer2.Player", "PlayPause");
  Call(name, "org.mpris.MediaPlayer2.Player", "Next");
  // Worked trace: the current id with 10 s inside the 60 s length gives
  // PositionRequested(10'000'000). The stale id and 61 s are dropped. Seek by -5 s from the 3 s
  // position gives -2 s, clamped to 0, which is the second signal.
  Call(name, "org.mpris.MediaPlayer2.Player", "SetPosition",
       {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(10'000'000)});
  // A stale track id or a place past the end is ignored.
  Call(name, "org.mpris.MediaPlayer2.Player", "SetPosition",
       {QVariant::fromValue(QDBusObjectPath("/org/vortaq/track/0")), qlonglong(1)});
  Call(name, "org.mpris.MediaPlayer2.Player", "SetPosition",
       {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(61'000'000)});
  Call(name, "org.mpris.MediaPlayer2.Player", "Seek", {qlonglong(-5'000'000)});
  Call(name, "org.freedesktop.DBus.Properties", "Set",
       {"org.mpris.MediaPlayer2.Player", "Volume", QVariant::fromValue(QDBusVariant(0.25))});
  // Each Call waited for its reply, so the spies already hold everything these calls caused.
  EXPECT_EQ(playPause.size(), 1);
  EXPECT_EQ(next.size(), 1);
  ASSERT_EQ(position.size(), 2);
  EXPECT_EQ(position[0][0].toLongLong(), 10'000'000);
  EXPECT_EQ(position[1][0].toLongLong(), 0);
  ASSERT_EQ(volume.size(), 1);
  EXPECT_DOUBLE_EQ(volume[0][0].toDouble(), 0.25);

  // Late tags replace the names and say so.
  const int before = log.changes.size();
  service.SetNames(QStringLiteral("曲"), "Artist");
  ASSERT_TRUE(test::WaitFor([&] { return log.changes.size() > before; }));
  EXPECT_EQ(qdbus_cast<QVariantMap>(log.changes.last().value("Metadata")).value("xesam:title").toString(),
            QStringLiteral("曲"));

  // The speed as the player has it, within the speed bar's range; 0 is no rate.
  service.SetRate(1.3, 0.1, 2.0);
  EXPECT_DOUBLE_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "Rate").toDouble(), 1.3);
  EXPECT_DOUBLE_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "MinimumRate").toDouble(), 0.1);
  EXPECT_DOUBLE_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "MaximumRate").toDouble(), 2.0);
  QSignalSpy rate(&service, &MprisService::RateRequested);
  // 0.8 lies within 0.1 to 2.0 and passes, 0.0 is dropped, and 5.0 is clamped to the 2.0 maximum,
  // hence two signals.
  for (double asked : {0.8, 0.0, 5.0})
    Call(name, "org.freedesktop.DBus.Properties", "Set",
         {"org.mpris.MediaPlayer2.Player", "Rate", QVariant::fromValue(QDBusVariant(asked))});
  ASSERT_EQ(rate.size(), 2);
  EXPECT_DOUBLE_EQ(rate[0][0].toDouble(), 0.8);
  EXPECT_DOUBLE_EQ(rate[1][0].toDouble(), 2.0);

  // With no track there is nothing to seek in, so CanSeek reads false.
  service.ClearTrack();
  EXPECT_EQ(Get(name, "org.mpris.MediaPlayer2.Player", "CanSeek").toBool(), false);
}

TEST_F(DbusTest, SecondInstanceTakesItsOwnName) {
  MprisService first;
  ASSERT_EQ(first.Register(), "org.mpris.MediaPlayer2.vortaq");
  // A second bus peer, so the second service asks for the name while the first connection still
  // owns it.
  QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "second-instance");
  {
    MprisService second;
    // The taken base name makes the second service fall back to a per-process suffix; both
    // services run in this process, so the suffix is this test's pid.
    EXPECT_EQ(second.Register(other), QStringLiteral("org.mpris.MediaPlayer2.vortaq.instance%1").arg(getpid()));
    EXPECT_EQ(Get(second.busName(), "org.mpris.MediaPlayer2", "Identity").toString(), "Vortaq");
  }
  // The second service is already destroyed by the time its connection closes here.
  QDBusConnection::disconnectFromBus("second-instance");
  // The name comes free when its owner goes.
  first.Unregister();
  MprisService again;
  EXPECT_EQ(again.Register(), "org.mpris.MediaPlayer2.vortaq");
}

}  // namespace
}  // namespace vortaq

#include "mpris_service_test.moc"
