#include "platform/render/PngFile.h"

#include <SDL.h>
#include <SDL_image.h>

namespace qm {

bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, std::string& error) {
  if (width <= 0 || height <= 0 || rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
    error = "no picture to write";
    return false;
  }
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

}  // namespace qm
