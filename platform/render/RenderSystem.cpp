/*
 * Draws the registered cameras, renderers, lights, debug lines and overlays into one picture per
 * frame and hands out that picture as screenshots. RenderFrame is the main path: it tells the
 * listeners, collects the lights, sorts the cameras and runs DrawCamera for them, then adds debug
 * lines and overlays. DrawCamera aims the shared Queue at a camera with Begin, lets the renderers
 * fill it and sends the sorted triangles to the device with Flush, so the lights must be gathered
 * before Begin. Within a frame OnPumpEvents resets the flags, OnRender draws and OnPresent shows.
 * The flags _drewThisFrame and _presented tell the screenshot code whether the frame in the window
 * can still be read back or must be drawn again.
 */
#include "platform/render/RenderSystem.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/EngineLog.h"
#include "platform/core/Input.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/render/DebugDraw.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"

namespace qm {

namespace {

// A corner in view space whose colour is already lit and fogged, so that a cut at the near plane
// can interpolate position and colour together.
struct ViewVertex {
  Vector3 p;
  Color c;
};

}  // namespace

// Gathers one camera's triangles in view space, clips them at the near
// plane, projects them to target pixels and keeps a sort key per triangle.
class RenderSystem::Queue final : public RenderQueue {
 public:
  // Sorting moves these small records about while the corners stay where they are in verts.
  struct Tri {
    // Sorting order, then depth from far to near, in one key that sorts as
    // an integer; ties keep the order added.
    uint64_t key;
    uint32_t seq;
    uint32_t vertex;  // first of three in _verts
    uint64_t texture;
  };
  // Example for order 0: depth 1.0 has bits 0x3F800000 and gives the low half 0x407FFFFF, depth
  // 2.0 gives 0x3FFFFFFF. The farther one has the smaller key and is drawn first.
  static uint64_t SortKey(int order, float depth) {
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // Floats as unsigned integers in the same order, then turned round so
    // that the farthest comes first.
    const uint32_t ascending = (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
    // Flipping the sign bit makes negative orders sort below positive ones as unsigned numbers: -1
    // becomes 0x7FFFFFFF and 0 becomes 0x80000000.
    return static_cast<uint64_t>(static_cast<uint32_t>(order) ^ 0x80000000u) << 32 | ~ascending;
  }

  // Not owned. DrawCamera sets it before the renderers draw, and Flush needs it whenever there are
  // triangles; UseTexture answers with an empty reference while it is null.
  RenderDevice* device = nullptr;
  // Leaves out triangles that fill no pixel (set for a window, whose driver
  // fills pixel centres; offscreen, render textures are still filled by
  // SDL's rasteriser, which samples its own way).
  bool dropEmpty = false;
  std::vector<Tri> tris;
  std::vector<RenderVertex> verts;
  std::vector<Vector3> scratch;
  std::vector<RenderVertex> batch;

  // Takes over the camera, the lights and the fog for one pass and empties the triangle lists.
  // sunDirection, sunColor and worldPoints must be filled before it, and triangles not yet flushed
  // are lost.
  void Begin(const Camera& cam, int width, int height) {
    _camera = &cam;
    _w = static_cast<float>(width);
    _h = static_cast<float>(height);
    _view = cam.worldToCameraMatrix();
    _tanHalf = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f);
    _aspect = _h > 0 ? _w / _h : 1.0f;
    _cx = 0.5f * _w;
    _cy = 0.5f * _h;
    // Pixels per unit of x/z and y/z. Example: 1920 by 1080 with a 90 degree field of view gives
    // 960 / 1.778 = 540 across and 540 / 1 = 540 down, so pixels stay square.
    _sx = _cx / (_tanHalf * _aspect);
    _sy = _cy / _tanHalf;
    // A near distance above zero keeps the division by z in Project finite, and the far plane is
    // pushed beyond the near one whatever the camera holds.
    _near = std::max(1e-4f, cam.nearClipPlane);
    _far = std::max(_near * 1.001f, cam.farClipPlane);
    _light = _view.MultiplyVector(sunDirection).normalized();
    _sun = sunColor;
    _ambient = RenderSettings::ambientLight;
    _fog = RenderSettings::fog && cam.fog;
    _fogColor = RenderSettings::fogColor;
    _fogStart = RenderSettings::fogStart;
    // Fog reaches its maximum at fogEnd. Example: start 20, end 70 and maximum 0.8 give 0.016 per
    // unit, so depth 45 is fogged by 0.4. The lower bound avoids dividing by zero when start and
    // end meet.
    _fogScale = RenderSettings::fogMaximum / std::max(1e-3f, RenderSettings::fogEnd - RenderSettings::fogStart);
    _fogMax = Mathf::Clamp01(RenderSettings::fogMaximum);
    points.clear();
    for (const PointLight& p : worldPoints)
      points.push_back({_view.MultiplyPoint3x4(p.position), p.range, 1.0f / p.range, p.color});
    tris.clear();
    verts.clear();
  }

