// The design names Windows fonts (Tahoma for the window and the list). Where
// the desktop has no such family, fontconfig picks some near match, often a
// bitmap-like face without antialiasing in which "_" vanishes and "." reads
// as ",": file names must read exactly, so the desktop's own UI font stands in.
#pragma once

#include <QFont>
#include <QString>

namespace vortaq {

// family when the desktop has it, else the system's general UI font; always
// antialiased.
QFont DesktopFont(const QString& family);
// Whether DesktopFont(family) has to stand in for a missing family.
bool FontIsStandIn(const QString& family);

}  // namespace vortaq
