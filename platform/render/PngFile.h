#pragma once
// Writes RGBA pixels to a PNG file (the icon the game draws of itself).

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Pixels are 0xRRGGBBAA, top row first. False with a reason when the file
// cannot be written.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& rgba, std::string& error);

}  // namespace qm
