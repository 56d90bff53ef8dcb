#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "model/Model.h"

struct TModelArrays;

// Ways a cloud's points can be coloured, in the order key C cycles them.
enum class TPointColouring { Own, Intensity, Height, Classes };

// Colours that stand in for the clouds' own while drawing: per mesh, four bytes a point, or
// empty where the mesh's own colours already show the colouring.
struct TPointColours {
    std::vector<std::vector<std::uint8_t>> meshes;
};

// The colourings the clouds' data allow, in cycling order; empty for a model without points.
std::vector<TPointColouring> PointColourings(const TModelArrays& arrays);
// What a cloud shows first: the file's colours, else its intensity, else its height.
TPointColouring FirstPointColouring(const TModelArrays& arrays);
// The colours for `colouring`, height taken along the axis `up` (as TModelDrawOptions::up);
// null where every cloud's own colours show it.
std::shared_ptr<const TPointColours> MakePointColours(const TModelArrays& arrays,
                                                      TPointColouring colouring, TUpAxis up);

// The colour of a class as lidar viewers show them (ground brown, vegetation green, ...).
std::array<std::uint8_t, 3> ClassColour(std::uint8_t classification);
// Blue through cyan, green and yellow to red for 0 to 1.
std::array<std::uint8_t, 3> RampColour(float share);
