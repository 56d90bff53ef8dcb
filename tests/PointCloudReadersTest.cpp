// Point clouds in the importing child's answer.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "model/Model.h"

namespace {

// Points travel in the answer as a mesh without indices: counted, bounded, and checked as
// strictly as triangles.
TEST(PointCloudAnswer, PointsRoundTripAndTheirCountsAreChecked) {
    TModel model;
    TModelMesh points;
    points.positions = {1, 2, 3, -4, 5, 6, 7, -8, 9};
    points.colours = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    points.normals = {0, 0, 1, 0, 1, 0, 1, 0, 0};
    model.meshes.push_back(points);
    EXPECT_EQ(model.PointCount(), 3u);
    EXPECT_EQ(model.TriangleCount(), 0u);
    const TModelBounds bounds = model.Bounds();
    EXPECT_EQ(bounds.min, (std::array<double, 3>{-4, -8, 3}));
    EXPECT_EQ(bounds.max, (std::array<double, 3>{7, 5, 9}));

    std::string error;
    const std::vector<std::uint8_t> bytes = SerializeModel(model);
    const std::optional<TModel> back = DeserializeModel(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->meshes.at(0).positions, points.positions);
    EXPECT_EQ(back->meshes.at(0).colours, points.colours);
    EXPECT_EQ(back->meshes.at(0).normals, points.normals);
    EXPECT_EQ(back->PointCount(), 3u);
    const std::optional<TModelView> view = ReadModelInPlace(bytes, error);
    ASSERT_TRUE(view) << error;
    EXPECT_EQ(view->PointCount(), 3u);
    EXPECT_EQ(view->Bounds().max, bounds.max);

    // The mesh follows the model's 72 bytes; its fixed fields: colour 16, specular 16, shininess
    // 4, texture 4, vertices 4, the three flags.
    const std::size_t mesh = 72;
    const std::size_t vertices = mesh + 40;
    std::vector<std::uint8_t> more = bytes;
    more[vertices] = 4;  // a point more than the bytes hold
    std::vector<std::uint8_t> textured = bytes;
    textured[vertices + 5] = 1;  // texture coordinates for points
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    for (const std::vector<std::uint8_t>& damaged : {more, textured, shorter}) {
        EXPECT_FALSE(DeserializeModel(damaged, error));
    }
    model.textures.push_back({1, 1, {255, 255, 255, 255}});
    model.meshes[0].texture = 0;
    EXPECT_FALSE(DeserializeModel(SerializeModel(model), error)) << "points with a texture";
}

}  // namespace
