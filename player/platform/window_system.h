// What the window system lets a client do. Wayland gives clients no window
// positions and no always-on-top; X11 (and XWayland) does.
#pragma once

namespace vortaq {

// Whether the program may place its windows and keep one above the others.
bool WindowPlacementAllowed();

}  // namespace vortaq
