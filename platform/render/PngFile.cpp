/*
 * Turns packed 32-bit pixels into PNG files by wrapping the caller's buffer in an SDL surface and
 * passing that to SDL_image. Both writers turn away an empty size or a buffer shorter than width
 * times height before SDL gets the pointer. One keeps the alpha, the other can rescale and writes
 * plain RGB.
 */
#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace qm {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "no picture to write";
    return false;
  }
  // The surface borrows the vector's memory, which is just read here, and freeing the surface
  // leaves the pixels alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(rgba.data()), width, height, 32,
                                                      width * 4, SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) error = "cannot write " + path + ": " + IMG_GetError();
  SDL_FreeSurface(s);
  return ok;
}

bool WriteFramePng(const std::string& path, int w, int h, const std::vector<uint32_t>& px, float scale,
                   std::string& error) {
  if (w <= 0 || h <= 0 || px.size() < static_cast<size_t>(w) * static_cast<size_t>(h)) {
    error = "no picture to write";
    return false;
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(px.data()), w, h, 32, w * 4,
                                                      SDL_PIXELFORMAT_RGBA8888);
  if (!s) {
    error = SDL_GetError();
    return false;
  }
  SDL_Surface* out = s;
  if (scale > 0 && scale != 1.0f) {
    // Rounds to the nearest pixel and keeps at least one: 101 at 0.5 gives 51, and 1 at 0.1 gives
    // 0, raised to 1.
    int sw = std::max(1, static_cast<int>(static_cast<float>(w) * scale + 0.5f));
    int sh = std::max(1, static_cast<int>(static_cast<float>(h) * scale + 0.5f));
    out = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, SDL_PIXELFORMAT_RGBA8888);
    if (out) {
      // With blending on, the pixels would mix with the new surface's empty ones.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{0, 0, sw, sh};
      SDL_BlitScaled(s, nullptr, out, &dst);
    } else {
      out = s;
    }
  }
  // The frame is opaque: drop whatever alpha the blending left behind.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(out, SDL_PIXELFORMAT_RGB24, 0);
  const bool ok = rgb && IMG_SavePNG(rgb, path.c_str()) == 0;
  if (!ok) error = std::string("cannot write ") + path + ": " + SDL_GetError();
  if (rgb) SDL_FreeSurface(rgb);
  // out can be s itself, which must not be freed twice.
  if (out != s) SDL_FreeSurface(out);
  SDL_FreeSurface(s);
  return ok;
}

}  // namespace qm
