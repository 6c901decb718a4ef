/*
 * Treats any Qt platform name beginning with "wayland" as forbidding placement.
 */
#include "window_system.h"

#include <QGuiApplication>

namespace vortaq {

bool WindowPlacementAllowed() {
  return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

}  // namespace vortaq
