/*
 * Turns the screens' layout data into interface objects and paints the sprites that data can name.
 * Painting is split into jobs which worker threads take by a shared counter, while a request for a
 * sprite waits for its own job alone. Building goes down the element tree: object, place, the
 * parts its type calls for, then children, then the active state. The path of each object's data
 * is noted as it is made, so that a later lookup by name that fails can point to the place in the
 * file.
 */
#include "app/scenes/UiLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace qm {

// ---------------------------------------------------------------- sprites

namespace {

constexpr int kIcon = 128;  // icon sprites are painted at this size
// White, so that an image's colour can tint the shape to any shade. It is also the default colour
// of texts, icons, toggle handles and bar fills.
const Color kInk = Color::white();

// An empty sprite of the right size; its pixels are painted later, by a worker.
std::shared_ptr<Sprite> Blank(const char* name) { return std::make_shared<Sprite>(name, kIcon, kIcon); }

// Corners alternate between the outer and the inner radius, so there are points * 2 of them, PI /
// points apart. Five points give 10 corners, 36 degrees apart; a turn of PI / 2 puts the first tip
// straight up.
std::vector<Vector2> Star(Vector2 c, float outer, float inner, int points, float turn) {
  std::vector<Vector2> p;
  for (int i = 0; i < points * 2; ++i) {
    float a = turn + Mathf::PI * i / points;
    float r = (i % 2 == 0) ? outer : inner;
    p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return p;
}

// Each icon the layout can name, painted at kIcon x kIcon pixels (y up).
struct Painter {
  // The name the layout uses, and the sprite's key in the library. It must differ from the others:
  // the index keeps the first of two equal names.
  const char* name;
  // A plain function pointer, so a painter can capture nothing and draws from constants alone,
  // which lets it run on any worker.
  void (*paint)(SpritePainter& p);
};

constexpr Vector2 kCentre{kIcon * 0.5f, kIcon * 0.5f};

// Later shapes paint over earlier ones, so the order within a painter matters. A new icon needs
// just an entry here: the library makes a job of each.
const Painter kPainters[] = {
    {"diamond",
     [](SpritePainter& p) {
       p.Polygon({{64, 8}, {116, 74}, {96, 104}, {32, 104}, {12, 74}}, kInk);
       p.Polygon({{64, 8}, {88, 74}, {40, 74}}, Color{0.75f, 0.9f, 1, 1});
       p.Line({12, 74}, {116, 74}, 3, Color{0.6f, 0.8f, 1, 1});
     }},
    {"gear",
     [](SpritePainter& p) {
       // Eight teeth 45 degrees apart, from 30 to 56 pixels out; the ring painted afterwards joins
       // their inner ends.
       for (int i = 0; i < 8; ++i) {
         float a = Mathf::PI * i / 4;
         Vector2 d{std::cos(a), std::sin(a)};
         p.Line(kCentre + d * 30, kCentre + d * 56, 20, kInk);
       }
       p.Ring(kCentre, 34, 18, kInk);
     }},
    {"bag",
     [](SpritePainter& p) {
       p.RoundedRect(20, 12, 88, 78, 14, kInk);
       p.Ring({64, 92}, 24, 9, kInk);
       // Fills the lower half of the ring and squares the body's upper corners, so just the upper
       // arch is left as a handle.
       p.Rect(20, 60, 88, 32, kInk);
     }},
    {"trophy",
     [](SpritePainter& p) {
       p.Polygon({{30, 116}, {98, 116}, {90, 70}, {64, 52}, {38, 70}}, kInk);
       p.Ring({30, 96}, 16, 7, kInk);
       p.Ring({98, 96}, 16, 7, kInk);
       p.Rect(56, 26, 16, 30, kInk);
       p.RoundedRect(34, 10, 60, 18, 5, kInk);
     }},
    {"flag",
     [](SpritePainter& p) {
       p.Rect(26, 8, 10, 112, kInk);
       p.Polygon({{36, 116}, {110, 96}, {36, 70}}, kInk);
     }},
    {"play",
     [](SpritePainter& p) {
       p.Polygon({{36, 16}, {112, 64}, {36, 112}}, kInk);
     }},
    {"video",
     [](SpritePainter& p) {
       p.RoundedRect(8, 30, 80, 68, 12, kInk);
       p.Polygon({{92, 64}, {120, 90}, {120, 38}}, kInk);
     }},
    {"back",
     [](SpritePainter& p) {
       p.Line({24, 64}, {108, 64}, 16, kInk);
       p.Line({24, 64}, {62, 102}, 16, kInk);
       p.Line({24, 64}, {62, 26}, 16, kInk);
       // A dot of radius 8, half the width of the lines, rounds off the tip where the three meet.
       p.Circle({24, 64}, 8, kInk);
     }},
    {"check",
     [](SpritePainter& p) {
       p.Line({18, 64}, {50, 30}, 18, kInk);
       p.Line({50, 30}, {112, 100}, 18, kInk);
     }},
    {"lock",
     [](SpritePainter& p) {
       p.RoundedRect(22, 10, 84, 66, 12, kInk);
       p.Ring({64, 80}, 28, 12, kInk);
     }},
    {"chest",
     [](SpritePainter& p) {
       p.RoundedRect(10, 14, 108, 58, 8, kInk);
       p.RoundedRect(10, 74, 108, 40, 16, Color{0.85f, 0.85f, 0.85f, 1});
       p.Rect(56, 56, 16, 28, Color{0.55f, 0.55f, 0.55f, 1});
     }},
    {"chest_open",
     [](SpritePainter& p) {
       // The lid thrown back above the rim, the dark inside, then the body.
       p.Polygon({{14, 78}, {114, 78}, {100, 124}, {28, 124}}, Color{0.85f, 0.85f, 0.85f, 1});
       p.RoundedRect(10, 14, 108, 58, 8, kInk);
       p.Rect(18, 60, 92, 14, Color{0.25f, 0.2f, 0.15f, 1});
       p.Rect(56, 40, 16, 20, Color{0.55f, 0.55f, 0.55f, 1});
     }},
    {"bell",
     [](SpritePainter& p) {
       p.Polygon({{24, 34}, {104, 34}, {92, 56}, {88, 92}, {64, 110}, {40, 92}, {36, 56}}, kInk);
       p.Circle({64, 22}, 12, kInk);
     }},
    {"heart",
     [](SpritePainter& p) {
       p.Circle({42, 80}, 28, kInk);
       p.Circle({86, 80}, 28, kInk);
       p.Polygon({{16, 72}, {112, 72}, {64, 14}}, kInk);
     }},
    {"star", [](SpritePainter& p) { p.Polygon(Star(kCentre, 60, 26, 5, Mathf::PI / 2), kInk); }},
    {"person",
     [](SpritePainter& p) {
       p.Circle({64, 96}, 24, kInk);
       p.RoundedRect(28, 8, 72, 62, 24, kInk);
     }},
    {"pack",
     [](SpritePainter& p) {
       p.RoundedRect(30, 10, 68, 92, 20, kInk);
       p.Ring({64, 104}, 16, 8, kInk);
       p.Rect(40, 28, 48, 30, Color{0.8f, 0.8f, 0.8f, 1});
     }},
};

}  // namespace

// Queues all the work, then starts the workers last: they read _jobs without a lock, so the list
// must be complete before the first thread runs and must not change afterwards.
SpriteLibrary::SpriteLibrary() {
  // The plates every screen starts with first, then the rest in the order of the list.
  auto shape = [this](std::shared_ptr<Sprite> s, std::function<void(Sprite&)> paint) {
    _jobs.push_back({std::move(s), std::move(paint), {}});
  };
  // A radius of 31 on a side of 64 is almost half, so the ends come out as near half circles;
  // "rounded" is a little squarer.
  shape(std::make_shared<Sprite>("pill", 64, 64), [](Sprite& s) { Sprite::PaintRoundedRect(s, 31); });
  shape(std::make_shared<Sprite>("rounded", 64, 64), [](Sprite& s) { Sprite::PaintRoundedRect(s, 28); });
  shape(std::make_shared<Sprite>("circle", 128, 128), [](Sprite& s) { Sprite::PaintCircle(s); });
  shape(std::make_shared<Sprite>("ring", 128, 128), [](Sprite& s) { Sprite::PaintRing(s, 12); });
  for (const Painter& painter : kPainters)
    shape(Blank(painter.name), [paint = painter.paint](Sprite& s) {
      SpritePainter p(s);
      paint(p);
    });
  // Maps a name to its place in _jobs. A name stays here until Get first asks for it and then
  // moves to _cache.
  for (size_t i = 0; i < _jobs.size(); ++i) _pending.emplace(_jobs[i].sprite->name, i);
  // Made on the spot with no job, so Get finds it in the cache without waiting.
  _cache.emplace("solid", Sprite::Solid("solid"));
  // hardware_concurrency may answer 0 when it cannot tell; taking at least 1 keeps the unsigned
  // cores - 1 below from wrapping round.
  unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // One core is left for the calling thread, within 1 to 6 workers: 1 core gives 1, 4 give 3, and
  // 16 give 6.
  size_t workers = std::clamp<size_t>(cores - 1, 1, 6);
  for (size_t i = 0; i < workers; ++i) _workers.emplace_back([this] { Work(); });
}

SpriteLibrary::~SpriteLibrary() {
  // Waits for every job still queued, as the workers have no early stop. The join must come before
  // the members go, since the threads use _jobs and _next to the end.
  for (std::thread& t : _workers) t.join();
}

void SpriteLibrary::Work() {
  // fetch_add hands each index to exactly one worker, so no two paint the same sprite. Each worker
  // ends when the index it draws is past the list.
  for (size_t i = _next.fetch_add(1); i < _jobs.size(); i = _next.fetch_add(1)) {
    _jobs[i].paint(*_jobs[i].sprite);
    // Signalled after the painting, so whoever waits in Get sees finished pixels.
    _jobs[i].done.set_value();
  }
}

// Returns the painted sprite, waiting if need be, or null for a name it does not know. The two
// maps have no lock and the workers do not touch them, so calls to Get and Has belong on one
// thread.
std::shared_ptr<Sprite> SpriteLibrary::Get(std::string_view name) {
  if (auto it = _cache.find(name); it != _cache.end()) return it->second;
  auto it = _pending.find(name);
  if (it == _pending.end()) return nullptr;
  Job& job = _jobs[it->second];
  job.painted.wait();
  // The job itself lives on in _jobs, so the reference taken above stays good after its index
  // entry is gone.
  _pending.erase(it);
  return _cache.emplace(std::string(name), job.sprite).first->second;
}

// True for a sprite still being painted as well, and does not wait for it.
bool SpriteLibrary::Has(std::string_view name) const { return _cache.count(name) || _pending.count(name); }

// ---------------------------------------------------------------- layout

UiLayout::UiLayout(Scene& scene, DataNode palette, SpriteLibrary& sprites)
    : _scene(scene), _palette(std::move(palette)), _sprites(sprites), _file(_palette.file()) {
  // Every colour of the palette is a colour, used or not.
  for (const std::string& key : _palette.keys()) _palette[key].asColor();
}

// A string such as "@panel" is looked up as "panel" in the palette; anything else is read as a
// colour itself. An unknown key is reported at the element that uses it. A palette entry is read
// directly, so an "@" inside the palette is not followed.
Color UiLayout::ColourOf(const DataNode& value) const {
  if (value.isString()) {
    std::string s = value.asString();
    if (!s.empty() && s[0] == '@') {
      std::string key = s.substr(1);
      if (!_palette.has(key)) value.Fail("names no colour of the palette: '" + key + "'");
      return _palette[key].asColor();
    }
  }
  return value.asColor();
}

namespace {

TextAlignment AlignmentOf(const DataNode& e) {
  if (!e.has("align")) return TextAlignment::MiddleCenter;
  static const std::pair<const char*, TextAlignment> names[] = {
      {"upperLeft", TextAlignment::UpperLeft},   {"upper", TextAlignment::UpperCenter},
      {"upperRight", TextAlignment::UpperRight}, {"left", TextAlignment::MiddleLeft},
      {"center", TextAlignment::MiddleCenter},   {"right", TextAlignment::MiddleRight},
      {"lowerLeft", TextAlignment::LowerLeft},   {"lower", TextAlignment::LowerCenter},
      {"lowerRight", TextAlignment::LowerRight},
  };
  std::string a = e.String("align");
  for (auto& [n, v] : names)
    if (a == n) return v;
  // Has to leave by an exception: no value is returned after it.
  e["align"].Fail("must be one of upperLeft, upper, upperRight, left, center, right, lowerLeft, lower, lowerRight");
}

}  // namespace

// Every key is optional, and a missing one leaves the rect as it was. The position and size come
// after the anchor because the anchor forms set some of the same fields: a "size" given beside
// "stretch" replaces what the stretch worked out.
void UiLayout::Place(RectTransform& rt, const DataNode& e) const {
  if (e.has("anchor")) {
    DataNode a = e["anchor"];
    if (a.isString()) {
      if (a.asString() != "stretch") a.Fail("must be \"stretch\", [x, y] or [xMin, yMin, xMax, yMax]");
      rt.Stretch(e.FloatOr("inset", 0));
    } else if (a.isArray() && a.size() == 4) {
      // The lower left and upper right corners as fractions of the parent. With a sizeDelta of
      // zero the rect fills that area exactly: [0, 0.5, 1, 1] is the parent's upper half.
      rt.SetAnchors({a[0].asFloat(), a[1].asFloat()}, {a[2].asFloat(), a[3].asFloat()});
      rt.sizeDelta = {0, 0};
    } else {
      Vector2 p = a.asVector2();
      // Both anchors on one point, so "size" is then the element's real size and not a difference
      // from its parent's.
      rt.SetAnchors(p, p);
    }
  }
  if (e.has("pivot")) rt.pivot = e["pivot"].asVector2();
  if (e.has("pos")) rt.anchoredPosition = e["pos"].asVector2();
  if (e.has("size")) {
    rt.sizeDelta = e["size"].asVector2();
    // Written as a negated <= so that a NaN fails too, since every comparison with it is false.
    // Negative sizes pass down to -10000; between spread anchors they mean smaller than the
    // anchored area.
    if (!(std::fabs(rt.sizeDelta.x) <= 10000 && std::fabs(rt.sizeDelta.y) <= 10000))
      e["size"].Fail("a size is at most 10000 reference pixels each way");
  }
}

void UiLayout::AddImage(SceneObject& o, const DataNode& e, const char* spriteKey, const char* colourKey) const {
  auto& img = o.AddComponent<Image>();
  if (e.has(spriteKey)) {
    std::string name = e.String(spriteKey);
    // Asked before Get, so a misspelt name becomes an error at its place in the data and not a
    // null sprite.
    if (!_sprites.Has(name)) e[spriteKey].Fail("names no painted sprite: '" + name + "'");
    img.sprite = _sprites.Get(name);
    // A sprite with a border is drawn in slices, which keeps its corners in shape at any size.
    if (img.sprite && img.sprite->hasBorder()) img.type = Image::Type::Sliced;
  }
  if (e.has(colourKey)) img.color = ColourOf(e[colourKey]);
  if (e.has("preserveAspect")) img.preserveAspect = e.Bool("preserveAspect");
  // Off unless asked for, so that decoration lets taps through to what lies beneath.
  img.raycastTarget = e.BoolOr("raycast", false);
}

Text& UiLayout::AddText(SceneObject& o, const DataNode& e, const std::string& text) const {
  auto& t = o.AddComponent<Text>();
  t.text = text;
  t.fontSize = e.has("fontSize") ? e.FloatIn("fontSize", 1, 1000) : 48.0f;
  t.fontStyle = e.BoolOr("bold", true) ? Text::FontStyle::Bold : Text::FontStyle::Normal;
  t.alignment = AlignmentOf(e);
  t.shrinkToFit = e.BoolOr("fit", false);
  // A text element's "colour" is its own; a button's is its background's.
  const bool ownColour = e.StringOr("type", "group") == "text";
  t.color =
      e.has("textColour") ? ColourOf(e["textColour"]) : (ownColour && e.has("colour") ? ColourOf(e["colour"]) : kInk);
  t.raycastTarget = false;
  return t;
}

// Makes one element and everything below it. An error in the data leaves by way of Fail, with the
// objects made so far still in the scene.
SceneObject& UiLayout::Build(const DataNode& e, Transform& parent) {
  const std::string name = e.String("name");
  const std::string type = e.StringOr("type", "group");
  SceneObject& o = _scene.CreateObject(name, &parent);
  // Noted before anything can go wrong further down; Require looks the path up by the object's
  // address.
  _places[&o] = e.path();
  auto& rt = o.AddComponent<RectTransform>();
  Place(rt, e);
  if (e.BoolOr("fade", false)) o.AddComponent<CanvasGroup>();

  if (type == "group") {
    // A group with neither key gets no Image, so it is a bare holder for its children.
    if (e.has("sprite") || e.has("colour")) AddImage(o, e, "sprite", "colour");
  } else if (type == "image") {
    AddImage(o, e, "sprite", "colour");
    if (e.has("fill")) {
      Image& img = *o.GetComponent<Image>();
      // Replaces the sliced type that AddImage may have set: a filled image shows just the given
      // part of its width.
      img.type = Image::Type::Filled;
      img.fillMethod = Image::FillMethod::Horizontal;
      img.fillAmount = e.FloatIn("fill", 0, 1);
    }
  } else if (type == "text") {
    AddText(o, e, e.String("text"));
  } else if (type == "button") {
    BuildButton(o, e);
  } else if (type == "toggle") {
    BuildToggle(o, e);
  } else if (type == "bar") {
    BuildBar(o, e);
  } else {
    e["type"].Fail("must be one of group, image, text, button, toggle, bar");
  }

  // After the type's own parts, so children are drawn over a button's icon and caption or a bar's
  // fill.
  if (e.has("children")) BuildAll(e["children"], o.transform());
  // Left to the end, when the whole subtree stands; an "active" of true changes nothing.
  if (e.has("active") && !e.Bool("active")) o.SetActive(false);
  return o;
}

void UiLayout::BuildAll(const DataNode& elements, Transform& parent) {
  elements.ForEach([&](const DataNode& child, size_t) { Build(child, parent); });
}

// A button: its background takes the taps; an optional icon and caption sit
// on it ("iconPos"/"iconSize", "captionPos"/"captionSize" move them).
void UiLayout::BuildButton(SceneObject& o, const DataNode& e) {
  AddImage(o, e, "sprite", "colour");
  Image& bg = *o.GetComponent<Image>();
  // Overrides the "raycast" value AddImage has just read, because the button is hit through this
  // image.
  bg.raycastTarget = true;
  // With no sprite and no colour the button is an unseen tap area, and its icon or caption is all
  // that shows.
  if (!bg.sprite && !e.has("colour")) bg.color = Color::clear();
  auto& b = o.AddComponent<Button>();
  b.targetGraphic = &bg;
  // Used to measure the icon and the caption, not to size the button: one stretched without a
  // "size" gets an icon of 55, from the 100 x 100 assumed here.
  const Vector2 size = e.has("size") ? e["size"].asVector2() : Vector2{100, 100};
  if (e.has("icon")) {
    SceneObject& icon = _scene.CreateObject(o.name + "Icon", &o.transform());
    _places[&icon] = e.path() + "/icon";
    auto& irt = icon.AddComponent<RectTransform>();
    // By default 0.55 of the shorter side: a button of 560 x 120 gets an icon of 66.
    float side = e.FloatOr("iconSize", std::min(size.x, size.y) * 0.55f);
    irt.Place({0.5f, 0.5f}, e.has("iconPos") ? e["iconPos"].asVector2() : Vector2{0, 0}, {side, side});
    auto& img = icon.AddComponent<Image>();
    std::string sprite = e.String("icon");
    if (!_sprites.Has(sprite)) e["icon"].Fail("names no painted sprite: '" + sprite + "'");
    img.sprite = _sprites.Get(sprite);
    img.preserveAspect = true;
    img.color = e.has("iconColour") ? ColourOf(e["iconColour"]) : kInk;
    img.raycastTarget = false;
  }
  if (e.has("caption")) {
    SceneObject& label = _scene.CreateObject(o.name + "Label", &o.transform());
    _places[&label] = e.path() + "/caption";
    auto& lrt = label.AddComponent<RectTransform>();
    // Either key is enough to place the caption by hand, with the centre or the button's size
    // standing in for the other; with neither it covers the whole button.
    if (e.has("captionPos") || e.has("captionSize"))
      lrt.Place({0.5f, 0.5f}, e.has("captionPos") ? e["captionPos"].asVector2() : Vector2{0, 0},
                e.has("captionSize") ? e["captionSize"].asVector2() : size);
    else
      lrt.Stretch();
    // Passes the button's node, so "fontSize", "align", "fit" and the like written on the button
    // shape its caption.
    AddText(label, e, e.String("caption"));
  }
}

// A switch: a pill track in the on colour, an off background over it, and a
// round handle; the switch's own logic is bound by the screens.
void UiLayout::BuildToggle(SceneObject& o, const DataNode& e) {
  auto& track = o.AddComponent<Image>();
  track.sprite = _sprites.Get("pill");
  track.type = Image::Type::Sliced;
  track.color = e.has("colour") ? ColourOf(e["colour"]) : Color{0.2f, 0.75f, 0.4f, 1};
  // The track takes the taps for the whole switch; the off plate and the handle let them through.
  track.raycastTarget = true;
  auto& b = o.AddComponent<Button>();
  b.targetGraphic = &track;

  SceneObject& off = _scene.CreateObject(o.name + "Off", &o.transform());
  // The switch's own path, as this part has no node in the data; the handle below does the same.
  _places[&off] = e.path();
  off.AddComponent<RectTransform>().Stretch();
  auto& offImg = off.AddComponent<Image>();
  offImg.sprite = _sprites.Get("pill");
  offImg.type = Image::Type::Sliced;
  offImg.color = e.has("offColour") ? ColourOf(e["offColour"]) : Color{0.45f, 0.45f, 0.5f, 1};
  offImg.raycastTarget = false;

  const Vector2 size = e.has("size") ? e["size"].asVector2() : Vector2{160, 80};
  const float inset = e.FloatOr("handleInset", 8);
  SceneObject& handle = _scene.CreateObject(o.name + "Handle", &o.transform());
  _places[&handle] = e.path();
  // The handle is as tall as the switch less the inset above and below: 80 - 2 * 8 = 64 by
  // default. It is placed in the middle, and moving it to a side is left to the switch's logic.
  float side = size.y - 2 * inset;
  handle.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {0, 0}, {side, side});
  auto& h = handle.AddComponent<Image>();
  h.sprite = _sprites.Get("circle");
  h.color = e.has("handleColour") ? ColourOf(e["handleColour"]) : kInk;
  h.raycastTarget = false;
}

