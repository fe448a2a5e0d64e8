// The server reads run records; the game flow is not its to include.
#include "game/flow/GameController.h"
