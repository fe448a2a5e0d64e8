// A platform header that includes game code: refused.
#include "game/flow/GameController.h"
