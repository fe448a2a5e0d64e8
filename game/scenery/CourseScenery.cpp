/*
 * Each frame turns the followed object's x into a distance, asks the looks for that distance and
 * writes the mix into the camera, fog, shared materials and water. Build comes first and makes two
 * ridge layers, each with one mesh per ridge kind and a row of tiles. Apply then recolours the
 * layers and swaps their meshes, and LateUpdate shifts the tiles along with the camera.
 */
#include "game/scenery/CourseScenery.h"

#include <cmath>

#include "game/scenery/WaterSurface.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSettings.h"

namespace qm {

namespace {

Color Mix(Color a, Color b, float t) { return Color::Lerp(a, b, t); }

constexpr int kTiles = 3;

}  // namespace

std::vector<Vector2> CourseScenery::RidgeOutline(CourseLook::Ridge kind, float width, float floor, float height,
                                                 uint32_t seed) {
  RandomSequence r(seed);
  std::vector<Vector2> top;  // left to right
  // Valleys lie about 35% up: with floor -16 and height 13 the base is at -11.45, and a full hill
  // peaks at 1.55, which is above floor plus height.
  const float base = floor + height * 0.35f;
  top.push_back({0, base});
  float x = 0;
  switch (kind) {
    case CourseLook::Ridge::Hills:
      while (x < width - 12) {
        float w = 10 + r.Next01() * 16;
        top.push_back({x + w * 0.5f, base + height * (0.3f + 0.7f * r.Next01())});
        x += w;
        top.push_back({x, base + height * 0.15f * r.Next01()});
      }
      break;
    case CourseLook::Ridge::Mesas:
      while (x < width - 20) {
        float gap = 4 + r.Next01() * 10, w = 8 + r.Next01() * 14, h = base + height * (0.45f + 0.5f * r.Next01());
        x += gap;
        top.push_back({x, base});
        top.push_back({x + 2, h});
        top.push_back({x + w - 2, h});
        top.push_back({x + w, base});
        x += w;
      }
      break;
    case CourseLook::Ridge::Spires:
      // A spire is at most 8 wide, so the last one still ends inside the width.
      while (x < width - 8) {
        float w = 3 + r.Next01() * 5;
        top.push_back({x + w * 0.5f, base + height * (0.4f + 0.6f * r.Next01())});
        x += w;
        top.push_back({x, base + height * 0.1f});
      }
      break;
    case CourseLook::Ridge::City:
      while (x < width - 10) {
        float w = 3 + r.Next01() * 6, h = base + height * (0.25f + 0.75f * r.Next01());
        top.push_back({x, h});
        top.push_back({x + w, h});
        // The gap is added before the point on the base, so a building's right side slopes across
        // it while the next left wall is upright.
        x += w + r.Next01() * 1.5f;
        top.push_back({x, base});
      }
      break;
  }
  top.push_back({width, base});
  // Closed below: the floor line back from right to left.
  std::vector<Vector2> outline = top;
  outline.push_back({width, floor});
  outline.push_back({0, floor});
  return outline;
}

void CourseScenery::Build() {
  Scene& s = scene();
  // The sky: the camera's background, from the zenith colour down to the horizon.
  if (camera) camera->clearFlags = Camera::ClearFlags::Gradient;

  // Two ridges: nearer and darker, farther and paler.
  const float zs[2] = {62, 84}, widths[2] = {160, 220}, floors[2] = {-16, -18}, heights[2] = {13, 22};
  for (size_t i = 0; i < _layers.size(); ++i) {
    Layer& l = _layers[i];
    l.z = zs[i];
    l.width = widths[i];
    l.floor = floors[i];
    l.height = heights[i];
    l.shade = static_cast<float>(i);
    // k runs through the ridge kinds in enum order, since Apply picks a mesh by that number. The
    // seeds come to 38-41 for the near layer and 69-72 for the far one, so no two outlines share a
    // seed.
    for (int k = 0; k < 4; ++k)
      l.meshes[static_cast<size_t>(k)] =
          MeshBuilder::Prism(RidgeOutline(static_cast<CourseLook::Ridge>(k), l.width, l.floor, l.height,
                                          7u + 31u * static_cast<uint32_t>(i + 1) + static_cast<uint32_t>(k)),
                             4.0f);
    l.material = Material::Create(i == 0 ? "Near ridge" : "Far ridge");
    l.material->lit = false;
    // Tiles are appended and start with the first kind's mesh; the first Apply puts the right one
    // on, as shown is still null.
    for (int t = 0; t < kTiles; ++t) {
      SceneObject& tile = s.CreateObject("Ridge", &transform());
      l.tiles.push_back(&tile.AddComponent<MeshRenderer>(l.meshes[0], l.material));
    }
  }
}

void CourseScenery::Apply(const CourseLooks::At& at) {
  const CourseLook& a = *at.a;
  const CourseLook& b = *at.b;
  const float t = at.t;
  // The foot of the sky and the fog share this colour, so distant things fade into the background.
  const Color horizon = Mix(a.skyHorizon, b.skyHorizon, t);
  if (camera) camera->clearColor = horizon;
  RenderSettings::fog = true;
  RenderSettings::fogColor = horizon;
  RenderSettings::fogStart = Mathf::Lerp(a.fogStart, b.fogStart, t);
  RenderSettings::fogEnd = Mathf::Lerp(a.fogEnd, b.fogEnd, t);
  RenderSettings::fogMaximum = Mathf::Lerp(a.fogMaximum, b.fogMaximum, t);
  if (rock) rock->color = Mix(a.rock, b.rock, t);
  if (roof) roof->color = Mix(a.roof, b.roof, t);
  if (backdrop) backdrop->color = Mix(a.backdrop, b.backdrop, t);
  if (water) water->light = Mix(a.water, b.water, t);

  if (camera) camera->clearColorTop = Mix(a.skyTop, b.skyTop, t);
  // The ridges fade into the horizon towards the middle of a blend, and
  // change shape there.
  const CourseLook& shape = t < 0.5f ? a : b;
  // At t 0.25 this is 0.5, and at either end of the blend 0, so the ridge colour meets the plain
  // look without a jump.
  const float hidden = 1.0f - std::fabs(t - 0.5f) * 2.0f;  // 1 at the middle
  for (Layer& l : _layers) {
    if (l.shown != &shape) {
      l.shown = &shape;
      for (MeshRenderer* r : l.tiles) r->mesh = l.meshes[static_cast<size_t>(shape.ridge)];
    }
    const Color own = Mix(Mix(a.ridgeNear, b.ridgeNear, t), Mix(a.ridgeFar, b.ridgeFar, t), l.shade);
    l.material->color = at.a == at.b ? own : Mix(own, horizon, hidden);
  }
}

void CourseScenery::LateUpdate() {
  // Apply dereferences both looks, and an empty list would give it nulls.
  if (looks.looks.empty()) return;
  const float x = follow ? follow->position().x : 0.0f;
  Apply(looks.LookAt(std::max(0.0f, x * metresPerUnit)));
  const Vector3 eye = camera ? camera->transform().position() : Vector3{x, 0, -18};
  for (Layer& l : _layers) {
    // Tiles side by side around the camera, in whole tile widths.
    const float first = std::floor(eye.x / l.width - 0.5f * static_cast<float>(kTiles - 1)) * l.width;
    for (size_t i = 0; i < l.tiles.size(); ++i)
      l.tiles[i]->transform().SetPosition({first + static_cast<float>(i) * l.width, 0, l.z});
  }
}

}  // namespace qm
