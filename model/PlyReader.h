#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/Model.h"

// PLY files read by our own code: those whose faces come as triangle strips ("element
// tristrips", -1 restarting a strip), which the import library reads wrong, and binary files
// without texture coordinates, which it reads with post-processing at several times our time.
// Faces given as lists are read too.

// True when the header (the file's first bytes) says the file is one of those.
bool PlyIsOursToRead(std::string_view head);

// Reads the file; nothing, with an error code as ImportModelFile gives, when it is damaged.
std::optional<TModel> ReadPly(const std::string& path, std::string& error);
