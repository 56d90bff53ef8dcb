#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Beyond this a PLY header is damage: scanners write long comments, never this long.
inline constexpr std::size_t kMostPlyHeaderBytes = std::size_t(1) << 20;

// A PLY header that never reaches "end_header" keeps the import library reading until its time
// runs out. Checked before the library sees the file: empty when the header ends, else the
// error code as ImportModelFile gives it: "truncated" when the file ends inside the header,
// "damaged" with the line that cannot be part of one. `head`: the file's first
// kMostPlyHeaderBytes, or all of a shorter file.
std::string PlyHeaderDamage(std::string_view head);
