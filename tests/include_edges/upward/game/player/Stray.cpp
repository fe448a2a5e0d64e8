// A player file that reaches up into the game flow: the checker must refuse it.
#include "game/flow/GameController.h"
