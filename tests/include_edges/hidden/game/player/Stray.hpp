// A .hpp is a header like any other.
#include "game/flow/GameController.h"
