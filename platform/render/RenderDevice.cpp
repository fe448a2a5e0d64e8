/*
 * Draws through one SDL renderer, bound either to an offscreen surface or to a window, and keeps
 * the textures it makes for resources in a list sorted by id. SetTarget fixes where drawing goes
 * and the size that the gradient and the read-back rely on; Upload and TargetTexture hand out ids
 * that DrawTriangles turns back into SDL textures. DrawTriangles then picks between our row
 * filler, blitter copies and SDL's own geometry. On a GL window Present lends the renderer and its
 * context to a worker thread, so whatever next touches the renderer or the texture list first
 * waits in Settle.
 */
#include "platform/render/RenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string_view>

#include "platform/core/EngineLog.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/SoftRaster.h"

namespace qm {

// DrawTriangles and CopyAlignedQuads pass RenderVertex arrays to SDL by reinterpret_cast, without
// converting them. A field added or moved on either side would make SDL read wrong colours and
// coordinates, so the build stops instead.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must match SDL_Vertex");
static_assert(offsetof(RenderVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord));

namespace {
// Starts at 1 because id 0 means "no texture" in TextureRef. Atomic, so two threads taking ids
// never get the same one.
std::atomic<uint64_t> g_nextTextureId{1};
}  // namespace

uint64_t RenderDevice::NewTextureId() { return g_nextTextureId.fetch_add(1); }

// Reaches only the device in _current. A device that a later one has displaced there keeps its
// texture until it is resized or destroyed.
void RenderDevice::Release(uint64_t textureId) {
  if (_current && textureId) _current->DropEntry(textureId);
}

// One empty axis is enough. With x from 10.6 to 11.4, floor(10.92) = 10 is below ceil(10.08) = 11,
// so no centre lies between and the answer is true. With x from 10.4 to 10.6 both sides give 10,
// the centre at 10.5. False proves nothing: a thin slanted triangle may still miss the centres
// inside its box.
bool RenderDevice::CoversNoPixelCentre(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c) {
  // Widens the span at both ends, so a near miss counts as covering: a wrong false costs a
  // needless draw, a wrong true would lose pixels.
  constexpr float kMargin = 1.0f / 64.0f;
  // Pixel i's centre is at i + 0.5: the span holds one when some i lies in
  // [lo - 0.5, hi - 0.5].
  auto none = [](float lo, float hi) { return std::floor(hi + kMargin - 0.5f) < std::ceil(lo - kMargin - 0.5f); };
  return none(std::min({a.x, b.x, c.x}), std::max({a.x, b.x, c.x})) ||
         none(std::min({a.y, b.y, c.y}), std::max({a.y, b.y, c.y}));
}

std::unique_ptr<RenderDevice> RenderDevice::CreateOffscreen(int width, int height, std::string& error) {
  // The constructor is private, so std::make_unique cannot reach it. On the early returns below,
  // the destructor cleans up whatever was made so far.
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->_surface =
      SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!d->_surface) {
    error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
    return nullptr;
  }
  d->_renderer = SDL_CreateSoftwareRenderer(d->_surface);
  if (!d->_renderer) {
    error = std::string("cannot make a software renderer: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(d->_renderer, SDL_BLENDMODE_BLEND);
  d->_targetW = d->_surface->w;
  d->_targetH = d->_surface->h;
  // Set only once everything has succeeded, so a failed creation leaves the earlier device
  // registered.
  _current = d.get();
  return d;
}

std::unique_ptr<RenderDevice> RenderDevice::CreateForWindow(SDL_Window* window, std::string& error, bool vsync) {
  std::unique_ptr<RenderDevice> d(new RenderDevice());
  d->_window = window;
  const Uint32 sync = vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u;
  d->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | sync);
  // The fallback does not ask for vsync; _vsync below is taken from what the renderer reports, not
  // from what was requested.
  if (!d->_renderer) d->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!d->_renderer) {
    error = std::string("cannot make a renderer for the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(d->_renderer, SDL_BLENDMODE_BLEND);
  SDL_GetRendererOutputSize(d->_renderer, &d->_targetW, &d->_targetH);
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(d->_renderer, &info) == 0) {
    d->_vsync = vsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    // SDL's GL renderers have names that begin with "opengl", such as "opengles2". This flag
    // decides whether Present may use the worker; if the info query fails it stays false and
    // frames are shown on the calling thread.
    d->_gl = std::string_view(info.name).starts_with("opengl");
    EngineLog::Info(Str("Drawing with SDL's ", info.name, " renderer at ", d->_targetW, "x", d->_targetH,
                        d->_vsync ? ", in step with the display" : ", paced by the clock"));
  }
  _current = d.get();
  return d;
}

int RenderDevice::refreshRate() const {
  if (!_window) return 0;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(_window, &mode) != 0) return 0;
  return mode.refresh_rate;
}

