#pragma once
// The one table of execution order. Components start, and run their
// per-frame and per-step work, from the lowest number up; classes not listed
// run at 0, after everything here that is negative. Every "runs before" the
// game relies on is kept by these numbers:
//
//   settings store first;
//   attachments, then shop tiles, then the shop, then the screen state machine;
//   camera cuts, then the avatar view, then the shop;
//   changing room, then the character view (which runs at 0, after all of these);
//   the screen state machine, then the flurry;
//   the rope visual, then the puppet, then the player controller (after settings
//   and attachments);
//   the player controller, then camera, glow, HUD, level generators, markers;
//   level generators and markers, then the game controller (which also runs
//   after settings and the screen state machine);
//   the run's pause before everything (the steps see the frame's time
//   already running again);
//   the course viewer's glide before the level (the regions it reads have
//   moved for this frame);
//   the run's tape after everything else of a step (it sees how the step
//   ended: a run started, a death).

namespace qm::ExecutionOrder {

inline constexpr int RunPause = -2000;

inline constexpr int SavedSettings = -1000;
inline constexpr int FixedUpdateInputFlags = -970;  // the press is sampled in the step the controller acts on it
inline constexpr int PlayerAttachments = -950;
inline constexpr int RoomViewpoint = -945;  // frames the viewpoints the room camera copies
inline constexpr int ChangingRoom = -940;
inline constexpr int DirectorBooth = -920;     // the camera cuts
inline constexpr int ChangingRoomView = -910;  // the avatar view
inline constexpr int AssetTile = -900;         // shop tiles
inline constexpr int ShopUi = -890;
inline constexpr int GameStateManager = -800;
inline constexpr int Flurry = -790;
inline constexpr int Rope = -700;
inline constexpr int Puppet = -650;  // takes the rest pose and undresses before the first dressing
inline constexpr int PlayerController2D = -600;
inline constexpr int MovingObject = -550;  // the tracker samples before the camera reads it
inline constexpr int Dolly = -500;
inline constexpr int PlayerGlow = -500;
inline constexpr int UiController = -500;
inline constexpr int DiamondPool = -450;  // before the levels, whose blocks borrow from it
inline constexpr int CourseGlide = -401;
inline constexpr int Level = -400;
inline constexpr int BestScoreMarker = -400;
inline constexpr int FinishLineMarker = -400;
inline constexpr int GameController = -300;
inline constexpr int RunTape = 1000;

}  // namespace qm::ExecutionOrder