  // Lights of the frame, in world space; Begin moves them into view space.
  struct PointLight {
    Vector3 position;
    float range, invRange;
    Color color;  // colour times intensity
  };
  std::vector<PointLight> worldPoints;
  std::vector<PointLight> points;
  Vector3 sunDirection;
  Color sunColor;

  // Shades per triangle for the sun and per corner for point lights. Indices must not be negative,
  // and vertices (and colors, unless null) must reach up to the largest index used.
  void AddMesh(const Matrix4x4& localToWorld, const Vector3* vertices, const Color* colors, const int32_t* indices,
               int indexCount, const Material& material, const MaterialPropertyBlock* block,
               int sortingOrder) override {
    if (indexCount < 3) return;
    Matrix4x4 mv = _view * localToWorld;
    // Mirrored transforms turn windings inside out.
    Vector3 c0 = localToWorld.GetColumn3(0), c1 = localToWorld.GetColumn3(1), c2 = localToWorld.GetColumn3(2);
    // The sign of the determinant: scaling x by -1 gives cross product (0, 0, -1), and its dot
    // product with (0, 0, 1) is -1, so the transform mirrors.
    bool mirrored = Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0;

    Color base = material.color, emission = material.emission;
    if (block) {
      block->TryGetColor(Material::BaseColor, base);
      block->TryGetColor(Material::EmissionColor, emission);
    }
    int maxIndex = 0;
    // The largest index tells how many vertices to transform, since no vertex count is passed.
    // Each is transformed once, however many triangles share it.
    for (int i = 0; i < indexCount; ++i) maxIndex = std::max(maxIndex, indices[i]);
    scratch.resize(static_cast<size_t>(maxIndex) + 1);
    Vector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i <= maxIndex; ++i) {
      Vector3 v = mv.MultiplyPoint3x4(vertices[i]);
      scratch[static_cast<size_t>(i)] = v;
      lo = Vector3::Min(lo, v);
      hi = Vector3::Max(hi, v);
    }
    // The box is in view space, so z alone tells that the mesh lies wholly beyond the far plane or
    // before the near one.
    if (lo.z > _far || hi.z < _near) return;

    // The point lights whose reach touches this mesh's box.
    int nearLights[kMaxLightsPerMesh];
    int lightCount = 0;
    if (material.lit) {
      // Stops at the size of nearLights. When more lights reach the mesh, the first ones in list
      // order are kept, not the nearest.
      for (int i = 0; i < static_cast<int>(points.size()) && lightCount < kMaxLightsPerMesh; ++i) {
        const PointLight& l = points[static_cast<size_t>(i)];
        // Clamping the light's position to the box gives the box's nearest point. Example: a light
        // at x = 5 and a box from 0 to 2 give 2, a distance of 3 on that axis.
        Vector3 q = Vector3::Min(Vector3::Max(l.position, lo), hi);
        if ((q - l.position).sqrMagnitude() < l.range * l.range) nearLights[lightCount++] = i;
      }
    }

    for (int t = 0; t + 2 < indexCount; t += 3) {
      int ia = indices[t], ib = indices[t + 1], ic = indices[t + 2];
      const Vector3& a = scratch[static_cast<size_t>(ia)];
      const Vector3& b = scratch[static_cast<size_t>(ib)];
      const Vector3& c = scratch[static_cast<size_t>(ic)];
      // Dropped only when all three corners are too near; a triangle that crosses the plane goes
      // on to AddClipped.
      if (a.z < _near && b.z < _near && c.z < _near) continue;
      // There is no cut at the far plane: a triangle that crosses it is drawn whole.
      if (a.z > _far && b.z > _far && c.z > _far) continue;
      Vector3 n = Vector3::Cross(b - a, c - a);
      if (mirrored) n = -n;
      // Front faces wind clockwise as seen, so their normal points at the eye.
      bool front = Vector3::Dot(n, a) < 0;
      // The eye is the origin of view space, so corner a is also the direction from the eye to the
      // face. A back face of a double-sided material gets its normal turned round, so it is lit as
      // seen from this side.
      if (!front) {
        if (!material.doubleSided) continue;
        n = -n;
      }
      Color shade{1, 1, 1, 1};
      // Unlit materials keep the white shade and have no near lights, so their colour is vertex
      // colour times base colour plus emission.
      if (material.lit) {
        n = n.normalized();
        // _light points the way the light travels, hence the minus: a face turned straight at the
        // sun gets 1, one turned away gets 0.
        float d = std::max(0.0f, -Vector3::Dot(n, _light));
        shade = Color{_ambient.r + _sun.r * d, _ambient.g + _sun.g * d, _ambient.b + _sun.b * d, 1};
      }
      auto colorOf = [&](int idx, const Vector3& p) {
        Color vc = colors ? colors[idx] : Color::white();
        Color k = vc * base;
        Color s = shade;
        for (int li = 0; li < lightCount; ++li) {
          const PointLight& l = points[static_cast<size_t>(nearLights[li])];
          Vector3 to = l.position - p;
          float d2 = to.sqrMagnitude();
          // The mesh's box being in reach does not mean this corner is, so the range is tested
          // again here.
          if (d2 >= l.range * l.range) continue;
          float dist = std::sqrt(d2);
          // A light right on the corner has no direction to divide out; it counts as fully facing.
          float facing = dist > 1e-5f ? Vector3::Dot(n, to) / dist : 1.0f;
          if (facing <= 0) continue;
          // Fades to zero at the range without a visible edge. Example: range 10, distance 5 and a
          // facing of 1 give a weight of 0.5 squared, 0.25.
          float fall = 1.0f - dist * l.invRange;
          float w = facing * fall * fall;
          s.r += l.color.r * w;
          s.g += l.color.g * w;
          s.b += l.color.b * w;
        }
        // Emission is added after the lighting, so it shows in the dark as well; alpha comes from
        // the vertex and base colours alone. Fog goes on last and covers the emission too.
        Color lit{k.r * s.r + emission.r, k.g * s.g + emission.g, k.b * s.b + emission.b, k.a};
        return material.fogged ? Fogged(lit, p.z) : lit;
      };
      ViewVertex tri[3] = {{a, colorOf(ia, a)}, {b, colorOf(ib, b)}, {c, colorOf(ic, c)}};
      AddClipped(tri, sortingOrder, 0, nullptr);
    }
  }

