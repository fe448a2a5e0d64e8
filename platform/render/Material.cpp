/*
 * Looks material properties up by name. Two reserved names go straight to the public colour and
 * emission fields, while other names live in vectors of pairs scanned from front to back, so a
 * setter overwrites an existing entry before it appends and each name is stored once. The property
 * block keeps a colour list of the same kind, without the reserved names.
 */
#include "platform/render/Material.h"

namespace qm {

std::shared_ptr<Material> Material::Clone() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

void Material::SetColor(std::string_view property, Color c) {
  if (property == BaseColor) {
    color = c;
    return;
  }
  if (property == EmissionColor) {
    emission = c;
    return;
  }
  for (auto& [k, v] : _colors)
    if (k == property) {
      v = c;
      return;
    }
  _colors.emplace_back(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
  if (property == BaseColor) return color;
  if (property == EmissionColor) return emission;
  for (auto& [k, v] : _colors)
    if (k == property) return v;
  // An unknown name reads the same as a colour set to clear; HasProperty tells them apart.
  return Color::clear();
}

void Material::SetFloat(std::string_view property, float f) {
  for (auto& [k, v] : _floats)
    if (k == property) {
      v = f;
      return;
    }
  _floats.emplace_back(std::string(property), f);
}

float Material::GetFloat(std::string_view property) const {
  for (auto& [k, v] : _floats)
    if (k == property) return v;
  return 0.0f;
}

bool Material::HasProperty(std::string_view property) const {
  if (property == BaseColor || property == EmissionColor) return true;
  for (auto& kv : _colors)
    if (kv.first == property) return true;
  for (auto& kv : _floats)
    if (kv.first == property) return true;
  return false;
}

void MaterialPropertyBlock::SetColor(std::string_view property, Color c) {
  for (auto& [k, v] : _colors)
    if (k == property) {
      v = c;
      return;
    }
  _colors.emplace_back(std::string(property), c);
}

// On a miss, out keeps what the caller put there, so a default can be set beforehand.
bool MaterialPropertyBlock::TryGetColor(std::string_view property, Color& out) const {
  for (auto& [k, v] : _colors)
    if (k == property) {
      out = v;
      return true;
    }
  return false;
}

}  // namespace qm