// The order matters: wait for a running present, end the worker, then free the textures, the
// renderer and the surface. The worker uses the renderer, and SDL frees a renderer's textures
// along with it, so destroying them afterwards would touch freed memory.
RenderDevice::~RenderDevice() {
  Settle();
  if (_presenter.joinable()) {
    {
      // Set under the mutex, so the worker cannot test its condition, miss the change and then
      // sleep through the notification.
      std::lock_guard<std::mutex> lock(_presentMutex);
      _presenterQuits = true;
    }
    _presentChanged.notify_all();
    _presenter.join();
  }
  for (auto& e : _entries)
    if (e.texture) SDL_DestroyTexture(e.texture);
  _entries.clear();
  if (_capture) SDL_DestroyTexture(_capture);
  if (_renderer) SDL_DestroyRenderer(_renderer);
  if (_surface) SDL_FreeSurface(_surface);
  // A newer device may have taken the place; it must stay registered.
  if (_current == this) _current = nullptr;
}

// The surface knows its own size; a window's renderer must be asked, and only once the worker has
// finished with it.
int RenderDevice::outputWidth() const {
  if (_surface) return _surface->w;
  Settle();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(_renderer, &w, &h);
  return w;
}

int RenderDevice::outputHeight() const {
  if (_surface) return _surface->h;
  Settle();
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(_renderer, &w, &h);
  return h;
}

void RenderDevice::SetOffscreenSize(int width, int height) {
  if (!_surface) return;
  width = std::max(1, width);
  height = std::max(1, height);
  if (_surface->w == width && _surface->h == height) return;
  // The renderer belongs to its surface: make both afresh. Textures belong to
  // the old renderer and go with it.
  for (auto& e : _entries)
    if (e.texture) SDL_DestroyTexture(e.texture);
  // With the list empty, the next Upload of a resource creates and fills its texture again even
  // though its version is unchanged.
  _entries.clear();
  SDL_DestroyRenderer(_renderer);
  SDL_FreeSurface(_surface);
  _surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  _renderer = SDL_CreateSoftwareRenderer(_surface);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  _targetW = width;
  _targetH = height;
  _clipped = false;
}

// The pointer is good only until an entry is inserted or erased, as either may move the others.
RenderDevice::Entry* RenderDevice::Find(uint64_t id) {
  auto it = std::lower_bound(_entries.begin(), _entries.end(), id, [](const Entry& e, uint64_t v) { return e.id < v; });
  return it != _entries.end() && it->id == id ? &*it : nullptr;
}

void RenderDevice::DropEntry(uint64_t id) {
  Settle();
  auto it = std::lower_bound(_entries.begin(), _entries.end(), id, [](const Entry& e, uint64_t v) { return e.id < v; });
  if (it == _entries.end() || it->id != id) return;
  if (it->texture) SDL_DestroyTexture(it->texture);
  _entries.erase(it);
}

// Null for id 0 and for an id that has no entry here; DrawTriangles then draws flat vertex
// colours.
SDL_Texture* RenderDevice::TextureFor(TextureRef t) {
  if (!t) return nullptr;
  Entry* e = Find(t.id);
  return e ? e->texture : nullptr;
}

TextureRef RenderDevice::Upload(uint64_t id, uint64_t version, int width, int height, const uint32_t* pixels) {
  Settle();
  if (!id || width <= 0 || height <= 0 || !pixels) return {};
  Entry* e = Find(id);
  // The size is not compared here, so pixels of a new size must come with a new version. An entry
  // whose texture could not be created fails this test and is tried again.
  if (e && e->version == version && e->texture) return {id};
  if (!e) {
    Entry fresh;
    fresh.id = id;
    auto it =
        std::lower_bound(_entries.begin(), _entries.end(), id, [](const Entry& x, uint64_t v) { return x.id < v; });
    // Inserting at the lower bound keeps the order that the binary searches depend on. The
    // insertion may move the entries, so the pointer is taken from the iterator it returns.
    e = &*_entries.insert(it, fresh);
  }
  // An SDL texture cannot change size, so a new size needs a new texture; at the same size the old
  // one is just refilled.
  if (e->texture && (e->w != width || e->h != height)) {
    SDL_DestroyTexture(e->texture);
    e->texture = nullptr;
  }
  if (!e->texture) {
    e->texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!e->texture) return {};
    SDL_SetTextureBlendMode(e->texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e->texture, SDL_ScaleModeLinear);
    e->w = width;
    e->h = height;
  }
  SDL_UpdateTexture(e->texture, nullptr, pixels, width * 4);
  e->version = version;
  return {id};
}