  Color Fogged(Color c, float z) const {
    if (!_fog || z <= _fogStart) return c;
    float f = std::min(_fogMax, (z - _fogStart) * _fogScale);
    return {c.r + (_fogColor.r - c.r) * f, c.g + (_fogColor.g - c.g) * f, c.b + (_fogColor.b - c.b) * f, c.a};
  }

  TextureRef UseTexture(uint64_t id, uint64_t version, int width, int height, const uint32_t* pixels) override {
    return device ? device->Upload(id, version, width, height, pixels) : TextureRef{};
  }

  // Corners go round the quad, since it is split along the diagonal from corner 0 to 2. It is not
  // clipped: one corner outside the near or far plane drops the whole quad.
  void AddQuad(TextureRef texture, const Vector3 corners[4], const Vector2 uv[4], Color tint,
               int sortingOrder) override {
    Vector3 v[4];
    for (int i = 0; i < 4; ++i) {
      v[i] = _view.MultiplyPoint3x4(corners[i]);
      if (v[i].z < _near || v[i].z > _far) return;
    }
    // Both halves get the same mean depth, so they have equal keys and stay next to each other
    // after the sort.
    float depth = (v[0].z + v[1].z + v[2].z + v[3].z) * 0.25f;
    RenderVertex r[4];
    for (int i = 0; i < 4; ++i) r[i] = Project(v[i], Fogged(tint, v[i].z), uv[i]);
    PushTri(r[0], r[1], r[2], depth, sortingOrder, texture.id);
    PushTri(r[0], r[2], r[3], depth, sortingOrder, texture.id);
  }

  // Built as a fan of triangles round the centre in the view's own x and y, so it faces the camera
  // without any rotation towards it. One depth serves for fog, sorting and all corners.
  void AddBillboard(Vector3 center, float size, float rotationDegrees, Color color, Shape shape,
                    int sortingOrder) override {
    Vector3 c = _view.MultiplyPoint3x4(center);
    if (c.z < _near || c.z > _far || size <= 0) return;
    color = Fogged(color, c.z);
    float h = size * 0.5f;
    float rot = rotationDegrees * Mathf::Deg2Rad;
    int sides = shape == Shape::Disc ? 8 : 4;
    // A square is four corners started at 45 degrees with the radius stretched by the root of 2.
    // Size 2 gives radius 1.414 and a corner at (1, 1), so its sides are 2 long; a four-sided
    // shape without this stands on its point.
    float start = shape == Shape::Square ? Mathf::PI * 0.25f : 0.0f;
    float radius = shape == Shape::Square ? h * 1.41421356f : h;
    RenderVertex mid = Project(c, color, {});
    RenderVertex prev{};
    // Runs one step past the last side to come back to the first corner and close the fan; step 0
    // only sets prev.
    for (int i = 0; i <= sides; ++i) {
      float a = start + rot + 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(sides);
      RenderVertex p = Project({c.x + radius * std::cos(a), c.y + radius * std::sin(a), c.z}, color, {});
      if (i > 0) PushTri(mid, prev, p, c.z, sortingOrder, 0);
      prev = p;
    }
  }

