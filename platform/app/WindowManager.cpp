#include "platform/app/WindowManager.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Xlib's headers define None, Bool, Status and more as macros: kept to this file.
#ifdef QM_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace qm {

bool WindowManagerHonoursFullscreen(SDL_Window* window) {
#ifdef QM_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* d = info.info.x11.display;
  // A running manager names its check window on the root (EWMH).
  const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                        &after, &data) == Success &&
                     type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  return found;
#else
  (void)window;
  return true;
#endif
}

}  // namespace qm
