#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/Model.h"

// Binary STL files without colours, read by our own code: the import library takes three times
// as long for the same triangles. Files with colours (a "COLOR=" or "MATERIAL=" header) and ASCII
// files stay with the library.

// True for a binary STL file of `fileSize` bytes that begins with `head` (at least its first 84).
bool IsPlainBinaryStl(std::string_view head, std::int64_t fileSize);

// True for a binary STL file cut inside its triangles: shorter than its count says, yet with its
// whole header, and not text (an ASCII file cut short is the library's).
bool IsCutBinaryStl(std::string_view head, std::int64_t fileSize);

// Reads either; nothing, with an error code as ImportModelFile gives, when it is damaged. Of a
// cut file, the whole triangles before the cut, and the model ends early.
std::optional<TModel> ReadBinaryStl(const std::string& path, std::string& error);
