/*
 * Renders text through SDL2_ttf into cached pixel pictures, using fonts opened on demand and
 * shared by all labels. Measure() and Update() both get their font from FontFor(), which starts
 * the library on first use and keeps each font by style and size. Update() compares its inputs
 * with those of the last build, then finds the font, decides whether wrapping is needed, renders
 * and copies the rows out.
 */
#include "platform/render/TextRaster.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include "platform/core/EngineLog.h"
#include "platform/render/RenderDevice.h"

namespace qm {

namespace {

struct FontState {
  std::string regular, bold;
  bool pathsSet = false;
  std::map<std::pair<bool, int>, TTF_Font*> open;
  std::string lastError;
};

// The environment is read once, on the first call; a variable that is set but empty counts as
// unset.
FontState& State() {
  static FontState s;
  if (!s.pathsSet) {
    const char* r = std::getenv("QM_FONT");
    const char* b = std::getenv("QM_FONT_BOLD");
    s.regular = r && *r ? r : Fonts::DefaultRegular;
    s.bold = b && *b ? b : Fonts::DefaultBold;
    s.pathsSet = true;
  }
  return s;
}

bool EnsureTtf() {
  if (TTF_WasInit()) return true;
  if (TTF_Init() != 0) return false;
  // Fonts live until the process ends; close them before it does.
  std::atexit([] {
    Fonts::CloseAll();
    TTF_Quit();
  });
  return true;
}

TTF_Font* FontFor(bool bold, int size, std::string& error) {
  // Called before EnsureTtf() registers its exit handler: exit work runs in reverse order, so the
  // handler still finds the table alive.
  FontState& s = State();
  auto key = std::make_pair(bold, size);
  if (auto it = s.open.find(key); it != s.open.end()) return it->second;
  if (!EnsureTtf()) {
    error = std::string("cannot start the text renderer: ") + TTF_GetError();
    return nullptr;
  }
  const std::string& path = bold ? s.bold : s.regular;
  TTF_Font* f = TTF_OpenFont(path.c_str(), size);
  if (!f) {
    error = Str("cannot open the font ", path, " (", TTF_GetError(), "); set ", bold ? "QM_FONT_BOLD" : "QM_FONT",
                " to a TrueType font file");
    return nullptr;
  }
  s.open[key] = f;
  return f;
}

}  // namespace

const std::string& Fonts::regularPath() { return State().regular; }
const std::string& Fonts::boldPath() { return State().bold; }

void Fonts::SetPaths(std::string regular, std::string bold) {
  // The table's keys hold no path, so fonts left open would still be served from the old files.
  CloseAll();
  FontState& s = State();
  s.regular = std::move(regular);
  s.bold = std::move(bold);
}

bool Fonts::Check(std::string& error) {
  for (bool bold : {false, true}) {
    std::string e;
    if (!FontFor(bold, 24, e)) {
      error = e;
      return false;
    }
  }
  return true;
}

void Fonts::CloseAll() {
  FontState& s = State();
  for (auto& [k, f] : s.open) TTF_CloseFont(f);
  s.open.clear();
}

TextRaster::TextRaster() : _id(RenderDevice::NewTextureId()) {}
TextRaster::~TextRaster() { RenderDevice::Release(_id); }

int TextRaster::Measure(const std::string& text, int pixelSize, bool bold) {
  if (text.empty()) return 0;
  std::string error;
  TTF_Font* font = FontFor(bold, pixelSize < 1 ? 1 : pixelSize, error);
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

bool TextRaster::Update(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlignment align) {
  // Clamped before the comparison, so that wrap widths of -5 and 0 count as the same input and
  // cause no rebuild.
  if (pixelSize < 1) pixelSize = 1;
  if (wrapWidth < 0) wrapWidth = 0;
  if (_built && text == _text && pixelSize == _size && bold == _bold && wrapWidth == _wrap && align == _align)
    return false;
  _text.assign(text.data(), text.size());
  _size = pixelSize;
  _bold = bold;
  _wrap = wrapWidth;
  _align = align;
  _built = true;
  ++_rebuilds;
  // Counted up before anything can fail, so a reader of the version also notices when the picture
  // has become empty.
  ++_version;
  _w = _h = 0;
  _pixels.clear();
  if (_text.empty()) return true;

  TTF_Font* font = FontFor(bold, pixelSize, _error);
  if (!font) {
    // Once per label, not once per frame.
    EngineLog::Error(_error);
    return true;
  }
  _error.clear();
  // The enum runs in rows of three, left to right: MiddleRight is 5, and 5 % 3 = 2 gives right.
  int column = static_cast<int>(align) % 3;
  // Set anew for each picture because labels of the same style and size share the font, with
  // whatever alignment the last one left.
  TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                              : TTF_WRAPPED_ALIGN_RIGHT);
  // Wrapped pictures come out as wide as the wrap width; text that fits is
  // drawn unwrapped so the picture is only as wide as its longest line.
  int wrap = wrapWidth;
  if (wrap > 0) {
    bool fits = true;
    size_t start = 0;
    // A single line that is too wide makes the whole text wrap. For "ab\ncd" start goes 0, 3, 6
    // and the loop ends past size 5.
    while (fits && start <= _text.size()) {
      size_t end = _text.find('\n', start);
      if (end == std::string::npos) end = _text.size();
      std::string line = _text.substr(start, end - start);
      int w = 0, h = 0;
      if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) == 0 && w > wrap) fits = false;
      start = end + 1;
    }
    if (fits) wrap = 0;
  }
  SDL_Surface* s =
      TTF_RenderUTF8_Blended_Wrapped(font, _text.c_str(), SDL_Color{255, 255, 255, 255}, static_cast<Uint32>(wrap));
  // A failure here leaves a 0 by 0 picture, and the stored inputs keep later calls from retrying
  // until one of them changes.
  if (!s) return true;
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
  SDL_FreeSurface(s);
  if (!rgba) return true;
  _w = rgba->w;
  _h = rgba->h;
  _pixels.resize(static_cast<size_t>(_w) * static_cast<size_t>(_h));
  SDL_LockSurface(rgba);
  // Copied row by row because a surface's pitch may be larger than four bytes times its width.
  for (int y = 0; y < _h; ++y)
    std::memcpy(&_pixels[static_cast<size_t>(y) * static_cast<size_t>(_w)],
                static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                static_cast<size_t>(_w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace qm
