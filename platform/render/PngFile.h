#pragma once
// Writes RGBA pixels to a PNG file: the icon the game draws of itself, and
// screenshots.

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Pixels are 0xRRGGBBAA, top row first. False with a reason when the file
// cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, std::string& error);

// A frame read back from the screen: scaled by `scale` (1: as it is), its
// alpha dropped (the frame is opaque), written as a PNG. Safe on any thread.
bool WriteFramePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, float scale,
                   std::string& error);

}  // namespace qm
