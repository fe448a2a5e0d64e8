// The screen-shape mapping behind the camera's left limit.

#include <gtest/gtest.h>

#include "game/player/ScreenShapeCorrection.h"
#include "platform/core/DataFile.h"
#include "platform/core/Input.h"

namespace qm {
namespace {

struct AspectCase {
  const char* name;
  float aspect;
  float tallValue, shortValue;
  // Each clamp holds eval at the value of its own end, not at the smaller or larger number: with
  // tall 5 and short 2, an aspect of 1.0 gives 2.
  bool clampShort, clampTall;
  float expected;
};

class AspectCorrectionCases : public ::testing::TestWithParam<AspectCase> {};

TEST_P(AspectCorrectionCases, MapsScreenShape) {
  const AspectCase& c = GetParam();
  AspectCorrection a;
  a.tallValue = c.tallValue;
  a.shortValue = c.shortValue;
  a.clampShort = c.clampShort;
  a.clampTall = c.clampTall;
  // Takes the aspect directly, so these cases don't depend on the global screen size.
  a.SetupForAspect(c.aspect);
  // At 0.6 the position between the ratios is 0.48, which maps 5 and 2 to 3.56. Unclamped, the
  // defaults run on past their ends: 1.0 gives about 1.87 and 0.4 about -0.21.
  EXPECT_NEAR(a.eval, c.expected, 1e-4f) << c.name;
}

// Defaults: tall 6/13 -> 0, short 0.75 -> 1.
INSTANTIATE_TEST_SUITE_P(
    Table, AspectCorrectionCases,
    ::testing::Values(AspectCase{"between the ratios", 0.6f, 0, 1, true, true,
                                 (0.6f - 6.0f / 13.0f) / (0.75f - 6.0f / 13.0f)},
                      AspectCase{"at the tall ratio", 6.0f / 13.0f, 0, 1, true, true, 0.0f},
                      AspectCase{"wider than short clamps", 1.0f, 0, 1, true, true, 1.0f},
                      AspectCase{"narrower than tall clamps", 0.4f, 0, 1, true, true, 0.0f},
                      AspectCase{"wider extrapolates without clampShort", 1.0f, 0, 1, false, true,
                                 (1.0f - 6.0f / 13.0f) / (0.75f - 6.0f / 13.0f)},
                      AspectCase{"narrower extrapolates without clampTall", 0.4f, 0, 1, true, false,
                                 (0.4f - 6.0f / 13.0f) / (0.75f - 6.0f / 13.0f)},
                      AspectCase{"falling values clamp at the short end", 1.0f, 5, 2, true, true, 2.0f},
                      AspectCase{"falling values clamp at the tall end", 0.4f, 5, 2, true, true, 5.0f},
                      AspectCase{"falling values in between", 0.6f, 5, 2, true, true,
                                 5.0f - 3.0f * (0.6f - 6.0f / 13.0f) / (0.75f - 6.0f / 13.0f)}),
    [](const ::testing::TestParamInfo<AspectCase>& i) {
      // Test names may hold only letters, digits and underscores. The cast below is needed because
      // isalnum is undefined for negative char values.
      std::string s = i.param.name;
      for (char& ch : s)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return s;
    });

TEST(AspectCorrection, SetupMeasuresTheScreen) {
  // Width over height, 600 / 1000, gives 0.6, which the default ratios map to 0.48.
  Screen::SetSize(600, 1000);
  AspectCorrection a;
  a.Setup();
  EXPECT_FLOAT_EQ(a.aspect(), 0.6f);
  EXPECT_NEAR(a.eval, 0.48f, 0.001f);
  // The screen size is global, so it is put back for the tests that run after this one.
  Screen::SetSize(1080, 1920);
}

TEST(AspectCorrection, DataKeepsDefaultsAndRejectsEqualRatios) {
  // Only two fields are given; the other two checked below must keep their defaults.
  auto doc = DataDocument::FromText(R"({"tallValue": -2.5, "clampTall": false})", "camera.json");
  AspectCorrection a = AspectCorrection::FromData(doc.root());
  EXPECT_FLOAT_EQ(a.tallValue, -2.5f);
  EXPECT_FLOAT_EQ(a.shortValue, 1.0f);
  EXPECT_FALSE(a.clampTall);
  EXPECT_TRUE(a.clampShort);

  // 0.75 is also the default short ratio. The mapping divides by the difference of the two ratios,
  // so equal ones are refused while loading.
  auto bad = DataDocument::FromText(R"({"tallScreenRatio": 0.75})", "camera.json");
  try {
    AspectCorrection::FromData(bad.root());
    FAIL() << "equal ratios accepted";
  } catch (const DataError& e) {
    EXPECT_EQ(e.file, "camera.json");
    EXPECT_NE(e.rule.find("must differ"), std::string::npos);
  }
}

}  // namespace
}  // namespace qm
