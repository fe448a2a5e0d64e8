#pragma once
// The modes of play; one level generator exists per mode. The Level class
// re-exports it as Level::LevelMode.

namespace qm {

enum class LevelMode : int { MainMode = 0, EasyMission = 1, MediumMission = 2, HardMission = 3 };

// The mode's name as the data files and the logs spell it.
constexpr const char* ModeName(LevelMode m) {
  switch (m) {
    case LevelMode::MainMode: return "MainMode";
    case LevelMode::EasyMission: return "EasyMission";
    case LevelMode::MediumMission: return "MediumMission";
    case LevelMode::HardMission: return "HardMission";
  }
  return "?";
}

// Metres per world unit until the game's data says otherwise (game.json
// "distanceScale"): the one default every part falls back on.
inline constexpr float kDefaultDistanceScale = 0.2f;

}  // namespace qm
