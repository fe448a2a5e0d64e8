// Game code that names a backend directly: refused.
#include <SDL.h>
