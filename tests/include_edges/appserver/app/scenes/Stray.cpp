// The game does not include the board server.
#include "server/Database.h"
