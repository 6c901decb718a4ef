// The language of the player's face: Japanese, the design's own texts, or
// English from translations/vortaq_en.ts.
#pragma once

#include <QString>

namespace vortaq {

// "ja" or "en". A setting of "ja" or "en" decides; otherwise the locale does,
// looked up as gettext does (LANGUAGE unless the locale is C, then LC_ALL,
// LC_MESSAGES, LANG): "ja…" is Japanese, anything else English.
QString UiLanguage(const QString& setting);
// The [Main] Language setting of the settings file ("" when none).
QString StoredLanguage(const QString& settingsPath);
// Installs the program's and Qt's own translations for language; the program's
// .qm lies in programDir. Returns whether the program's texts are translated.
bool InstallTranslations(const QString& language, const QString& programDir);
// Takes back what InstallTranslations put in (tests switch languages).
void RemoveTranslations();

}  // namespace vortaq
