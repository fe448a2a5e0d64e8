// The baseline for frame pacing in a window: a bare SDL window with the
// game's renderer flags that clears and fills 300 rectangles a frame, paced
// as the game paces (in step with the display when it offers vsync near
// 60 Hz, else by the clock), writing each frame's length to a file.
//
//   bench_bare_window SECONDS OUTFILE [--vsync off]

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SECONDS OUTFILE [--vsync off]\n", argv[0]);
    return 2;
  }
  const double seconds = std::atof(argv[1]);
  const bool vsync = !(argc > 4 && std::strcmp(argv[3], "--vsync") == 0 && std::strcmp(argv[4], "off") == 0);
  FILE* out = std::fopen(argv[2], "w");
  if (!out || SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("baseline", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  const Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE |
                       (vsync ? static_cast<Uint32>(SDL_RENDERER_PRESENTVSYNC) : 0u);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, flags);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r) return 1;
  SDL_RendererInfo info;
  SDL_GetRendererInfo(r, &info);
  SDL_DisplayMode mode{};
  SDL_GetWindowDisplayMode(w, &mode);
  const bool paced = (info.flags & SDL_RENDERER_PRESENTVSYNC) && std::abs(mode.refresh_rate - 60) <= 6;
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto last = start;
  double next = 0;
  for (int frame = 0;; ++frame) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    const auto now = clock::now();
    const double t = std::chrono::duration<double>(now - start).count();
    if (t > seconds) break;
    if (frame > 0) std::fprintf(out, "%.6f\n", std::chrono::duration<double>(now - last).count());
    last = now;
    SDL_SetRenderDrawColor(r, 30, 40, 60, 255);
    SDL_RenderClear(r);
    for (int i = 0; i < 300; ++i) {
      SDL_SetRenderDrawColor(r, static_cast<Uint8>(i * 7), static_cast<Uint8>(i * 3), 200, 255);
      SDL_Rect rect{(i * 37 + frame * 3) % 500, (i * 53) % 920, 40, 40};
      SDL_RenderFillRect(r, &rect);
    }
    SDL_RenderPresent(r);
    if (!paced) {
      next += 1.0 / 60.0;
      const double after = std::chrono::duration<double>(clock::now() - start).count();
      if (next > after)
        std::this_thread::sleep_for(std::chrono::duration<double>(next - after));
      else
        next = after;
    }
  }
  std::fclose(out);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
