#pragma once
// The modes of play; one level generator exists per mode. The Level class
// re-exports it as Level::LevelMode.

namespace qm {

enum class LevelMode : int { MainMode = 0, EasyMission = 1, MediumMission = 2, HardMission = 3 };

}  // namespace qm
