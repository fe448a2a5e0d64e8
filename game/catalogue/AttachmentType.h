/*
 * Ties each kind of costume piece to a number and a name, and converts between the two. The number
 * doubles as an array index, here for the names and in CostumePieces for the models, so the enum,
 * the count and the name list have to change together.
 */
#pragma once
// The 25 kinds of costume piece a character model carries. PlayerAttachments
// re-exports this as PlayerAttachments::AttachmentType; the catalogue names
// them in its data.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

// Values run from 0 without gaps, because they index arrays directly. A new kind goes at the end,
// with the count raised and its name added in the same position.
enum class AttachmentType : int32_t {
  PunkBraceletL = 0,
  PunkBraceletR = 1,
  Afro = 2,
  Alien = 3,
  Astronaut = 4,
  BikerHelmet = 5,
  BunnyEars = 6,
  FemaleHair1 = 7,
  FemaleHair2 = 8,
  FemalePunkHair = 9,
  Headset = 10,
  MalePunkHair = 11,
  Ninja = 12,
  SkaterHelmet = 13,
  Wick = 14,
  Wizard = 15,
  ObserverHelmet = 16,
  ObserverBelt = 17,
  ActionGirlHair = 18,
  GunOnThigh = 19,
  HeroGirlHair = 20,
  OldLadyHair = 21,
  GunOnThighLeft = 22,
  M10Hood = 23,
  M10Hair = 24,
};

// One more than the highest value. Were it larger than the list of names below, the spare entries
// would be empty views, and an empty name would then parse as a kind.
inline constexpr int kAttachmentTypeCount = 25;

// Names indexed by value.
inline constexpr std::array<std::string_view, kAttachmentTypeCount> kAttachmentTypeNames = {
    "PunkBraceletL", "PunkBraceletR",  "Afro",           "Alien",          "Astronaut",
    "BikerHelmet",   "BunnyEars",      "FemaleHair1",    "FemaleHair2",    "FemalePunkHair",
    "Headset",       "MalePunkHair",   "Ninja",          "SkaterHelmet",   "Wick",
    "Wizard",        "ObserverHelmet", "ObserverBelt",   "ActionGirlHair", "GunOnThigh",
    "HeroGirlHair",  "OldLadyHair",    "GunOnThighLeft", "M10Hood",        "M10Hair",
};

// A number outside 0 to 24, possible through a cast, gives an empty view instead of reading past
// the array.
inline std::string_view AttachmentTypeName(AttachmentType t) {
  auto i = static_cast<int32_t>(t);
  return i >= 0 && i < kAttachmentTypeCount ? kAttachmentTypeNames[static_cast<size_t>(i)] : std::string_view{};
}

// The match is exact, case included: "Wick" gives 14, "wick" gives nullopt.
inline std::optional<AttachmentType> ParseAttachmentType(std::string_view name) {
  for (int i = 0; i < kAttachmentTypeCount; ++i)
    if (kAttachmentTypeNames[static_cast<size_t>(i)] == name) return static_cast<AttachmentType>(i);
  return std::nullopt;
}

}  // namespace qm
