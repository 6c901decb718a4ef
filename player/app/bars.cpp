/*
 * Turns the main window's bar positions into engine values and into label and on-screen texts, and
 * formats play times and translucency. Each function is a pure mapping with no shared state. Speed
 * positions are tenths of a rate, balance positions are hundredths of a percent on either side,
 * and volume positions are shifted by 5000 and divided by 50.
 */
#include "bars.h"

#include <algorithm>
#include <cmath>
#include "platform/translate.h"

namespace vortaq {

// Tenths of normal speed: position 13 gives 1.3, and position 0 gives 0.0.
double RateFromPosition(int position) { return position * 0.1; }

QString RateLabel(int position) {
  // Position 0 pauses; it reads as 0 % like every other position.
  return QStringLiteral("Speed(%1%)").arg(position * 10);
}

QString BalanceLabel(int position) {
  if (position == 0) return QStringLiteral("Balance(Center)");
  // Integer division drops part percents: -250 gives "L:2%", and -50 gives "L:0%" rather than
  // Center.
  if (position < 0) return QStringLiteral("Balance(L:%1%)").arg(-position / 100);
  return QStringLiteral("Balance(R:%1%)").arg(position / 100);
}

QString VolumeLabel(int position) {
  // -5000 gives 0 %, -1000 gives 4000 / 50 = 80 %, and 0 gives 100 %.
  return QStringLiteral("Volume(%1%)").arg((position + 5000) / 50);
}

QString MutedVolumeLabel() { return QStringLiteral("Volume(Mute)"); }

QString VolumeOsd(int position, bool muted) {
  return muted ? QStringLiteral("Mute") : QStringLiteral("Volume: %1 %").arg((position + 5000) / 50);
}

QString SpeedOsd(int position) {
  return position <= 0 ? Tr("Speed 0× (pause)")
                       : Tr("Speed %1×").arg(RateFromPosition(position), 0, 'f', 1);
}

namespace {
QString Clock(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // NaN, infinities and negative times become 0, and the cap keeps the cast in range; 83.7 s gives
  // "00:01:23".
  const long long s = static_cast<long long>(std::min(seconds, 3.6e9));
  return QString::asprintf("%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}
}  // namespace

QString PositionOsd(double seconds, double duration) { return Clock(seconds) + QStringLiteral(" / ") + Clock(duration); }

QString RepeatCaption(double seconds) { return QString::asprintf("%2.2f", seconds); }

int TranslucencyOpacity(int level) {
  constexpr int kOpacity[] = {255, 192, 128, 64};
  // Any level outside 0 to 3 is fully opaque.
  return level >= 0 && level <= 3 ? kOpacity[level] : 255;
}

}  // namespace vortaq
