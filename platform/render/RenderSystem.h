#pragma once
// The frame's drawing. For each camera in depth order (cameras that draw into
// render textures first): gather the live renderers it sees, transform their
// triangles to view space, clip them at the near plane, shade them, sort them
// back to front and draw them in batches. Then debug lines, then overlays
// (the UI canvases) on top, then present.
//
// Drawing never changes game state: headless runs skip it on frames nobody
// looks at, and screenshots draw the current state on demand.

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Scene.h"
#include "platform/render/RenderDevice.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/ScreenshotWriter.h"

struct SDL_Window;

namespace qm {

class Renderer;
class Camera;
class Light;

// Something drawn over the cameras' pictures, in screen pixels.
class RenderOverlay {
 public:
  virtual ~RenderOverlay() = default;
  // Asked before the cameras draw a picture: true when this overlay will
  // hide the whole screen under a plain, all but opaque colour (given), so
  // that the cameras that draw onto the screen need not draw.
  virtual bool CoversScreen(Color& /*colour*/) { return false; }
  virtual void DrawOverlay(RenderDevice& device) = 0;
};

// Told just before every picture is drawn (frames and screenshots alike):
// for work that only matters when something looks, such as animating a mesh.
class BeforeDrawListener {
 public:
  virtual ~BeforeDrawListener() = default;
  virtual void BeforeDraw() = 0;
};

class RenderSystem : public SceneSystem {
 public:
  RenderSystem();
  ~RenderSystem() override;

  // The scene's render system, added on first use.
  static RenderSystem& Ensure(Scene& scene);
  static RenderSystem* Find(const Scene& scene) { return scene.GetSystem<RenderSystem>(); }

  // Opens the backend on the window, on a worker, so that the scene can be
  // built meanwhile (making the GL context is the longest part of a start).
  // The worker lets go of the context it made; the first draw takes it up on
  // this thread. FinishOpening waits for it: false, with why, when no
  // renderer was made.
  void OpenWindowAsync(SDL_Window* window, bool vsync = false);
  bool FinishOpening(std::string& error);
  bool opening() const { return _opening.valid(); }
  // Opens the backend offscreen, at the screen's size.
  bool OpenOffscreen(int width, int height, std::string& error);
  RenderDevice* device() const { return _device.get(); }

  // False: OnRender draws nothing (headless runs between screenshots).
  bool drawEveryFrame = true;
  // In a window, the frame is drawn and shown once every this many frames
  // (1: every frame). A picture asked for is drawn at the next frame anyway.
  int frameInterval = 1;
  // This frame was shown in the window.
  bool presentedThisFrame() const { return _presented; }

  // Draws the current state into the screen output.
  void RenderFrame();
  // Draws the current state and writes it as a PNG (scaled by `scale`). With
  // a camera, only that camera's picture (no overlays).
  bool Screenshot(const std::string& path, float scale = 1.0f, Camera* onlyCamera = nullptr);
  // The same, with only the read-back on this thread: the picture is scaled,
  // encoded and written by a worker. In a window the frame shown is read
  // back, never drawn again: this frame's when it is drawn and not yet
  // shown, else the next one's. False when nothing could be read back; the
  // outcome comes to onScreenshotDone later.
  // `done`, when given, is told of this picture's outcome too.
  bool ScreenshotLater(const std::string& path, float scale = 1.0f,
                       std::function<void(bool ok, const std::string& error)> done = {});
  // Told of every picture written or failed (on the game thread, at the end
  // of a frame), after its outcome is logged.
  std::function<void(const std::string& path, bool ok, const std::string& error)> onScreenshotDone;
  // Waits for the pictures still being written and reports them.
  void FinishScreenshots();
  // The current state's pixels (0xRRGGBBAA, top row first): in a window
  // whose frame is drawn and not yet shown, that frame read back; otherwise
  // drawn afresh.
  bool Capture(std::vector<uint32_t>& pixels, int& width, int& height);

  // Registration, done by the components themselves.
  void Register(Renderer* r);
  void Unregister(Renderer* r);
  void Register(Camera* c);
  void Unregister(Camera* c);
  void Register(Light* l);
  void Unregister(Light* l);
  void AddBeforeDraw(BeforeDrawListener* l);
  void RemoveBeforeDraw(BeforeDrawListener* l);
  void AddOverlay(RenderOverlay* o, int order = 0);
  void RemoveOverlay(RenderOverlay* o);
  const std::vector<Camera*>& cameras() const { return _cameras; }
  size_t rendererCount() const { return _renderers.size(); }

  struct Stats {
    int cameras = 0;
    int triangles = 0;  // drawn after clipping
    int culled = 0;     // renderers left out: wholly outside their camera's view
    int drawCalls = 0;
  };
  const Stats& lastFrameStats() const { return _stats; }

  void OnPumpEvents() override;
  void OnRender() override;
  void OnPresent() override;
  void OnFrameEnd() override;

 private:
  class Queue;
  void EnsureOffscreenDevice();
  void GatherLights();
  void DrawCamera(Camera& cam);
  void DrawDebugLines();
  void SyncScreenSize();

  void Report(const ScreenshotWriter::Done& d);
  std::vector<std::pair<std::string, std::function<void(bool, const std::string&)>>> _pictureListeners;
  std::unique_ptr<RenderDevice> _device;
  struct Opened {
    std::unique_ptr<RenderDevice> device;
    std::string error;
  };
  std::future<Opened> _opening;
  std::unique_ptr<ScreenshotWriter> _writer;
  std::unique_ptr<Queue> _queue;
  std::vector<Renderer*> _renderers;
  std::vector<Camera*> _cameras;
  std::vector<Light*> _lights;
  std::vector<BeforeDrawListener*> _beforeDraw;
  std::vector<Camera*> _order;
  struct OverlayEntry {
    RenderOverlay* overlay;
    int order;
  };
  std::vector<OverlayEntry> _overlays;
  std::vector<RenderVertex> _lineVerts;
  std::vector<int> _lineIdx;
  bool _drewThisFrame = false;
  bool _presented = false;
  unsigned _framesSinceDrawn = 0;
  // Pictures of a window asked for once its frame was shown: read back from
  // the next frame before it is shown.
  struct PendingShot {
    std::string path;
    float scale;
  };
  std::vector<PendingShot> _pendingShots;
  // This frame is drawn in the window and not yet shown: its pixels can be
  // read back without drawing it again.
  bool WindowFrameReady() const;
  bool ReadBackShown(std::vector<uint32_t>& pixels, int& width, int& height);
  void EnqueueShot(const std::string& path, std::vector<uint32_t> pixels, int w, int h, float scale);
  Stats _stats;
};

}  // namespace qm
