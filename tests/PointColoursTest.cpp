// The colourings a cloud allows and the colours each gives its points.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "model/ModelBuffers.h"
#include "model/PointColours.h"

namespace {

using TRgb3 = std::array<std::uint8_t, 3>;

// Three points up the Y axis, at -1, 0 and 1, with what the test gives them.
TModelMesh Column(bool ownColours, std::uint8_t kinds) {
    TModelMesh mesh;
    mesh.positions = {0, -1, 0, 0, 0, 0.5f, 0, 1, 1};
    if (ownColours || (kinds & kColoursOfIntensity) != 0) {
        mesh.colours = {10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255};
    }
    mesh.pointKinds = kinds;
    if ((kinds & (kPointIntensity | kPointClasses)) != 0) {
        // Intensity 0, 128, 255; classes 2 (ground), 6 (building), 9 (water).
        mesh.attributes = {0, 2, 0, 0, 128, 6, 0, 0, 255, 9, 0, 0};
    }
    return mesh;
}

std::shared_ptr<const TModelArrays> ArraysOf(std::vector<TModelMesh> meshes) {
    auto model = std::make_shared<TModel>();
    model->meshes = std::move(meshes);
    return MakeModelArrays(std::shared_ptr<const TModel>(model));
}

TRgb3 ColourOf(const TPointColours& colours, std::size_t point) {
    const std::vector<std::uint8_t>& mesh = colours.meshes.at(0);
    return {mesh.at(point * 4), mesh.at(point * 4 + 1), mesh.at(point * 4 + 2)};
}

}  // namespace

TEST(PointColours, TheColouringsFollowWhatTheCloudHolds) {
    using enum TPointColouring;
    struct TCase {
        bool own;
        std::uint8_t kinds;
        std::vector<TPointColouring> colourings;
    };
    const TCase cases[] = {
        {false, 0, {Height}},
        {true, 0, {Own, Height}},
        {false, kPointIntensity | kColoursOfIntensity, {Intensity, Height}},
        {true, kPointIntensity | kPointClasses, {Own, Intensity, Height, Classes}},
        {false, kPointClasses, {Height, Classes}},
    };
    for (const TCase& c : cases) {
        const auto arrays = ArraysOf({Column(c.own, c.kinds)});
        EXPECT_EQ(PointColourings(*arrays), c.colourings) << int(c.kinds) << c.own;
        EXPECT_EQ(FirstPointColouring(*arrays), c.colourings.front());
    }
    TModelMesh triangle;
    triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    triangle.indices = {0, 1, 2};
    EXPECT_TRUE(PointColourings(*ArraysOf({triangle})).empty()) << "a mesh has none";
}

// Height runs from blue at the bottom to red at the top of the axis shown up; classes take the
// lidar colours; intensity is grey; what the cloud's own colours show needs no copy.
TEST(PointColours, EachColouringGivesItsPointsTheirColours) {
    const auto arrays = ArraysOf({Column(true, kPointIntensity | kPointClasses)});
    const auto up = MakePointColours(*arrays, TPointColouring::Height, 2);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(ColourOf(*up, 0), (TRgb3{0, 0, 255}));
    EXPECT_EQ(ColourOf(*up, 1), (TRgb3{0, 255, 0}));
    EXPECT_EQ(ColourOf(*up, 2), (TRgb3{255, 0, 0}));
    const auto down = MakePointColours(*arrays, TPointColouring::Height, -2);
    EXPECT_EQ(ColourOf(*down, 0), (TRgb3{255, 0, 0}));
    // Along +Z the points lie at 0, 0.5 and 1.
    const auto z = MakePointColours(*arrays, TPointColouring::Height, 3);
    EXPECT_EQ(ColourOf(*z, 0), (TRgb3{0, 0, 255}));
    EXPECT_EQ(ColourOf(*z, 2), (TRgb3{255, 0, 0}));

    const auto classes = MakePointColours(*arrays, TPointColouring::Classes, 2);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ColourOf(*classes, i), ClassColour(std::uint8_t(i == 0 ? 2 : i == 1 ? 6 : 9)));
    }
    EXPECT_NE(ClassColour(2), ClassColour(5)) << "ground and vegetation differ";

    const auto grey = MakePointColours(*arrays, TPointColouring::Intensity, 2);
    EXPECT_EQ(ColourOf(*grey, 1), (TRgb3{128, 128, 128}));
    EXPECT_EQ(MakePointColours(*arrays, TPointColouring::Own, 2), nullptr);
    const auto greyAlready = ArraysOf({Column(false, kPointIntensity | kColoursOfIntensity)});
    EXPECT_EQ(MakePointColours(*greyAlready, TPointColouring::Intensity, 2), nullptr);
}

// Lit points take their colour as diffuse colour, as their own colours do.
TEST(PointColours, LitPointsTakeTheDiffuseShareOfTheirColours) {
    TModelMesh mesh = Column(false, 0);
    mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const auto arrays = ArraysOf({mesh});
    const auto colours = MakePointColours(*arrays, TPointColouring::Height, 2);
    const TRgb3 top = ColourOf(*colours, 2);
    EXPECT_EQ(top, (TRgb3{ScaledColours(std::vector<std::uint8_t>{255, 0, 0, 255})[0], 0, 0}));
    EXPECT_LT(top[0], 255);
}

// The colours made on a thread of their own are those made at once, and `done` says so once; a
// stop asked for gives nothing, and a maker that goes while it works lets go of the arrays.
TEST(PointColours, ColoursMadeAsideAreTheSameAndAStopLeavesNothing) {
    const auto column = ArraysOf({Column(true, kPointIntensity | kPointClasses)});
    std::atomic<int> said{0};
    {
        TPointColourMaker maker(column, TPointColouring::Classes, 2, [&] { ++said; });
        while (!maker.Finished()) {
            std::this_thread::yield();
        }
        ASSERT_NE(maker.Colours(), nullptr);
        EXPECT_EQ(maker.Colours()->meshes,
                  MakePointColours(*column, TPointColouring::Classes, 2)->meshes);
    }
    EXPECT_EQ(said, 1);

    const std::atomic<bool> stopped{true};
    EXPECT_EQ(MakePointColours(*column, TPointColouring::Height, 2, &stopped), nullptr);

    // Enough points that the maker is still at work when it goes.
    TModelMesh many;
    many.positions.resize(3 * 4'000'000);
    for (std::size_t i = 0; i < many.positions.size(); ++i) {
        many.positions[i] = float(i % 1000);
    }
    const auto large = ArraysOf({std::move(many)});
    for (int i = 0; i < 3; ++i) {
        const TPointColourMaker maker(large, TPointColouring::Height, 2, nullptr);
    }
    EXPECT_EQ(large.use_count(), 1) << "the makers let go of the arrays";
}
