/*
 * Picks the font for a family name: the named family when the font database has it, otherwise the
 * system's general UI font, always preferring antialiasing.
 */
#include "desktop_font.h"

#include <QFontDatabase>

namespace vortaq {

bool FontIsStandIn(const QString& family) { return family.isEmpty() || !QFontDatabase::hasFamily(family); }

QFont DesktopFont(const QString& family) {
  QFont font = FontIsStandIn(family) ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

}  // namespace vortaq
