// A relative path does not hide where it lands.
#include "../flow/GameController.h"
