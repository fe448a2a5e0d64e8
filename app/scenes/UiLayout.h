#pragma once
// Builds UI element trees from layout data: groups, images, texts, buttons,
// switches and bars, each placed by anchors, pivot, position and size in
// reference pixels. Colours come from a palette, pictures from a library of
// painted sprites. Elements are found again by name, and a missing element
// stops with the layout file, the place and the name it lacks.
//
//   {"name": "ShopButton", "type": "button", "anchor": [0.5, 0], "pos": [0, 260],
//    "size": [200, 200], "sprite": "rounded", "colour": "@button",
//    "icon": "bag", "caption": "SHOP", "children": [...]}

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/DataFile.h"
#include "platform/core/Math.h"

namespace qm {

class Scene;
class SceneObject;
class Transform;
class Sprite;
class Text;
class Image;
class Button;
class RectTransform;

class SpriteLibrary {
 public:
  // The painted pictures: "rounded", "pill", "circle", "ring", "solid",
  // "diamond", "gear", "bag", "trophy", "flag", "play", "video", "back",
  // "check", "lock", "chest", "bell", "heart", "star", "person", "pack".
  std::shared_ptr<Sprite> Get(std::string_view name);
  bool Has(std::string_view name) const;

 private:
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> _cache;
};

class UiLayout {
 public:
  UiLayout(Scene& scene, DataNode palette, SpriteLibrary& sprites);

  // Builds one element (and its children) under `parent`.
  SceneObject& Build(const DataNode& element, Transform& parent);
  // Builds every element of an array under `parent`.
  void BuildAll(const DataNode& elements, Transform& parent);

  // The element named `name` under `within` (depth first); stops with the
  // layout place of `within` when there is none.
  SceneObject& Require(SceneObject& within, std::string_view name) const;
  template <class T>
  T& Require(SceneObject& within, std::string_view name) const;
  // The element, or null.
  static SceneObject* Find(SceneObject& within, std::string_view name);

  Color ColourOf(const DataNode& value) const;
  SpriteLibrary& sprites() { return _sprites; }

 private:
  void Place(RectTransform& rt, const DataNode& e) const;
  void AddImage(SceneObject& o, const DataNode& e, const char* spriteKey, const char* colourKey) const;
  Text& AddText(SceneObject& o, const DataNode& e, const std::string& text) const;
  void BuildButton(SceneObject& o, const DataNode& e);
  void BuildToggle(SceneObject& o, const DataNode& e);
  void BuildBar(SceneObject& o, const DataNode& e);

  Scene& _scene;
  DataNode _palette;
  SpriteLibrary& _sprites;
  std::map<const SceneObject*, std::string> _places;  // layout path of each built element
  std::string _file;
};

}  // namespace qm
