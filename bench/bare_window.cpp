// The baseline for frame pacing in a window: a bare SDL window with the
// game's renderer flags that clears and fills 300 rectangles a frame, paced
// as the game paces (in step with the display when it offers vsync near
// 60 Hz, else by the clock), writing each frame's length to a file. Before
// its first frame it opens a font and draws a line of text, and opens the
// sound device with a second of sound queued, as the game does before its
// own; on standard error it says how long after the start its first frame was
// shown ("first frame after N ms").
//
//   bench_bare_window SECONDS OUTFILE [--vsync off]

#include <SDL.h>
#include <SDL_ttf.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {
// Taken as the program is loaded: the same moment the game measures from.
const auto kStart = std::chrono::steady_clock::now();
}  // namespace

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
  // A font and a line of text, and a sound buffer playing.
  SDL_Texture* text = nullptr;
  if (TTF_Init() == 0) {
    if (TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 64)) {
      if (SDL_Surface* line = TTF_RenderUTF8_Blended(font, "HOLD TO SWING", SDL_Color{255, 255, 255, 255})) {
        text = SDL_CreateTextureFromSurface(r, line);
        SDL_FreeSurface(line);
      }
      TTF_CloseFont(font);
    }
  }
  SDL_AudioDeviceID audio = 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio) {
      std::vector<float> second(static_cast<size_t>(have.freq) * have.channels);
      for (size_t i = 0; i < second.size(); ++i) second[i] = 0.1f * std::sin(static_cast<float>(i) * 0.03f);
      SDL_QueueAudio(audio, second.data(), static_cast<Uint32>(second.size() * sizeof(float)));
      SDL_PauseAudioDevice(audio, 0);
    }
  }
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
    if (text) {
      SDL_Rect where{40, 100, 0, 0};
      SDL_QueryTexture(text, nullptr, nullptr, &where.w, &where.h);
      SDL_RenderCopy(r, text, nullptr, &where);
    }
    SDL_RenderPresent(r);
    if (frame == 0)
      std::fprintf(stderr, "first frame after %.1f ms\n",
                   std::chrono::duration<double, std::milli>(clock::now() - kStart).count());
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
  if (audio) SDL_CloseAudioDevice(audio);
  if (text) SDL_DestroyTexture(text);
  if (TTF_WasInit()) TTF_Quit();
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