// A progress bar: a background and a horizontally filled image over it.
void UiLayout::BuildBar(SceneObject& o, const DataNode& e) {
  auto& bg = o.AddComponent<Image>();
  bg.sprite = _sprites.Get("pill");
  bg.type = Image::Type::Sliced;
  bg.color = e.has("colour") ? ColourOf(e["colour"]) : Color{0, 0, 0, 0.4f};
  bg.raycastTarget = false;
  SceneObject& fill = _scene.CreateObject(o.name + "Fill", &o.transform());
  _places[&fill] = e.path();
  fill.AddComponent<RectTransform>().Stretch(e.FloatOr("fillInset", 6));
  auto& f = fill.AddComponent<Image>();
  // A plain sprite without rounded ends, so the fill's edge is a straight cut at any amount.
  f.sprite = _sprites.Get("solid");
  f.type = Image::Type::Filled;
  f.fillMethod = Image::FillMethod::Horizontal;
  // Empty until someone sets it, unless the data gives a starting amount.
  f.fillAmount = e.FloatOr("fill", 0);
  f.color = e.has("fillColour") ? ColourOf(e["fillColour"]) : kInk;
  f.raycastTarget = false;
}

// Tries the object itself before searching everything below it, and answers null when nothing
// bears the name.
SceneObject* UiLayout::Find(SceneObject& within, std::string_view name) {
  if (within.name == name) return &within;
  Transform* t = within.transform().FindDeep(name);
  return t ? &t->gameObject() : nullptr;
}

