#pragma once
// What the desktop's window manager will do for the game's window.

struct SDL_Window;

namespace qm {

// False on an X display with no window manager running: a fullscreen request
// is then a message nobody reads, while SDL takes the window as resized to the
// display. True elsewhere (Wayland's compositor, or when it cannot be told).
bool WindowManagerHonoursFullscreen(SDL_Window* window);

}  // namespace qm
