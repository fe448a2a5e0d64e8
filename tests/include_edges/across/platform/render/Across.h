// Rendering stands beside physics, not above it.
#include "platform/physics/Body2D.h"
