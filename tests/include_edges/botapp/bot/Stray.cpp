// The bot plays through game/ and platform/, never through the scene builders.
#include "app/scenes/GameScene.h"
