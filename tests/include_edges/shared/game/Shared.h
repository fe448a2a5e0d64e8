// The shared files stand below every game folder.
#include "game/flow/GameController.h"
