#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Model.h"

// Reading model files through the Open Asset Import Library. This runs in the importing child
// process only: a malformed file may crash or hang the library, and that must end the import,
// not the window.

// Files beyond this are refused before reading: more than a software renderer shows at ease.
inline constexpr std::int64_t kMaxModelFileBytes = std::int64_t(2) << 30;

// The lower-case extensions the library reads ("gltf", "obj", ...), sorted.
std::vector<std::string> ReadableModelExtensions();

// Reads the file, triangulates it and flattens its node tree; `fit` scales and centres it (see
// FitModel). Nothing when the file cannot be shown; then `error` is the reason's code ("missing",
// "folder", "permission", "too-large", "empty", "unknown-type", "no-triangles", "damaged",
// "memory"), a tab and a detail where there is one.
std::optional<TModel> ImportModelFile(const std::string& path, bool fit, std::string& error);

// The child's whole work: imports `path` and writes the model's bytes to standard output, or one
// line with the reason's code to standard error. Returns the process's exit code.
int RunModelImport(const std::string& path, bool fit);

// What the importing child may use of memory, and so write: 3/4 of the machine's, 0 when unknown.
std::uint64_t ImportMemoryLimit();
