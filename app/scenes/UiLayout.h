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

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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
  // Every picture starts painting at once on a few worker threads: painting
  // them one by one was half of building the screens. The pictures (and
  // their texture ids) are made here, in a fixed order, so that a run draws
  // the same whatever the threads do.
  SpriteLibrary();
  ~SpriteLibrary();
  SpriteLibrary(const SpriteLibrary&) = delete;
  SpriteLibrary& operator=(const SpriteLibrary&) = delete;

  // The painted pictures: "rounded", "pill", "circle", "ring", "solid",
  // "diamond", "gear", "bag", "trophy", "flag", "play", "video", "back",
  // "check", "lock", "chest", "bell", "heart", "star", "person", "pack".
  // Waits for the picture's painting to end; null for a name it does not know.
  std::shared_ptr<Sprite> Get(std::string_view name);
  bool Has(std::string_view name) const;

 private:
  struct Job {
    std::shared_ptr<Sprite> sprite;
    std::function<void(Sprite&)> paint;
    std::promise<void> done;
    std::future<void> painted = done.get_future();
  };
  void Work();

  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> _cache;
  std::map<std::string, size_t, std::less<>> _pending;  // places in _jobs
  std::vector<Job> _jobs;
  std::atomic<size_t> _next{0};
  std::vector<std::thread> _workers;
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
