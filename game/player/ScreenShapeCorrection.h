#pragma once
// Maps the screen's shape (width / height) to a value between two editor-set
// ends: the tallest screen considered gives tallValue, the shortest gives
// shortValue. The follow camera uses one for its left limit.

namespace qm {

class DataNode;

struct AspectCorrection {
  float tallScreenRatio = 6.0f / 13.0f;
  float shortScreenRatio = 0.75f;
  float tallValue = 0.0f;
  float shortValue = 1.0f;
  bool clampShort = true;
  bool clampTall = true;

  // The result of the last Setup(); read directly.
  float eval = 0.0f;

  // Measures the screen and computes eval.
  void Setup();
  // Same, for a given width / height.
  void SetupForAspect(float aspect);
  float aspect() const { return _aspect; }

  // Reads the editor-set fields; every one is optional and keeps its default.
  static AspectCorrection FromData(const DataNode& node);

 private:
  float Eval() const;
  float _aspect = 0.0f;
};

}  // namespace qm
