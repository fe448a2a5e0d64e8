#pragma once
// Surface description of a renderer: a base colour ("_BaseColor"), an optional
// emission ("_EmissionColor") and a few switches. Materials are shared between
// renderers; Renderer::material() gives a renderer its own copy.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace qm {

class Material {
 public:
  static constexpr const char* BaseColor = "_BaseColor";
  static constexpr const char* EmissionColor = "_EmissionColor";

  Material() = default;
  explicit Material(std::string n, Color c = Color::white()) : name(std::move(n)), color(c) {}
  static std::shared_ptr<Material> Create(std::string name, Color c = Color::white()) {
    return std::make_shared<Material>(std::move(name), c);
  }
  // A copy that shares nothing with this one (named "<name> (Instance)").
  std::shared_ptr<Material> Clone() const;

  std::string name;
  Color color = Color::white();     // "_BaseColor"
  Color emission = Color::clear();  // "_EmissionColor": added after lighting
  bool lit = true;                  // shaded by the scene light; false: flat colour
  bool doubleSided = false;         // draw back faces too
  bool fogged = true;               // false: the scene's fog passes it by (skies)

  // Named colour and float properties. "_BaseColor" and "_EmissionColor"
  // read and write the two fields above.
  void SetColor(std::string_view property, Color c);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

 private:
  std::vector<std::pair<std::string, Color>> _colors;
  std::vector<std::pair<std::string, float>> _floats;
};

// Per-renderer overrides applied at draw time without touching the material.
class MaterialPropertyBlock {
 public:
  void SetColor(std::string_view property, Color c);
  bool TryGetColor(std::string_view property, Color& out) const;
  void Clear() { _colors.clear(); }
  bool isEmpty() const { return _colors.empty(); }

 private:
  std::vector<std::pair<std::string, Color>> _colors;
};

}  // namespace qm