  // Sorts back to front (by sorting order first) and draws in batches that
  // break only where the texture changes.
  int Flush() {
    // std::sort does not keep equal elements in order, so seq settles ties; without it,
    // overlapping triangles of equal depth could swap from frame to frame.
    std::sort(tris.begin(), tris.end(),
              [](const Tri& x, const Tri& y) { return x.key != y.key ? x.key < y.key : x.seq < y.seq; });
    batch.clear();
    uint64_t tex = 0;
    bool opaque = true;
    for (const Tri& t : tris) {
      const RenderVertex* v = &verts[t.vertex];
      // A batch also ends where opacity changes: the device is told that a batch is opaque only if
      // all its triangles are untextured with full alpha at every corner.
      bool o = t.texture == 0 && v[0].a == 255 && v[1].a == 255 && v[2].a == 255;
      if ((t.texture != tex || o != opaque) && !batch.empty()) {
        device->DrawTriangles({tex}, batch.data(), static_cast<int>(batch.size()), nullptr, 0, opaque);
        batch.clear();
      }
      tex = t.texture;
      opaque = o;
      batch.insert(batch.end(), v, v + 3);
    }
    if (!batch.empty()) device->DrawTriangles({tex}, batch.data(), static_cast<int>(batch.size()), nullptr, 0, opaque);
    return static_cast<int>(tris.size());
  }

  // Needs z above zero, which the callers ensure by clipping or dropping first. View y points up
  // and pixel y down, hence the minus.
  RenderVertex Project(Vector3 v, Color c, Vector2 uv) const {
    const float iz = 1.0f / v.z;
    return {_cx + v.x * iz * _sx, _cy - v.y * iz * _sy, ColorByte(c.r), ColorByte(c.g),
            ColorByte(c.b),       ColorByte(c.a),       uv.x,           uv.y};
  }

 private:
  // Walks the three edges, keeping corners in front of the near plane and adding a point where an
  // edge crosses it. One corner behind leaves four corners, two behind leave three, so poly never
  // needs more than four.
  void AddClipped(const ViewVertex in[3], int order, uint64_t texture, const Vector2*) {
    ViewVertex poly[4];
    int n = 0;
    for (int i = 0; i < 3; ++i) {
      const ViewVertex& p = in[i];
      const ViewVertex& q = in[(i + 1) % 3];
      bool pin = p.p.z >= _near, qin = q.p.z >= _near;
      if (pin) poly[n++] = p;
      if (pin != qin) {
        // The ends lie on different sides, so the divisor is not zero. Example: near 0.3 and ends
        // at 0.1 and 0.5 give t = 0.2 / 0.4 = 0.5.
        float t = (_near - p.p.z) / (q.p.z - p.p.z);
        poly[n++] = {Vector3::LerpUnclamped(p.p, q.p, t), Color::Lerp(p.c, q.c, t)};
      }
    }
    if (n < 3) return;
    RenderVertex r[4];
    float depth = 0;
    for (int i = 0; i < n; ++i) {
      r[i] = Project(poly[i].p, poly[i].c, {});
      depth += poly[i].p.z;
    }
    depth /= static_cast<float>(n);
    // Entirely off one side of the target: nothing to draw.
    auto off = [&](auto pred) {
      for (int i = 0; i < n; ++i)
        if (!pred(r[i])) return false;
      return true;
    };
    if (off([](const RenderVertex& x) { return x.x < 0; }) || off([&](const RenderVertex& x) { return x.x > _w; }) ||
        off([](const RenderVertex& x) { return x.y < 0; }) || off([&](const RenderVertex& x) { return x.y > _h; }))
      return;
    PushTri(r[0], r[1], r[2], depth, order, texture);
    if (n == 4) PushTri(r[0], r[2], r[3], depth, order, texture);
  }

  void PushTri(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c, float depth, int order,
               uint64_t texture) {
    if (dropEmpty && RenderDevice::CoversNoPixelCentre(a, b, c)) return;
    // The record takes the present sizes as its sequence number and first corner, so it must be
    // added before its three corners are.
    tris.push_back(
        {SortKey(order, depth), static_cast<uint32_t>(tris.size()), static_cast<uint32_t>(verts.size()), texture});
    verts.push_back(a);
    verts.push_back(b);
    verts.push_back(c);
  }

  static constexpr int kMaxLightsPerMesh = 8;
  float _w = 1, _h = 1, _tanHalf = 1, _aspect = 1, _near = 0.3f, _far = 1000;
  float _cx = 0.5f, _cy = 0.5f, _sx = 0.5f, _sy = 0.5f;  // view plane to target pixels
  Matrix4x4 _view;
  Vector3 _light;
  Color _sun, _ambient, _fogColor;
  bool _fog = false;
  float _fogStart = 0, _fogScale = 0, _fogMax = 0;
};

// Queue is only declared in the header; the constructor and destructor stand here, after its
// definition, because unique_ptr needs the whole type to delete it.
RenderSystem::RenderSystem() : _queue(std::make_unique<Queue>()) {}
// An opening still running is waited for first, since its worker uses the window and its device
// may be needed to draw the waiting pictures.
RenderSystem::~RenderSystem() {
  std::string ignored;
  FinishOpening(ignored);
  // The pictures asked for are written before the device goes.
  FinishScreenshots();
}

