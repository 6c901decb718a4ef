// Texts and values of the speed, balance and volume bars and the section
// repeat buttons of the main window.
#pragma once

#include <QString>

namespace vortaq {

// Speed bar: position × 0.1 is the rate; 10 is normal speed.
double RateFromPosition(int position);
QString RateLabel(int position);
QString BalanceLabel(int position);
QString VolumeLabel(int position);
// The volume label while the sound is muted.
QString MutedVolumeLabel();
// The on-screen messages of the keys: "Volume: 80 %", "Mute", "Speed 1.3×",
// "00:01:23 / 00:03:00".
QString VolumeOsd(int position, bool muted);
QString SpeedOsd(int position);
QString PositionOsd(double seconds, double duration);
// "%2.2f" of a section repeat position in seconds.
QString RepeatCaption(double seconds);
// Opacity (of 255) of translucency level 0 (off), 1 (25%), 2 (50%), 3 (75%).
int TranslucencyOpacity(int level);

}  // namespace vortaq
