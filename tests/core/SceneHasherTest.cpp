// The trace's scene hash, kept up by the changes transforms note, is the
// hash made afresh from every object, through moves of parents and
// children, reparenting, objects switched off and on, destroyed, and made
// again in a freed slot; and it tells placements apart.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneHasher.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace qm {
namespace {

TEST(SceneHasher, KeptUpItIsTheHashMadeAfreshAndItTellsPlacementsApart) {
  Scene scene;
  SceneObject& root = scene.CreateObject("Root");
  SceneObject& arm = scene.CreateObject("Arm", &root.transform());
  SceneObject& hand = scene.CreateObject("Hand", &arm.transform());
  SceneObject& other = scene.CreateObject("Other");
  SceneHasher hasher(scene);
  std::vector<uint64_t> seen;
  auto check = [&](const char* step) {
    const uint64_t h = hasher.Hash();
    EXPECT_EQ(h, SceneHasher::FullHash(scene)) << step;
    seen.push_back(h);
  };
  check("start");
  root.transform().SetPosition({1, 0, 0});
  check("a parent moved");
  hand.transform().SetLocalEulerAngles({0, 0, 30});
  other.transform().SetLocalScale({2, 2, 2});
  check("two of their own");
  check("nothing moved");
  hand.transform().SetParent(&other.transform(), false);
  check("reparented, same local placement");
  arm.SetActive(false);
  check("switched off");
  arm.transform().SetPosition({5, 5, 5});
  check("moved while off");
  arm.SetActive(true);
  check("on again");
  scene.DestroyImmediate(other);
  check("destroyed with its child");
  scene.CreateObject("Fresh");
  check("made in a freed slot");
  // Each step that moved or changed something live gave a new number;
  // standing still did not, and nor did a move of an object switched off
  // (it counts again, where it was moved to, once it is back on).
  EXPECT_EQ(seen[2], seen[3]);
  EXPECT_EQ(seen[5], seen[6]);
  for (size_t i = 0; i < seen.size(); ++i)
    for (size_t j = i + 1; j < seen.size(); ++j)
      if (!(i == 2 && j == 3) && !(i == 5 && j == 6)) {
        EXPECT_NE(seen[i], seen[j]) << i << " " << j;
      }
}

}  // namespace
}  // namespace qm
