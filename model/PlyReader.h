#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Model.h"

// PLY files whose faces come as triangle strips ("element tristrips", -1 restarting a strip),
// which the import library reads wrong. Faces given as lists in the same file are read too.

// True when the header (the file's first bytes) declares triangle strips.
bool PlyHasTriangleStrips(std::string_view head);

// Reads the file; nothing, with an error code as ImportModelFile gives, when it is damaged.
std::optional<TModel> ReadPlyWithStrips(const std::string& path, std::string& error);
