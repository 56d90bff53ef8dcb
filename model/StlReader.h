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

// Reads such a file; nothing, with an error code as ImportModelFile gives, when it is damaged.
std::optional<TModel> ReadBinaryStl(const std::string& path, std::string& error);