// For elements the screens cannot do without: a missing one throws, naming the path of the
// container searched. The path is empty if this layout did not build the container.
SceneObject& UiLayout::Require(SceneObject& within, std::string_view name) const {
  if (SceneObject* o = Find(within, name)) return *o;
  auto it = _places.find(&within);
  throw DataError(_file, it != _places.end() ? it->second : "",
                  "must hold an element named '" + std::string(name) + "'");
}

// Finds the element first, by the overload above, then asks for its component. When the component
// is missing the error carries the path of the element itself, since that is the entry with the
// wrong type.
template <class T>
T& UiLayout::Require(SceneObject& within, std::string_view name) const {
  SceneObject& o = Require(within, name);
  if (T* c = o.GetComponent<T>()) return *c;
  auto it = _places.find(&o);
  throw DataError(_file, it != _places.end() ? it->second : "",
                  "element '" + std::string(name) + "' is not of the kind the screens need here");
}

// The template's body is in this file, so other files can link to just the kinds listed here; a
// further component type needs its own line.
template Text& UiLayout::Require<Text>(SceneObject&, std::string_view) const;
template Image& UiLayout::Require<Image>(SceneObject&, std::string_view) const;
template Button& UiLayout::Require<Button>(SceneObject&, std::string_view) const;
template RectTransform& UiLayout::Require<RectTransform>(SceneObject&, std::string_view) const;

}  // namespace qm
