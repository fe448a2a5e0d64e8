#pragma once
// The drawing backend: one SDL renderer, either on the window or on an
// offscreen surface (headless runs, tests, benchmarks). It draws coloured and
// textured triangles, keeps backend textures by identity, and reads pixels
// back. Game code never uses it; the render and UI systems do.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderQueue.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace qm {

class RenderTexture;

// Same layout as SDL_Vertex: position in target pixels (origin top-left),
// colour, texture coordinate.
struct RenderVertex {
  float x, y;
  uint8_t r, g, b, a;
  float u, v;
};

// A colour channel of 0..1 as the byte a vertex carries.
inline uint8_t ColorByte(float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); }

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;  // origin top-left
};

class RenderDevice {
 public:
  // A software renderer drawing into a w×h surface.
  static std::unique_ptr<RenderDevice> CreateOffscreen(int width, int height, std::string& error);
  // A renderer on the window's drawable area; with `vsync`, presenting waits
  // for the display's refresh where the display offers it.
  static std::unique_ptr<RenderDevice> CreateForWindow(SDL_Window* window, std::string& error, bool vsync = false);
  // Forgets the backend texture of a resource in the device alive now (the
  // last one created; a texture does not know which drew it); safe with none.
  static void Release(uint64_t textureId);
  // A fresh identity for a resource that owns a backend texture.
  static uint64_t NewTextureId();

  // True when the triangle's box holds no pixel centre across or down, so
  // that GL, which fills the pixels whose centres a triangle holds, fills
  // none. The margin is wider than a driver's snapping of vertices to its
  // sub-pixel grid.
  static bool CoversNoPixelCentre(const RenderVertex& a, const RenderVertex& b, const RenderVertex& c);

  ~RenderDevice();
  RenderDevice(const RenderDevice&) = delete;
  RenderDevice& operator=(const RenderDevice&) = delete;

  bool offscreen() const { return _surface != nullptr; }
  // Offscreen, untextured triangles drawn to the screen output are filled by
  // our own rasteriser, and textured rectangles are copied with SDL's
  // blitters; false hands every triangle to SDL's rasteriser (for comparison).
  bool fillsTrianglesItself = true;
  // Presenting waits for the display's refresh.
  bool vsync() const { return _vsync; }
  // The display's refresh rate in Hz, or 0 when unknown.
  int refreshRate() const;
  // Size of the screen output (the drawable area, or the offscreen surface).
  int outputWidth() const;
  int outputHeight() const;
  // Resizes the offscreen surface (no effect on a window).
  void SetOffscreenSize(int width, int height);

  // Where drawing goes: a render texture, or the screen output (null).
  void SetTarget(RenderTexture* target);
  // Draws the screen output into an offscreen texture instead (screenshots
  // of a window); EndCapture goes back to the window.
  bool BeginCapture();
  void EndCapture();
  int targetWidth() const { return _targetW; }
  int targetHeight() const { return _targetH; }

  void Clear(Color c);
  // Clears to `top` at the top row easing into `bottom` over the top `share`
  // of the target, `bottom` below; drawn as opaque bands, as cheap as a clear.
  void ClearGradient(Color top, Color bottom, float share);
  // A rectangle of one colour, in target pixels (top-left origin); blended
  // unless the colour is opaque.
  void FillRect(const PixelRect& r, Color c);
  // Triangles; texture 0 draws flat colours. Vertices are in target pixels.
  // `opaque`: every vertex has full alpha, so no blending is needed (much
  // faster in the software renderer).
  void DrawTriangles(TextureRef texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                     int indexCount, bool opaque = false);
  void SetClip(const PixelRect* clip);  // null: no clip

  // Backend texture for a resource, (re)uploaded when its version changes.
  // Pixels are RGBA8888 (0xRRGGBBAA), row-major from the top.
  TextureRef Upload(uint64_t id, uint64_t version, int width, int height, const uint32_t* pixels);
  // The texture a camera draws into, created at the render texture's size.
  TextureRef TargetTexture(const RenderTexture& rt);

  // Pixels of the current target as 0xRRGGBBAA, row-major from the top.
  bool ReadPixels(std::vector<uint32_t>& out, int& width, int& height);
  // Writes the current target as a PNG, scaled by `scale` (0 < scale <= 1 shrinks).
  bool SavePNG(const std::string& path, float scale, std::string& error);
  // Shows what was drawn. A GL window hands the drawing SDL still has queued,
  // and the swap, to a worker, and the main thread goes on meanwhile. Every
  // call here that reaches SDL waits for the worker first; anything else that
  // uses the window, such as reading its events, must call Settle.
  void Present();
  // Waits until a present handed to the worker is done.
  void Settle() const;

  // Draw calls and triangles since the last ResetCounters.
  int drawCalls() const { return _drawCalls; }
  int triangles() const { return _triangles; }
  void ResetCounters() {
    _drawCalls = 0;
    _triangles = 0;
  }

 private:
  RenderDevice() = default;
  struct Entry {
    uint64_t id = 0, version = 0;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };
  Entry* Find(uint64_t id);
  SDL_Texture* TextureFor(TextureRef t);
  void DropEntry(uint64_t id);
  void CopyAlignedQuads(SDL_Texture* tex, const RenderVertex* vertices, int vertexCount, const int* indices,
                        int indexCount);

  void PresentOnWorker();

  static inline RenderDevice* _current = nullptr;
  bool _gl = false;  // a GL renderer: its context can move to the presenting worker
  std::thread _presenter;
  mutable std::mutex _presentMutex;
  mutable std::condition_variable _presentChanged;
  std::atomic<bool> _presenting{false};
  bool _presenterQuits = false;
  SDL_Renderer* _renderer = nullptr;
  SDL_Window* _window = nullptr;
  SDL_Surface* _surface = nullptr;
  SDL_Texture* _capture = nullptr;
  int _captureW = 0, _captureH = 0;
  bool _capturing = false;
  bool _onScreen = true;  // drawing goes to the screen output
  PixelRect _clip;
  bool _clipped = false;
  bool _vsync = false;
  int _targetW = 0, _targetH = 0;
  std::vector<Entry> _entries;  // sorted by id
  std::vector<int> _sequence;   // 0, 1, 2, ... for unindexed draws
  int _drawCalls = 0, _triangles = 0;
};

}  // namespace qm
