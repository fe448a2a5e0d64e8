// The baseline for a headless start: what any game on these libraries does
// before its first frame without a window. SDL's software renderer on a
// 1080x1920 surface (the headless picture), a font opened and a line of text
// drawn, a Box2D world with a body stepped once, and an SQLite file opened in
// a temporary folder. bench/headless_start.sh times it against the game's
// own headless start (`--headless --frames 1`).
//
//   bench_bare_headless FOLDER

#include <SDL.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  if (SDL_Init(0) != 0 || TTF_Init() != 0) return 1;
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 48);
  if (!r || !font) return 1;
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "HOLD TO SWING", SDL_Color{255, 255, 255, 255});
  SDL_Texture* tex = text ? SDL_CreateTextureFromSurface(r, text) : nullptr;
  SDL_RenderClear(r);
  if (tex) SDL_RenderCopy(r, tex, nullptr, nullptr);
  SDL_RenderPresent(r);

  b2World world(b2Vec2(0, -9.81f));
  b2BodyDef def;
  def.type = b2_dynamicBody;
  b2Body* body = world.CreateBody(&def);
  b2PolygonShape box;
  box.SetAsBox(0.35f, 1.05f);
  body->CreateFixture(&box, 1.0f);
  world.Step(1.0f / 60.0f, 8, 3);

  sqlite3* db = nullptr;
  const std::string path = std::string(argv[1]) + "/bare.sqlite3";
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return 1;
  sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE IF NOT EXISTS t (k TEXT PRIMARY KEY, v)", nullptr, nullptr,
               nullptr);
  sqlite3_close(db);

  if (tex) SDL_DestroyTexture(tex);
  if (text) SDL_FreeSurface(text);
  TTF_CloseFont(font);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(target);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