// An existing texture is found by id alone and its size is not compared, so a target of another
// size needs a new id or a Release first.
TextureRef RenderDevice::TargetTexture(const RenderTexture& rt) {
  Settle();
  uint64_t id = rt.textureId();
  Entry* e = Find(id);
  if (e && e->texture) return {id};
  SDL_Texture* t =
      SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, rt.width(), rt.height());
  if (!t) return {};
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (!e) {
    Entry fresh;
    fresh.id = id;
    auto it =
        std::lower_bound(_entries.begin(), _entries.end(), id, [](const Entry& x, uint64_t v) { return x.id < v; });
    e = &*_entries.insert(it, fresh);
  }
  e->texture = t;
  e->w = rt.width();
  e->h = rt.height();
  // A fresh target holds garbage until a camera draws into it.
  SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
  SDL_SetRenderTarget(_renderer, t);
  SDL_SetRenderDrawColor(_renderer, 0, 0, 0, 255);
  SDL_RenderClear(_renderer);
  // Puts back the target that was set before, so that creating a texture in the middle of a frame
  // does not divert the draws that follow.
  SDL_SetRenderTarget(_renderer, previous);
  return {id};
}

void RenderDevice::SetTarget(RenderTexture* target) {
  Settle();
  // True only when drawing lands in the real output. DrawTriangles relies on it, because our row
  // filler writes straight into the surface's pixels and would miss a texture target.
  _onScreen = target == nullptr && !_capturing;
  // A change of target drops the clip, here and in SDL at the end; callers set it again
  // afterwards.
  _clipped = false;
  if (target) {
    TextureRef ref = TargetTexture(*target);
    SDL_SetRenderTarget(_renderer, TextureFor(ref));
    _targetW = target->width();
    _targetH = target->height();
  } else if (_capturing) {
    SDL_SetRenderTarget(_renderer, _capture);
    _targetW = _captureW;
    _targetH = _captureH;
  } else {
    SDL_SetRenderTarget(_renderer, nullptr);
    // The whole window, at its size now: after a fullscreen change without
    // a resize event SDL would keep the old viewport.
    SDL_RenderSetViewport(_renderer, nullptr);
    _targetW = outputWidth();
    _targetH = outputHeight();
  }
  SDL_RenderSetClipRect(_renderer, nullptr);
}

bool RenderDevice::BeginCapture() {
  Settle();
  int w = outputWidth(), h = outputHeight();
  // The capture texture is kept from one capture to the next and remade only when the output size
  // has changed.
  if (!_capture || _captureW != w || _captureH != h) {
    if (_capture) SDL_DestroyTexture(_capture);
    _capture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!_capture) return false;
    _captureW = w;
    _captureH = h;
  }
  // Must come before SetTarget, which reads it to choose the capture texture for a null target. On
  // the failure above it stays false, so drawing goes on to the window.
  _capturing = true;
  SetTarget(nullptr);
  return true;
}

// Read the captured pixels before this call: afterwards ReadPixels reads from the window.
void RenderDevice::EndCapture() {
  _capturing = false;
  SetTarget(nullptr);
}

// SDL's clear ignores the clip and covers the whole target, and it stores the alpha without
// blending.
void RenderDevice::Clear(Color c) {
  Settle();
  SDL_SetRenderDrawColor(_renderer, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a));
  SDL_RenderClear(_renderer);
}

