// Of the platform the server uses the core alone.
#include "platform/render/Camera.h"