RenderSystem& RenderSystem::Ensure(Scene& scene) {
  if (auto* rs = scene.GetSystem<RenderSystem>()) return *rs;
  return scene.AddSystem<RenderSystem>();
}

// An earlier opening is finished and its device dropped before the new worker starts, so two
// devices are not being made at once. The window must outlive the worker, which holds the bare
// pointer.
void RenderSystem::OpenWindowAsync(SDL_Window* window, bool vsync) {
  std::string ignored;
  FinishOpening(ignored);
  _device.reset();
  drawEveryFrame = true;
  // The worker touches no member: device and error travel back through the future, so no lock is
  // needed.
  _opening = std::async(std::launch::async, [window, vsync] {
    Opened o;
    o.device = RenderDevice::CreateForWindow(window, o.error, vsync);
    // A GL context can be current on only one thread at a time, so this thread could not take it
    // up while the worker held it.
    SDL_GL_MakeCurrent(window, nullptr);
    return o;
  });
}

// Blocks until the worker is done. Taking the result empties the future, so a later call returns
// true at once and tells nothing about the earlier outcome.
bool RenderSystem::FinishOpening(std::string& error) {
  if (!_opening.valid()) return true;
  Opened o = _opening.get();
  _device = std::move(o.device);
  if (!_device) error = o.error;
  return _device != nullptr;
}

bool RenderSystem::OpenOffscreen(int width, int height, std::string& error) {
  _device.reset();
  _device = RenderDevice::CreateOffscreen(width, height, error);
  return _device != nullptr;
}

// Looks at _device alone, which stays null until FinishOpening collects a window's opening; that
// call therefore has to come before the first draw.
void RenderSystem::EnsureOffscreenDevice() {
  if (_device) return;
  std::string error;
  if (!OpenOffscreen(Screen::width(), Screen::height(), error)) EngineLog::Error("Rendering is off: " + error);
}

// The lists hold bare pointers and own nothing, so a component must unregister before it goes.
// Adding twice has no effect, and the order of registration settles ties in drawing.
void RenderSystem::Register(Renderer* r) {
  if (std::find(_renderers.begin(), _renderers.end(), r) == _renderers.end()) _renderers.push_back(r);
}
void RenderSystem::Unregister(Renderer* r) { std::erase(_renderers, r); }
void RenderSystem::Register(Camera* c) {
  if (std::find(_cameras.begin(), _cameras.end(), c) == _cameras.end()) _cameras.push_back(c);
}
void RenderSystem::Unregister(Camera* c) { std::erase(_cameras, c); }

void RenderSystem::AddBeforeDraw(BeforeDrawListener* l) {
  if (std::find(_beforeDraw.begin(), _beforeDraw.end(), l) == _beforeDraw.end()) _beforeDraw.push_back(l);
}
void RenderSystem::RemoveBeforeDraw(BeforeDrawListener* l) { std::erase(_beforeDraw, l); }

// Adding an overlay again moves it. The new entry sinks from the end past higher orders only:
// adding order 0 to 0 and 5 puts it between them, above the older 0.
void RenderSystem::AddOverlay(RenderOverlay* o, int order) {
  RemoveOverlay(o);
  _overlays.push_back({o, order});
  for (size_t i = _overlays.size() - 1; i > 0 && _overlays[i - 1].order > _overlays[i].order; --i)
    std::swap(_overlays[i - 1], _overlays[i]);
}
void RenderSystem::RemoveOverlay(RenderOverlay* o) {
  std::erase_if(_overlays, [o](const OverlayEntry& e) { return e.overlay == o; });
}

void RenderSystem::SyncScreenSize() {
  if (!_device) return;
  if (_device->offscreen()) _device->SetOffscreenSize(Screen::width(), Screen::height());
}

// The first active directional light replaces the sun of RenderSettings, and further ones are
// ignored. Point lights need a range above zero because it is divided by.
void RenderSystem::GatherLights() {
  Queue& q = *_queue;
  q.sunDirection = RenderSettings::lightDirection;
  q.sunColor = RenderSettings::lightColor * RenderSettings::lightIntensity;
  q.worldPoints.clear();
  bool sunTaken = false;
  for (Light* l : _lights) {
    if (!l->isActiveAndEnabled() || l->intensity <= 0) continue;
    Color c = l->color * l->intensity;
    if (l->type == Light::Type::Directional) {
      if (sunTaken) continue;
      sunTaken = true;
      // A directional light shines along its own z axis.
      q.sunDirection = l->transform().rotation() * Vector3{0, 0, 1};
      q.sunColor = c;
    } else if (l->range > 0) {
      q.worldPoints.push_back({l->transform().position(), l->range, 1.0f / l->range, c});
    }
  }
}

void RenderSystem::Register(Light* l) {
  if (std::find(_lights.begin(), _lights.end(), l) == _lights.end()) _lights.push_back(l);
}
void RenderSystem::Unregister(Light* l) { std::erase(_lights, l); }

