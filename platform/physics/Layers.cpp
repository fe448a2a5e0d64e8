/*
 * Maps layer names to indices and keeps one matrix, shared by the whole process, of layer pairs
 * that ignore each other. Both rows of a pair are written together, so the order of the two layers
 * doesn't matter in a query. The version lets a caller notice changes by comparing it with the
 * number it last saw.
 */
#include "platform/physics/Layers.h"

#include <array>

namespace qm {

namespace {

// The project's layers. The engine's built-in ones keep their usual places;
// the game's own start at 8.
constexpr std::array<std::string_view, Layers::Count> kNames = {
    "Default", "TransparentFX", "Ignore Raycast", "",       "Water",   "UI",         "",           "",
    "Ground",  "Player",        "Diamond",        "Hazard", "Ragdoll", "FinishLine", "Background", "",
};

struct Matrix {
  std::array<uint32_t, Layers::Count> ignore{};
  uint32_t version = 1;
};
Matrix& M() {
  static Matrix m;
  return m;
}

bool InRange(int i) { return i >= 0 && i < Layers::Count; }

}  // namespace

int Layers::LayerIndex(std::string_view name) {
  if (name.empty()) return -1;
  for (int i = 0; i < Count; ++i)
    if (kNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string_view Layers::LayerName(int index) { return InRange(index) ? kNames[static_cast<size_t>(index)] : ""; }

void Layers::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!InRange(a) || !InRange(b)) return;
  auto& m = M();
  uint32_t before = m.ignore[static_cast<size_t>(a)];
  if (ignore) {
    // For layers 9 and 10, row 9 gets bit 10 and row 10 gets bit 9.
    m.ignore[static_cast<size_t>(a)] |= 1u << b;
    m.ignore[static_cast<size_t>(b)] |= 1u << a;
  } else {
    m.ignore[static_cast<size_t>(a)] &= ~(1u << b);
    m.ignore[static_cast<size_t>(b)] &= ~(1u << a);
  }
  // Row a is enough to detect a change because the matrix is symmetric; repeating a setting keeps
  // the version.
  if (m.ignore[static_cast<size_t>(a)] != before) ++m.version;
}

bool Layers::GetIgnoreLayerCollision(int a, int b) {
  if (!InRange(a) || !InRange(b)) return false;
  return (M().ignore[static_cast<size_t>(a)] >> b) & 1u;
}

void Layers::ResetCollisionMatrix() {
  auto& m = M();
  m.ignore.fill(0);
  // Counts as a change even if the matrix was already empty.
  ++m.version;
}

uint32_t Layers::matrixVersion() { return M().version; }

}  // namespace qm