// Unlike Clear, this draws ordinary rectangles or triangles, so a clip limits it. A share that
// gives no rows skips the GL branch, and the last FillRect covers the target with `bottom`.
void RenderDevice::ClearGradient(Color top, Color bottom, float share) {
  const int h = _targetH, w = _targetW;
  const int span = std::clamp(static_cast<int>(static_cast<float>(h) * share), 0, h);
  if (!_surface && span > 0) {
    // A GL driver blends the colours along the edges itself: the sky is one
    // draw instead of a draw for each band.
    auto vertex = [](float x, float y, Color c) {
      return RenderVertex{x, y, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), 255, 0, 0};
    };
    const float fw = static_cast<float>(w), fs = static_cast<float>(span), fh = static_cast<float>(h);
    // Two quads: the upper one runs from `top` to `bottom`, the lower one is plain `bottom`. When
    // the span is the full height the lower one has no height and fills nothing.
    const RenderVertex v[8] = {vertex(0, 0, top),      vertex(fw, 0, top),    vertex(fw, fs, bottom),
                               vertex(0, fs, bottom),  vertex(0, fs, bottom), vertex(fw, fs, bottom),
                               vertex(fw, fh, bottom), vertex(0, fh, bottom)};
    const int indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    DrawTriangles({}, v, 8, indices, 12, true);
    return;
  }
  // A band every few pixels: finer than the eye sees in a sky. The software
  // renderer fills a rectangle of one colour far faster than it shades a
  // triangle.
  const int bands = std::clamp(span / 4, 1, 256);
  for (int i = 0; i < bands; ++i) {
    // Each band ends where the next begins and the last ends at the span exactly, so rounding
    // leaves no gaps or overlaps.
    const int y0 = span * i / bands, y1 = span * (i + 1) / bands;
    // The colour is taken at the band's middle: two bands use 0.25 and 0.75 of the way.
    Color c = Color::Lerp(top, bottom, (static_cast<float>(i) + 0.5f) / static_cast<float>(bands));
    c.a = 1;
    FillRect({0, y0, w, y1 - y0}, c);
  }
  Color b = bottom;
  b.a = 1;
  FillRect({0, span, w, h - span}, b);
}