// Needs a device and lights already gathered. The target is set first because the clear and the
// sizes given to Begin belong to it.
void RenderSystem::DrawCamera(Camera& cam) {
  RenderDevice& d = *_device;
  d.SetTarget(cam.targetTexture);
  if (cam.clearFlags == Camera::ClearFlags::SolidColor) d.Clear(cam.clearColor);
  if (cam.clearFlags == Camera::ClearFlags::Gradient)
    d.ClearGradient(cam.clearColorTop, cam.clearColor, cam.gradientShare);
  Queue& q = *_queue;
  q.device = &d;
  q.dropEmpty = !d.offscreen();
  q.Begin(cam, d.targetWidth(), d.targetHeight());
  // Renderers whose world box lies wholly outside the camera's view are not
  // drawn at all: no vertex is transformed, lit or sorted for them. The test
  // is a box against each plane of the view (through the eye, and near and
  // far), a little wider than the view so that nothing on its edge is lost.
  const Matrix4x4 view = cam.worldToCameraMatrix();
  const float th = d.targetHeight() > 0 ? static_cast<float>(d.targetHeight()) : 1.0f;
  const float ky = std::tan(cam.fieldOfView * Mathf::Deg2Rad * 0.5f) * 1.05f;
  const float kx = ky * static_cast<float>(d.targetWidth()) / th;
  const float nearZ = std::max(1e-4f, cam.nearClipPlane), farZ = std::max(nearZ * 1.001f, cam.farClipPlane);
  // Outside means that all eight corners are beyond the same plane. A box near a corner of the
  // view may pass although nothing of it shows, which costs time but loses nothing.
  auto outOfView = [&](const Bounds& b) {
    const Vector3 mn = b.min(), mx = b.max();
    int n = 0, f = 0, l = 0, r = 0, lo = 0, hi = 0;
    for (int i = 0; i < 8; ++i) {
      // The three bits of i choose min or max per axis: i = 5 is max x, min y, max z.
      const Vector3 v = view.MultiplyPoint3x4({i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z});
      n += v.z < nearZ;
      f += v.z > farZ;
      // The side planes pass through the eye, so the limit grows with depth: with kx = 1 and z =
      // 10, x = -12 gives -2 and is outside on the left.
      l += v.x + kx * v.z < 0;
      r += kx * v.z - v.x < 0;
      lo += v.y + ky * v.z < 0;
      hi += ky * v.z - v.y < 0;
    }
    return n == 8 || f == 8 || l == 8 || r == 8 || lo == 8 || hi == 8;
  };
  for (Renderer* r : _renderers) {
    if (!r->isActiveAndEnabled() || !cam.Renders(r->gameObject().layer)) continue;
    if (outOfView(r->bounds())) {
      ++_stats.culled;
      continue;
    }
    r->Draw(q);
  }
  // Added up, since several cameras share one frame's figures; RenderFrame sets them back to zero.
  _stats.triangles += q.Flush();
  ++_stats.cameras;
  if (cam.targetTexture) cam.targetTexture->_lastDrawn = scene().time().frameCount();
}

// Draws onto the current target, through the main camera or else the first active one that draws
// to the screen. The queue serves only to project here; Begin empties it, so the cameras must have
// been flushed.
void RenderSystem::DrawDebugLines() {
  const auto& lines = DebugDraw::lines();
  if (lines.empty()) return;
  Camera* cam = Camera::main(scene());
  if (!cam) {
    for (Camera* c : _cameras)
      if (!c->targetTexture && c->isActiveAndEnabled()) {
        cam = c;
        break;
      }
  }
  if (!cam) return;
  Queue& q = *_queue;
  q.Begin(*cam, _device->targetWidth(), _device->targetHeight());
  Matrix4x4 view = cam->worldToCameraMatrix();
  _lineVerts.clear();
  float nearZ = std::max(1e-4f, cam->nearClipPlane);
  for (const auto& l : lines) {
    Vector3 a = view.MultiplyPoint3x4(l.a), b = view.MultiplyPoint3x4(l.b);
    if (a.z < nearZ && b.z < nearZ) continue;
    // At most one end is behind the plane by now, so the divisor is not zero; that end is moved
    // along the line onto the plane.
    if (a.z < nearZ) a = Vector3::LerpUnclamped(a, b, (nearZ - a.z) / (b.z - a.z));
    if (b.z < nearZ) b = Vector3::LerpUnclamped(b, a, (nearZ - b.z) / (a.z - b.z));
    RenderVertex pa = q.Project(a, l.color, {}), pb = q.Project(b, l.color, {});
    float dx = pb.x - pa.x, dy = pb.y - pa.y, len = std::sqrt(dx * dx + dy * dy);
    // A line seen end on has no direction to take a perpendicular from.
    if (len < 1e-4f) continue;
    // Half the width at right angles to the line, in pixels. Example: dx = 10, dy = 0 and width 2
    // give the offset (0, 1), a band two pixels thick.
    float ox = -dy / len * l.width * 0.5f, oy = dx / len * l.width * 0.5f;
    RenderVertex c[4] = {pa, pb, pb, pa};
    c[0].x += ox, c[0].y += oy;
    c[1].x += ox, c[1].y += oy;
    c[2].x -= ox, c[2].y -= oy;
    c[3].x -= ox, c[3].y -= oy;
    _lineVerts.insert(_lineVerts.end(), {c[0], c[1], c[2], c[0], c[2], c[3]});
  }
  _device->DrawTriangles({}, _lineVerts.data(), static_cast<int>(_lineVerts.size()), nullptr, 0);
}

