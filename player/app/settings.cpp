/*
 * Converts the Main section of the settings to MainSettings and back, chooses where the settings
 * file lives, and loads and stores it. A read accepts only a missing file, an empty file, or bytes
 * starting with the UTF-16 LE mark. Anything else counts as unreadable, and Load then leaves
 * writable_ false. Store creates the folder and writes through WriteFileAtomically.
 */
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"

namespace vortaq {

namespace {

const QString kMain = QStringLiteral("Main");

// kMissing means there is no file. kRead means the bytes may be parsed. kUnreadable means the file
// exists but cannot be read or is not in the accepted encoding.
enum class LoadResult { kMissing, kRead, kUnreadable };

LoadResult ReadSettingsBytes(const QString& path, QByteArray* bytes) {
  QFileInfo info(path);
  if (!info.exists()) return LoadResult::kMissing;
  QFile file(path);
  // A folder at the path counts as unreadable, not as missing.
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return LoadResult::kUnreadable;
  *bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return LoadResult::kUnreadable;
  // Anything but empty or UTF-16 LE is someone else's text: keep it intact.
  if (!bytes->isEmpty() &&
      !(bytes->size() >= 2 && static_cast<unsigned char>((*bytes)[0]) == 0xFF &&
        static_cast<unsigned char>((*bytes)[1]) == 0xFE))
    return LoadResult::kUnreadable;
  return LoadResult::kRead;
}

}  // namespace

// ReadMainSettings uses each field's initial value in MainSettings when the key is absent.
MainSettings ReadMainSettings(const IniFile& ini) {
  MainSettings s;
  auto i = [&](const char* key, int def) { return ini.ReadInteger(kMain, QLatin1String(key), def); };
  auto b = [&](const char* key, bool def) { return ini.ReadBool(kMain, QLatin1String(key), def); };
  auto t = [&](const char* key) { return ini.ReadString(kMain, QLatin1String(key), QString()); };
  // These three fields are read here but not written by WriteMainSettings, so they come only from
  // the file or their defaults.
  s.wmpDefaultWidth = i("WMPDefaultWidth", s.wmpDefaultWidth);
  s.wmpDefaultHeight = i("WMPDefaultHeight", s.wmpDefaultHeight);
  s.wmpRateMax = i("WMPRateMax", s.wmpRateMax);
  s.mainX = i("MainX", s.mainX);
  s.mainY = i("MainY", s.mainY);
  s.autoStart = b("AutoStart", s.autoStart);
  s.autoRepeat = b("AutoRepeat", s.autoRepeat);
  s.volume = i("Volume", s.volume);
  s.alwaysOnTop = b("AlwaysOnTop", s.alwaysOnTop);
  s.hideControl = b("HideControl", s.hideControl);
  s.transMain = b("TransMain", s.transMain);
  s.transWindow = i("TransWindow", s.transWindow);
  s.hintFontColor = i("HintFontColor", s.hintFontColor);
  s.hintBGColor = i("HintBGColor", s.hintBGColor);
  s.hintExFontColor = i("HintExFontColor", s.hintExFontColor);
  s.hintExShadowColor = i("HintExShadowColor", s.hintExShadowColor);
  // Any stored style other than translucent, for example 7, is read as normal.
  s.hintStyle = i("HintStyle", s.hintStyle) == kHintStyleTranslucent ? kHintStyleTranslucent
                                                                      : kHintStyleNormal;
  s.hint = b("Hint", s.hint);
  s.resume = b("Resume", s.resume);
  s.resumeState = i("ResumeState", s.resumeState);
  s.resumePos = i("ResumePos", s.resumePos);
  s.resumeFileName = t("ResumeFileName");
  s.checkExt = b("CheckExt", s.checkExt);
  s.exec = b("Exec", s.exec);
  s.stopScreenSaver = b("StopScreenSaver", s.stopScreenSaver);
  s.addReadOnly = b("AddReadOnly", s.addReadOnly);
  s.noTaskTray = b("NoTaskTray", s.noTaskTray);
  s.noTaskTrayPopup = b("NoTaskTrayPopup", s.noTaskTrayPopup);
  s.waTrack = b("WATrack", s.waTrack);
  s.msn = b("MSN", s.msn);
  s.skype = b("Skype", s.skype);
  s.seekLeftRight = i("SeekLeftRight", s.seekLeftRight);
  s.playList = b("PlayList", s.playList);
  s.seek = b("Seek", s.seek);
  s.dir = t("Dir");
  s.osd = b("OSD", s.osd);
  s.hardwareDecoding = b("HWDec", s.hardwareDecoding);
  return s;
}

// WriteMainSettings clamps the hint style the same way as on reading, so only the two known styles
// are ever stored.
void WriteMainSettings(IniFile& ini, const MainSettings& s) {
  auto i = [&](const char* key, int v) { ini.WriteInteger(kMain, QLatin1String(key), v); };
  auto b = [&](const char* key, bool v) { ini.WriteBool(kMain, QLatin1String(key), v); };
  auto t = [&](const char* key, const QString& v) { ini.WriteString(kMain, QLatin1String(key), v); };
  i("MainX", s.mainX);
  i("MainY", s.mainY);
  b("AutoStart", s.autoStart);
  b("AutoRepeat", s.autoRepeat);
  i("Volume", s.volume);
  b("AlwaysOnTop", s.alwaysOnTop);
  b("HideControl", s.hideControl);
  i("TransWindow", s.transWindow);
  b("TransMain", s.transMain);
  b("Hint", s.hint);
  i("HintExFontColor", s.hintExFontColor);
  i("HintExShadowColor", s.hintExShadowColor);
  i("HintFontColor", s.hintFontColor);
  i("HintBGColor", s.hintBGColor);
  i("HintStyle", s.hintStyle == kHintStyleTranslucent ? kHintStyleTranslucent : kHintStyleNormal);
  b("Resume", s.resume);
  i("ResumeState", s.resumeState);
  i("ResumePos", s.resumePos);
  t("ResumeFileName", s.resumeFileName);
  b("CheckExt", s.checkExt);
  b("Exec", s.exec);
  b("StopScreenSaver", s.stopScreenSaver);
  b("AddReadOnly", s.addReadOnly);
  b("NoTaskTray", s.noTaskTray);
  b("NoTaskTrayPopup", s.noTaskTrayPopup);
  b("WATrack", s.waTrack);
  b("MSN", s.msn);
  b("Skype", s.skype);
  i("SeekLeftRight", s.seekLeftRight);
  b("PlayList", s.playList);
  b("Seek", s.seek);
  t("Dir", s.dir);
  b("OSD", s.osd);
  b("HWDec", s.hardwareDecoding);
}

// The bar runs from -5000 at 0% to 0 at 100%, 50 steps per percent.
int VolumeBarFromPercent(int percent) { return percent * 50 - 5000; }

// Integer division truncates toward zero, so position -2525 gives 49 percent.
int PercentFromVolumeBar(int position) { return (position + 5000) / 50; }

// A vortaq.ini next to the program is used only when it is a writable file. Otherwise the path is
// XDG_CONFIG_HOME/vortaq/vortaq.ini, with ~/.config used when that variable is empty or relative.
QString SettingsPath(const QString& programDir) {
  const QString portable = QDir(programDir).filePath(QStringLiteral("vortaq.ini"));
  QFileInfo info(portable);
  if (info.isFile() && info.isWritable()) return portable;
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base))
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/vortaq/vortaq.ini");
}

// A missing file leaves an empty ini that may be written and returns true. An unreadable file also
// leaves an empty ini, but returns false.
bool SettingsFile::Load() {
  QByteArray bytes;
  const LoadResult r = ReadSettingsBytes(path_, &bytes);
  writable_ = r != LoadResult::kUnreadable;
  ini_ = r == LoadResult::kRead ? IniFile::FromBytes(bytes) : IniFile();
  return r != LoadResult::kUnreadable;
}

bool SettingsFile::Reload(IniFile* ini) const {
  QByteArray bytes;
  const LoadResult r = ReadSettingsBytes(path_, &bytes);
  // When the file is unreadable, *ini is left untouched.
  if (r == LoadResult::kUnreadable) return false;
  *ini = r == LoadResult::kRead ? IniFile::FromBytes(bytes) : IniFile();
  return true;
}

bool SettingsFile::Store(const IniFile& ini) const {
  // A folder that cannot be created shows up only as WriteFileAtomically's failure.
  QDir().mkpath(QFileInfo(path_).absolutePath());
  return WriteFileAtomically(path_, ini.ToBytes());
}

}  // namespace vortaq
