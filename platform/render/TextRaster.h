#pragma once
// Text turned into a picture with SDL2_ttf, cached: Update() rebuilds the
// pixels only when the text, pixel size, style or wrap width changed. The
// picture is white with coverage in alpha, so colour is applied when drawing.
//
// The font files are a setting: the regular and bold TrueType paths default
// to the Debian DejaVu fonts and can be set here or through the environment
// variables QM_FONT and QM_FONT_BOLD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Fonts {
 public:
  static constexpr const char* DefaultRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  static constexpr const char* DefaultBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

  static const std::string& regularPath();
  static const std::string& boldPath();
  static void SetPaths(std::string regular, std::string bold);
  // False with a message naming the missing or unreadable file and how to set it.
  static bool Check(std::string& error);
  // Closes every open font (tests, shutdown).
  static void CloseAll();
};

class TextRaster {
 public:
  TextRaster();
  ~TextRaster();
  TextRaster(const TextRaster&) = delete;
  TextRaster& operator=(const TextRaster&) = delete;

  // Rebuilds when anything differs from the last build; returns true if it did.
  // wrapWidth <= 0: no wrapping (lines break only at '\n').
  bool Update(std::string_view text, int pixelSize, bool bold, int wrapWidth, TextAlignment align);

  // Width in pixels of one unwrapped line at this size (0 without a font).
  static int Measure(const std::string& text, int pixelSize, bool bold);

  int width() const { return _w; }
  int height() const { return _h; }
  // RGBA8888 pixels (white, alpha = coverage), row-major from the top.
  const std::vector<uint32_t>& pixels() const { return _pixels; }
  // Changes with every rebuild; the renderer re-uploads when it changes.
  uint64_t version() const { return _version; }
  uint64_t textureId() const { return _id; }
  int pixelSize() const { return _size; }
  // Times the pixels were rebuilt (for tests and benchmarks).
  uint64_t rebuildCount() const { return _rebuilds; }
  // Last font error, empty when fine.
  const std::string& error() const { return _error; }

 private:
  std::string _text;
  int _size = 0, _wrap = 0;
  bool _bold = false;
  TextAlignment _align = TextAlignment::MiddleCenter;
  bool _built = false;
  int _w = 0, _h = 0;
  std::vector<uint32_t> _pixels;
  uint64_t _version = 0, _id = 0, _rebuilds = 0;
  std::string _error;
};

}  // namespace qm