void RenderSystem::RenderFrame() {
  EnsureOffscreenDevice();
  if (!_device) return;
  SyncScreenSize();
  // Before the lights and cameras are read, so that what the listeners change still shows in this
  // picture.
  for (BeforeDrawListener* l : _beforeDraw) l->BeforeDraw();
  _device->ResetCounters();
  _stats = {};
  GatherLights();
  // Cameras that feed render textures go first so that the screen shows
  // this frame's pictures of them.
  _order.assign(_cameras.begin(), _cameras.end());
  // A handful of cameras: an insertion sort keeps ties in order and needs no buffer.
  auto before = [](const Camera* a, const Camera* b) {
    // Cameras with a render texture come first, then lower depth before higher.
    bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
    if (ta != tb) return ta;
    return a->depth < b->depth;
  };
  for (size_t i = 1; i < _order.size(); ++i)
    for (size_t j = i; j > 0 && before(_order[j], _order[j - 1]); --j) std::swap(_order[j], _order[j - 1]);
  // Under a screen the overlay hides whole (a shop, a settings page), the
  // world is not drawn: the screen is cleared to that screen's colour.
  Color cover;
  bool covered = false;
  // The call stands left of the ||, so every overlay is asked even after one said yes, and a later
  // one, drawn on top, can put in its own colour.
  for (auto& o : _overlays) covered = o.overlay->CoversScreen(cover) || covered;
  bool clearedScreen = false;
  for (Camera* cam : _order) {
    if (!cam->isActiveAndEnabled()) continue;
    // Done once, at the first screen camera; later ones draw over its picture.
    if (!cam->targetTexture && !clearedScreen) {
      _device->SetTarget(nullptr);
      // A camera that clears the screen itself needs no clear before it.
      if (covered || cam->clearFlags == Camera::ClearFlags::Nothing)
        _device->Clear(covered ? Color{cover.r, cover.g, cover.b, 1} : Color::black());
      clearedScreen = true;
    }
    // Cameras with a render texture still draw under a covering overlay, so their textures stay up
    // to date.
    if (covered && !cam->targetTexture) continue;
    DrawCamera(*cam);
  }
  _device->SetTarget(nullptr);
  // With no active screen camera the loop cleared nothing, and the last picture would show
  // through.
  if (!clearedScreen) _device->Clear(covered ? Color{cover.r, cover.g, cover.b, 1} : Color::black());
  DrawDebugLines();
  for (auto& o : _overlays) o.overlay->DrawOverlay(*_device);
  _device->SetTarget(nullptr);
  _stats.drawCalls = _device->drawCalls();
  _drewThisFrame = true;
}

bool RenderSystem::WindowFrameReady() const {
  return _device && !_device->offscreen() && _drewThisFrame && !_presented;
}

bool RenderSystem::ReadBackShown(std::vector<uint32_t>& pixels, int& width, int& height) {
  _device->SetTarget(nullptr);
  return _device->ReadPixels(pixels, width, height);
}

// A window frame not yet shown is read back as it is. Otherwise the state is drawn anew, in a
// window between BeginCapture and EndCapture, which must stay paired.
bool RenderSystem::Capture(std::vector<uint32_t>& pixels, int& width, int& height) {
  EnsureOffscreenDevice();
  if (!_device) return false;
  if (WindowFrameReady()) return ReadBackShown(pixels, width, height);
  bool window = !_device->offscreen();
  if (window && !_device->BeginCapture()) return false;
  RenderFrame();
  if (window) _device->SetTarget(nullptr);
  bool ok = _device->ReadPixels(pixels, width, height);
  if (window) _device->EndCapture();
  return ok;
}

bool RenderSystem::Screenshot(const std::string& path, float scale, Camera* onlyCamera) {
  EnsureOffscreenDevice();
  if (!_device) return false;
  std::string error;
  bool ok;
  if (onlyCamera) {
    // A camera with its own render texture is read from that texture, so the window needs no
    // capture for it.
    bool window = !_device->offscreen() && !onlyCamera->targetTexture;
    if (window && !_device->BeginCapture()) return false;
    // This path does not go through RenderFrame, so the listeners and lights are seen to here.
    for (BeforeDrawListener* l : _beforeDraw) l->BeforeDraw();
    GatherLights();
    DrawCamera(*onlyCamera);
    // Saved while the camera's target is still set; the screen becomes the target again only
    // afterwards.
    ok = _device->SavePNG(path, scale, error);
    if (window) _device->EndCapture();
    _device->SetTarget(nullptr);
  } else {
    bool window = !_device->offscreen();
    if (window && !_device->BeginCapture()) return false;
    RenderFrame();
    if (window) _device->SetTarget(nullptr);
    ok = _device->SavePNG(path, scale, error);
    if (window) _device->EndCapture();
  }
  if (!ok) EngineLog::Error(error);
  return ok;
}

