#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>

#include "platform/core/Files.h"

namespace qm {

namespace {

// An SDL stream that collects what is written into a string: the PNG is made
// in memory, and written to its file in one checked write, so a full disk or
// a path that is not a file is an error, never a picture reported written.
struct MemorySink {
  static size_t Write(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
    auto* out = static_cast<std::string*>(ctx->hidden.unknown.data1);
    out->append(static_cast<const char*>(ptr), size * num);
    return num;
  }
  static int Close(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
  }
};

bool SavePng(SDL_Surface* s, const std::string& path, std::string& error) {
  std::string bytes;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    error = SDL_GetError();
    return false;
  }
  rw->write = MemorySink::Write;
  rw->close = MemorySink::Close;
  rw->hidden.unknown.data1 = &bytes;
  if (IMG_SavePNG_RW(s, rw, 1) != 0 || bytes.empty()) {
    error = "cannot make the picture for " + path + ": " + IMG_GetError();
    return false;
  }
  return Files::WriteWhole(path, bytes, 0644, error);
}

}  // namespace

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "no picture to write";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(rgba.data()), width, height, 32, width * 4,
                                                      SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  const bool ok = SavePng(s, path, error);
  SDL_FreeSurface(s);
  return ok;
}

bool WriteFramePng(const std::string& path, int w, int h, const std::vector<uint32_t>& px, float scale,
                   std::string& error) {
  if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) {
    error = "no picture to write";
    return false;
  }
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px.data()), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  SDL_Surface* out = s;
  if (scale > 0 && scale != 1.0f) {
    int sw = std::max(1, static_cast<int>(static_cast<float>(w) * scale + 0.5f));
    int sh = std::max(1, static_cast<int>(static_cast<float>(h) * scale + 0.5f));
    out = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGBA8888);
    if (out) {
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{0, 0, sw, sh};
      SDL_BlitScaled(s, nullptr, out, &dst);
    } else {
      out = s;
    }
  }
  // The frame is opaque: drop whatever alpha the blending left behind.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(out, SDL_PIXELFORMAT_RGB24, 0);
  bool ok = rgb != nullptr;
  if (!rgb) error = std::string("cannot write ") + path + ": " + SDL_GetError();
  if (ok) ok = SavePng(rgb, path, error);
  if (rgb) SDL_FreeSurface(rgb);
  if (out != s) SDL_FreeSurface(out);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace qm
