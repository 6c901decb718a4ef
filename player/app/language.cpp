/*
 * Picks the interface language and installs the matching Qt translators. UiLanguage settles on
 * "ja" or "en" from the stored setting or the environment. StoredLanguage reads that setting from
 * the settings file. InstallTranslations always removes the previous pair first, then loads Qt's
 * own texts and, for languages other than Japanese, the program's .qm file. The two translators
 * live in file-level pointers, which RemoveTranslations deletes.
 */
#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "ini_file.h"
#include <QFile>

namespace vortaq {

namespace {

// Owned here: created by InstallTranslations, removed and deleted by RemoveTranslations, and null
// while nothing is installed.
QTranslator* g_program = nullptr;
QTranslator* g_qt = nullptr;

}  // namespace

QString UiLanguage(const QString& setting) {
  const QString forced = setting.trimmed().toLower();
  if (forced == QLatin1String("ja") || forced == QLatin1String("en")) return forced;
  QString locale;
  // The first variable that is set and non-empty wins, in this order.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    locale = qEnvironmentVariable(name);
    if (!locale.isEmpty()) break;
  }
  const QString list = qEnvironmentVariable("LANGUAGE");
  // LANGUAGE's first colon-separated entry overrides the locale unless the locale is C, C.*, or
  // POSIX; with LANG=C.UTF-8 and LANGUAGE=ja:en the answer stays English.
  if (!list.isEmpty() && locale != QLatin1String("C") && !locale.startsWith(QLatin1String("C.")) &&
      locale != QLatin1String("POSIX"))
    locale = list.section(QLatin1Char(':'), 0, 0);
  // "ja_JP.UTF-8" gives Japanese; an empty locale gives English.
  return locale.startsWith(QLatin1String("ja")) ? QStringLiteral("ja") : QStringLiteral("en");
}

QString StoredLanguage(const QString& settingsPath) {
  QFile file(settingsPath);
  // The settings file is small; anything larger is not read for this.
  if (!file.open(QIODevice::ReadOnly) || file.size() > (1 << 20)) return QString();
  return IniFile::FromBytes(file.readAll()).ReadString(QStringLiteral("Main"), QStringLiteral("Language"), QString());
}

bool InstallTranslations(const QString& language, const QString& programDir) {
  // Repeated calls replace the installed pair instead of stacking translators.
  RemoveTranslations();
  // Qt's own buttons and dialogs speak the same language.
  g_qt = new QTranslator;
  // Loads qtbase_<locale>.qm from Qt's translations folder; the translator is installed only when
  // that file loads.
  if (g_qt->load(QLocale(language == QLatin1String("ja") ? QLocale::Japanese : QLocale::English),
                 QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(g_qt);
  if (language == QLatin1String("ja")) return false;  // the source texts are Japanese
  g_program = new QTranslator;
  // For "en" this is vortaq_en.qm in programDir; a missing file leaves the program's Japanese
  // source texts.
  if (!g_program->load(QDir(programDir).filePath(QStringLiteral("vortaq_%1.qm").arg(language)))) return false;
  return QCoreApplication::installTranslator(g_program);
}

void RemoveTranslations() {
  // The program's translator goes first, then Qt's; each pointer is reset so a second call finds
  // nothing to remove.
  for (QTranslator** t : {&g_program, &g_qt}) {
    if (!*t) continue;
    QCoreApplication::removeTranslator(*t);
    delete *t;
    *t = nullptr;
  }
}

}  // namespace vortaq
