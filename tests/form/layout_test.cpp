// The window's controls follow its size through their anchors and the
// monitor's DPI through the scale; here with the Fir-File group and the
// Files group of the main window as they are designed.

#include "form/layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace dromlet::form {
namespace {

const Size kDesign{406, 384};
const std::vector<Placement> kPlacements = {
    {{8, 8, 392, 49}, kWindow, kLeftTopRight},   // the Fir-File group
    {{11, 17, 342, 21}, 0, kLeftTopRight},       // its edit
    {{357, 16, 27, 25}, 0, kTopRight},           // its "..." button
    {{8, 184, 393, 193}, kWindow, kAllSides},    // the Files group
    {{8, 16, 297, 169}, 3, kAllSides},           // its list
    {{312, 16, 75, 25}, 3, kTopRight},           // its "Clear" button
};

struct ArrangeCase {
    const char* name;
    unsigned dpi;
    Size client;
    std::vector<Box> boxes;
};

void PrintTo(const ArrangeCase& layout, std::ostream* out)
{
    *out << layout.name;
}

class Arrange : public testing::TestWithParam<ArrangeCase> {};

TEST_P(Arrange, PlacesEveryControlInClientCoordinates)
{
    EXPECT_EQ(arrange(kPlacements, kDesign, GetParam().client, GetParam().dpi), GetParam().boxes);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Arrange,
    testing::Values(
        ArrangeCase{"AsDesigned", 96, {406, 384},
                    {{8, 8, 392, 49}, {19, 25, 342, 21}, {365, 24, 27, 25},
                     {8, 184, 393, 193}, {16, 200, 297, 169}, {320, 200, 75, 25}}},
        // Stretched with the window on the anchored sides; right-anchored
        // buttons keep their distance to the right edge.
        ArrangeCase{"WiderAndTaller", 96, {506, 434},
                    {{8, 8, 492, 49}, {19, 25, 442, 21}, {465, 24, 27, 25},
                     {8, 184, 493, 243}, {16, 200, 397, 219}, {420, 200, 75, 25}}},
        // At 144 DPI every distance is one and a half times as long, each
        // rounded on its own: the margins on the far side stay as designed.
        ArrangeCase{"OneAndAHalfTimes", 144, {609, 576},
                    {{12, 12, 588, 74}, {29, 38, 512, 32}, {547, 36, 41, 38},
                     {12, 276, 589, 289}, {24, 300, 445, 253}, {479, 300, 113, 38}}}),
    [](const testing::TestParamInfo<ArrangeCase>& info) { return std::string(info.param.name); });

TEST(Scaled, RoundsToTheNearestPixel)
{
    EXPECT_EQ(scaled(11, 96), 11);
    EXPECT_EQ(scaled(11, 120), 14);  // 13.75
    EXPECT_EQ(scaled(11, 144), 17);  // 16.5 rounds up
    EXPECT_EQ(scaled(-11, 144), -17);
    EXPECT_EQ(scaled(406, 192), 812);
}

} // namespace
} // namespace dromlet::form