bool RenderSystem::ScreenshotLater(const std::string& path, float scale,
                                   std::function<void(bool ok, const std::string& error)> done) {
  // Kept before anything can fail, so that a failed read-back reaches it through Report too.
  if (done) _pictureListeners.emplace_back(path, std::move(done));
  EnsureOffscreenDevice();
  // Waits for the next frame only in a window that draws by itself and has no frame ready to read;
  // in other cases the pixels are taken now.
  if (_device && !_device->offscreen() && !WindowFrameReady() && drawEveryFrame) {
    _pendingShots.push_back({path, scale});
    return true;
  }
  std::vector<uint32_t> pixels;
  int w = 0, h = 0;
  if (!Capture(pixels, w, h)) {
    Report({path, false, "cannot read the frame back"});
    return false;
  }
  EnqueueShot(path, std::move(pixels), w, h, scale);
  return true;
}

void RenderSystem::EnqueueShot(const std::string& path, std::vector<uint32_t> pixels, int w, int h, float scale) {
  if (!_writer) _writer = std::make_unique<ScreenshotWriter>();
  _writer->Enqueue(path, std::move(pixels), w, h, scale);
}

void RenderSystem::Report(const ScreenshotWriter::Done& d) {
  if (d.ok)
    EngineLog::Info("Screenshot written: " + d.path);
  else
    EngineLog::Error("Screenshot failed: " + d.path + (d.error.empty() ? "" : ": " + d.error));
  if (onScreenshotDone) onScreenshotDone(d.path, d.ok, d.error);
  // Listeners are found by path, the oldest first, one for each outcome: two requests for the same
  // path are answered in turn.
  for (auto it = _pictureListeners.begin(); it != _pictureListeners.end(); ++it)
    if (it->first == d.path) {
      // Moved out and erased before the call, because done may ask for another picture and so
      // change the list. The loop must end here, as the iterator is no longer valid.
      auto done = std::move(it->second);
      _pictureListeners.erase(it);
      done(d.ok, d.error);
      break;
    }
}

void RenderSystem::FinishScreenshots() {
  // Pictures still waiting for a frame to be shown: the last state, drawn.
  std::vector<PendingShot> pending = std::move(_pendingShots);
  _pendingShots.clear();
  for (const PendingShot& s : pending) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (_device && Capture(pixels, w, h))
      EnqueueShot(s.path, std::move(pixels), w, h, s.scale);
    else
      Report({s.path, false, "cannot read the frame back"});
  }
  if (_writer) _writer->Finish([this](const ScreenshotWriter::Done& d) { Report(d); });
}

void RenderSystem::OnFrameEnd() {
  if (_writer) _writer->Collect([this](const ScreenshotWriter::Done& d) { Report(d); });
}

void RenderSystem::OnPumpEvents() {
  // Lines of the last frame were drawn (or nobody looked): start afresh.
  DebugDraw::Clear();
  _drewThisFrame = false;
  _presented = false;
}

// With frameInterval 3 the counter skips at 1 and 2 and draws at 3; values below 1 count as 1. A
// waiting picture forces the draw.
void RenderSystem::OnRender() {
  if (!drawEveryFrame) return;
  // A frame left out keeps the last one on screen.
  if (++_framesSinceDrawn < static_cast<unsigned>(std::max(1, frameInterval)) && _pendingShots.empty()) return;
  _framesSinceDrawn = 0;
  RenderFrame();
}

// Waiting pictures are read before Present, because the back buffer's contents cannot be relied on
// after a swap. Without a frame drawn they go on waiting.
void RenderSystem::OnPresent() {
  if (!_device || !_drewThisFrame) return;
  if (!_pendingShots.empty()) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    const bool ok = ReadBackShown(pixels, w, h);
    // Emptied before the reports, whose callbacks may call ScreenshotLater and add to the member
    // list.
    std::vector<PendingShot> pending = std::move(_pendingShots);
    _pendingShots.clear();
    for (size_t i = 0; i < pending.size(); ++i) {
      if (!ok) {
        Report({pending[i].path, false, "cannot read the frame back"});
        continue;
      }
      // The last one takes the pixels; the others a copy.
      EnqueueShot(pending[i].path, i + 1 == pending.size() ? std::move(pixels) : pixels, w, h, pending[i].scale);
    }
  }
  _device->Present();
  _presented = true;
}

}  // namespace qm
