#include "game/scenery/WaterSurface.h"

#include <cmath>

#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Mesh.h"

namespace qm {

namespace {

// Three waves of different length, direction and speed.
struct Wave {
  float kx, kz, speed, share;
};
constexpr Wave kWaves[] = {{0.45f, 0.18f, 1.6f, 1.0f}, {0.9f, -0.35f, 2.3f, 0.45f}, {1.7f, 0.6f, 3.1f, 0.2f}};

// Shades (times the water colour) on the surface and down the front face.
constexpr float kRowGrowth = 2.2f;
constexpr float kNear = 0.72f, kFar = 1.0f, kCrest = 0.5f, kFaceTop = 0.78f, kFaceBottom = 0.18f;

// How far back row r of `rows` lies, 0 at the front to 1 at the back: rows
// are thin at the front and wider towards the back, so that, drawn back to
// front, whatever crosses the surface near the course is covered by the rows
// in front of it.
float RowShare(int r, int rows) { return std::pow(static_cast<float>(r) / static_cast<float>(rows), kRowGrowth); }

}  // namespace

void WaterSurface::Build(Mesh& mesh, const Shape& s) {
  mesh.name = "Water";
  mesh.vertices.clear();
  mesh.colors.clear();
  mesh.triangles.clear();
  const int cols = s.columns, rows = s.rows;
  const float half = s.width * 0.5f;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) {
      float x = -half + s.width * static_cast<float>(c) / static_cast<float>(cols);
      float z = s.front + (s.back - s.front) * RowShare(r, rows);
      mesh.vertices.push_back({x, s.surfaceY, z});
      mesh.colors.push_back(Color::white());
    }
  auto at = [&](int c, int r) { return static_cast<int32_t>(r * (cols + 1) + c); };
  // Seen from above, clockwise: near-left, far-left, far-right.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      mesh.triangles.insert(mesh.triangles.end(), {at(c, r), at(c, r + 1), at(c + 1, r + 1)});
      mesh.triangles.insert(mesh.triangles.end(), {at(c, r), at(c + 1, r + 1), at(c + 1, r)});
    }
  // The front face hangs from the near edge: its top row is the surface's.
  const int32_t bottom = static_cast<int32_t>(mesh.vertices.size());
  for (int c = 0; c <= cols; ++c) {
    Vector3 top = mesh.vertices[static_cast<size_t>(at(c, 0))];
    mesh.vertices.push_back({top.x, s.surfaceY - s.depth, s.front});
    mesh.colors.push_back({kFaceBottom, kFaceBottom, kFaceBottom, 1});
  }
  for (int c = 0; c < cols; ++c) {
    mesh.triangles.insert(mesh.triangles.end(), {bottom + c, at(c, 0), at(c + 1, 0)});
    mesh.triangles.insert(mesh.triangles.end(), {bottom + c, at(c + 1, 0), bottom + c + 1});
  }
  mesh.Touch();
}

float WaterSurface::WaveHeight(float worldX, float z, float time) const {
  float h = 0;
  for (const Wave& w : kWaves) h += w.share * std::sin(worldX * w.kx + z * w.kz - time * w.speed);
  return h * shape.amplitude;
}

void WaterSurface::OnEnable() { RenderSystem::Ensure(scene()).AddBeforeDraw(this); }

void WaterSurface::OnDisable() {
  if (auto* rs = RenderSystem::Find(scene())) rs->RemoveBeforeDraw(this);
}

void WaterSurface::BeforeDraw() {
  if (!mesh) return;
  const int cols = shape.columns, rows = shape.rows;
  if (follow) {
    // Whole cells only: the grid's vertices keep their places in the world.
    const float cell = shape.width / static_cast<float>(cols);
    Vector3 p = transform().position();
    float x = std::round(follow->position().x / cell) * cell;
    if (x != p.x) transform().SetPosition({x, p.y, p.z});
  }
  const float originX = transform().position().x;
  const float t = scene().time().time();
  auto& v = mesh->vertices;
  auto& col = mesh->colors;
  for (int r = 0; r <= rows; ++r) {
    const float depthShare = RowShare(r, rows);
    const float base = kNear + (kFar - kNear) * depthShare;
    for (int c = 0; c <= cols; ++c) {
      const size_t i = static_cast<size_t>(r * (cols + 1) + c);
      const float h = WaveHeight(originX + v[i].x, v[i].z, t);
      v[i].y = shape.surfaceY + h;
      const float crest = std::max(0.0f, h / (shape.amplitude * 1.65f));
      const float k = base + kCrest * crest * crest * (1.0f - depthShare * 0.6f);
      const float e = r == 0 ? kFaceTop + kCrest * crest : k;
      col[i] = {e * light.r, e * light.g, e * light.b, 1};
    }
  }
  // The front face's foot keeps its deep shade, under the same light.
  for (size_t i = static_cast<size_t>((rows + 1) * (cols + 1)); i < col.size(); ++i)
    col[i] = {kFaceBottom * light.r, kFaceBottom * light.g, kFaceBottom * light.b, 1};
  mesh->Touch();
}

}  // namespace qm