void RenderDevice::FillRect(const PixelRect& r, Color c) {
  Settle();
  if (r.w <= 0 || r.h <= 0) return;
  SDL_SetRenderDrawBlendMode(_renderer, c.a >= 1.0f ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(_renderer, ColorByte(c.r), ColorByte(c.g), ColorByte(c.b), ColorByte(c.a));
  SDL_Rect sr{r.x, r.y, r.w, r.h};
  SDL_RenderFillRect(_renderer, &sr);
  SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
  ++_drawCalls;
  _triangles += 2;
}

void RenderDevice::DrawTriangles(TextureRef texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                                 int indexCount, bool opaque) {
  Settle();
  if (vertexCount <= 0) return;
  // Always indexed: without indices SDL's software renderer takes some pairs
  // of triangles for rectangles and fills the wrong area.
  if (!indices) {
    // The list only grows, and only the new tail is filled in; a shorter draw uses its beginning.
    if (_sequence.size() < static_cast<size_t>(vertexCount)) {
      size_t old = _sequence.size();
      _sequence.resize(static_cast<size_t>(vertexCount));
      for (size_t i = old; i < _sequence.size(); ++i) _sequence[i] = static_cast<int>(i);
    }
    indices = _sequence.data();
    indexCount = vertexCount;
  }
  SDL_Texture* tex = TextureFor(texture);
  // Only flat triangles bound for the surface itself can take this path, since it bypasses SDL and
  // its render targets.
  if (!tex && _surface && _onScreen && fillsTrianglesItself) {
    // SDL's rasteriser tests every pixel of a triangle's box; ours fills
    // rows. What SDL has queued is drawn first, to keep the order.
    SDL_RenderFlush(_renderer);
    // The pitch is in bytes and a pixel takes four, hence the division. SDL's clip does not apply
    // to direct writes, so the clip is passed along.
    RasterTarget target{static_cast<uint32_t*>(_surface->pixels), _surface->pitch / 4, _surface->w, _surface->h,
                        _clipped ? _clip : PixelRect{0, 0, _surface->w, _surface->h}};
    FillTriangles(target, vertices, vertexCount, indices, indexCount, opaque);
    ++_drawCalls;
    _triangles += indexCount / 3;
    return;
  }
  if (tex && _surface && fillsTrianglesItself) {
    CopyAlignedQuads(tex, vertices, vertexCount, indices, indexCount);
    return;
  }
  // With a texture, SDL uses the texture's own blend mode, so `opaque` matters only for flat
  // colours.
  if (!tex) SDL_SetRenderDrawBlendMode(_renderer, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices, indexCount);
  ++_drawCalls;
  _triangles += indexCount / 3;
}

namespace {

// Two triangles a b c and a c d of one colour that make a rectangle along
// the axes, with whole texels of the texture along its sides, unmirrored and
// within the texture: the texel rectangle and where it goes.
bool AlignedQuad(const RenderVertex* v, const int* t, int tw, int th, SDL_Rect& src, SDL_FRect& dst) {
  // The shared diagonal must be spelled as in 0 1 2, 0 2 3; other orders of the same rectangle are
  // refused and drawn as triangles.
  if (t[3] != t[0] || t[4] != t[2]) return false;
  const RenderVertex* c[4] = {&v[t[0]], &v[t[1]], &v[t[2]], &v[t[5]]};
  for (int i = 1; i < 4; ++i)
    if (c[i]->r != c[0]->r || c[i]->g != c[0]->g || c[i]->b != c[0]->b || c[i]->a != c[0]->a) return false;
  float x0 = c[0]->x, x1 = c[0]->x, y0 = c[0]->y, y1 = c[0]->y;
  for (const RenderVertex* p : c) {
    x0 = std::min(x0, p->x), x1 = std::max(x1, p->x);
    y0 = std::min(y0, p->y), y1 = std::max(y1, p->y);
  }
  if (!(x1 > x0 && y1 > y0)) return false;
  // Every corner on a corner of the box, the texture's left edge on its left
  // and its top on its top.
  float u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  // One bit for each corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Four points
  // with no bit taken twice must fill all four corners.
  int seen = 0;
  for (const RenderVertex* p : c) {
    const bool left = p->x == x0, top = p->y == y0;
    if (!left && p->x != x1) return false;
    if (!top && p->y != y1) return false;
    const int corner = (left ? 0 : 1) | (top ? 0 : 2);
    if (seen & (1 << corner)) return false;
    seen |= 1 << corner;
    (left ? u0 : u1) = p->u;
    (top ? v0 : v1) = p->v;
  }
  // Each side's coordinate was written by two corners and the later one won; this checks that both
  // agree, which turns away rotated or sheared textures.
  for (const RenderVertex* p : c)
    if (p->u != (p->x == x0 ? u0 : u1) || p->v != (p->y == y0 ? v0 : v1)) return false;
  // On a texture 64 wide, u from 0.25 to 0.75 gives texels 16 to 48, a source 32 wide. A u of 0.26
  // gives 16.64, which is not whole, and the quad stays triangles.
  const float su0 = u0 * static_cast<float>(tw), su1 = u1 * static_cast<float>(tw);
  const float sv0 = v0 * static_cast<float>(th), sv1 = v1 * static_cast<float>(th);
  auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
  if (!(su1 > su0 && sv1 > sv0) || !whole(su0) || !whole(su1) || !whole(sv0) || !whole(sv1)) return false;
  // Within the texture: a copy does not repeat or stretch its edge as a
  // triangle's sampling would.
  if (su0 < -1e-3f || sv0 < -1e-3f || su1 > static_cast<float>(tw) + 1e-3f || sv1 > static_cast<float>(th) + 1e-3f)
    return false;
  src = {static_cast<int>(std::round(su0)), static_cast<int>(std::round(sv0)), static_cast<int>(std::round(su1 - su0)),
         static_cast<int>(std::round(sv1 - sv0))};
  dst = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

}  // namespace

void RenderDevice::CopyAlignedQuads(SDL_Texture* tex, const RenderVertex* vertices, int vertexCount, const int* indices,
                                    int indexCount) {
  // SDL's software renderer samples a textured triangle pixel by pixel; a
  // rectangle of the texture it copies with its blitters, many times faster.
  // Triangles that are not such rectangles are drawn as they are, in order.
  int w = 0, h = 0;
  SDL_QueryTexture(tex, nullptr, nullptr, &w, &h);
  auto geometry = [&](int from, int to) {
    if (to > from)
      SDL_RenderGeometry(_renderer, tex, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount, indices + from,
                         to - from);
  };
  int pending = 0;
  for (int i = 0; i + 2 < indexCount;) {
    SDL_Rect src;
    SDL_FRect dst;
    bool valid = i + 5 < indexCount;
    // AlignedQuad reads vertices through these indices without checking them, so their range is
    // checked first.
    for (int k = 0; valid && k < 6; ++k) valid = indices[i + k] >= 0 && indices[i + k] < vertexCount;
    if (!valid || !AlignedQuad(vertices, indices + i, w, h, src, dst)) {
      // Moves on by one triangle, not two, so a rectangle can begin after an odd number of loose
      // triangles.
      i += 3;
      continue;
    }
    // The triangles passed over since the last copy are drawn first, because blending depends on
    // the order. With one loose triangle and then a rectangle, indices 0 to 2 go out here, the
    // copy follows, and pending becomes 9.
    geometry(pending, i);
    const RenderVertex& c = vertices[indices[i]];
    // A copy has no vertex colours; the rectangle has one colour throughout, so the first corner's
    // stands in as modulation.
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(_renderer, tex, &src, &dst);
    i += 6;
    pending = i;
  }
  // Draws what is left after the last copy, without the indices of an incomplete triangle: of 8,
  // it goes up to 6.
  geometry(pending, indexCount - indexCount % 3);
  // Modulation belongs to the texture and outlasts this call, so it goes back to neutral.
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  ++_drawCalls;
  _triangles += indexCount / 3;
}

void RenderDevice::SetClip(const PixelRect* clip) {
  Settle();
  _clipped = clip != nullptr;
  if (!clip) {
    SDL_RenderSetClipRect(_renderer, nullptr);
    return;
  }
  // Kept besides SDL's own clip because DrawTriangles hands it to our row filler.
  _clip = {clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
  SDL_Rect r{clip->x, clip->y, std::max(0, clip->w), std::max(0, clip->h)};
  SDL_RenderSetClipRect(_renderer, &r);
}

// The size is that of the target last set. On a window, read before Present: SDL leaves the back
// buffer's contents undefined after it.
bool RenderDevice::ReadPixels(std::vector<uint32_t>& out, int& width, int& height) {
  Settle();
  width = _targetW;
  height = _targetH;
  out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA8888, out.data(), width * 4) == 0;
}

bool RenderDevice::SavePNG(const std::string& path, float scale, std::string& error) {
  std::vector<uint32_t> px;
  int w, h;
  if (!ReadPixels(px, w, h)) {
    error = std::string("cannot read the frame back: ") + SDL_GetError();
    return false;
  }
  return WriteFramePng(path, w, h, px, scale, error);
}

void RenderDevice::Present() {
  if (_surface) return;
  Settle();
  if (!_gl) {
    SDL_RenderPresent(_renderer);
    return;
  }
  // The context is let go here and taken up by the worker, which lets go of
  // it in turn; SDL takes it up again on whichever thread draws next. A
  // context that cannot be let go stays here, and the frame is shown here.
  if (SDL_GL_MakeCurrent(_window, nullptr) != 0) {
    SDL_RenderPresent(_renderer);
    return;
  }
  // Started by the first present that needs it, then reused until the destructor ends it.
  if (!_presenter.joinable()) _presenter = std::thread([this] { PresentOnWorker(); });
  {
    std::lock_guard<std::mutex> lock(_presentMutex);
    // The Settle above ensures no earlier frame is pending, so one flag is enough to hand over the
    // work.
    _presenting.store(true, std::memory_order_release);
  }
  _presentChanged.notify_all();
}

void RenderDevice::PresentOnWorker() {
  std::unique_lock<std::mutex> lock(_presentMutex);
  for (;;) {
    _presentChanged.wait(lock, [this] { return _presenting.load(std::memory_order_relaxed) || _presenterQuits; });
    // A waiting frame comes before quitting: the worker returns only when woken with nothing to
    // present.
    if (!_presenting.load(std::memory_order_relaxed)) return;
    lock.unlock();
    SDL_RenderPresent(_renderer);
    // The context must be let go before the flag clears, or the thread that Settle releases could
    // not take it up.
    SDL_GL_MakeCurrent(_window, nullptr);
    lock.lock();
    // Pairs with the acquire load in Settle, so a thread that sees false without locking also sees
    // what the worker did to the renderer.
    _presenting.store(false, std::memory_order_release);
    _presentChanged.notify_all();
  }
}

// Costs one atomic load when nothing is pending, so each call can afford it. It must not run on
// the worker during a present, which would wait for itself forever.
void RenderDevice::Settle() const {
  if (!_presenting.load(std::memory_order_acquire)) return;
  std::unique_lock<std::mutex> lock(_presentMutex);
  _presentChanged.wait(lock, [this] { return !_presenting.load(std::memory_order_relaxed); });
}

}  // namespace qm
