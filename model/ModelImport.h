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
// A cloud's arrays take about its file's bytes again: a cloud file may be as large as half of
// what the importing child may use (kMaxModelFileBytes at least).
std::int64_t MostCloudFileBytes();

// The lower-case extensions the library reads ("gltf", "obj", ...), sorted.
std::vector<std::string> ReadableModelExtensions();

// Reads the file, triangulates it and flattens its node tree; `fit` scales and centres it (see
// FitModel). Nothing when the file cannot be shown; then `error` is the reason's code ("missing",
// "folder", "not-regular", "permission", "too-large", "empty", "unknown-type", "no-triangles",
// "truncated", "damaged", "memory"; for point clouds "no-points", "compressed-las"), a tab and
// a detail where there is one: for "damaged" the place ("line:N", "byte:N" or nothing), a tab
// and the reader's own words. What was left out of
// a model that shows goes to `warnings`, one code each ("dropped" and how many triangles,
// "truncated", "texture-missing" or "texture-unreadable" and its name, "not-regular" and the
// name of a file the model names; for point clouds "dropped-points" and "skipped-lines" with how
// many, "columns" with the count of numbers on a line of no known layout).
std::optional<TModel> ImportModelFile(const std::string& path, bool fit, std::string& error,
                                      std::vector<std::string>* warnings = nullptr);

// The child's whole work: imports `path` and writes the model's bytes to standard output, or one
// line with the reason's code to standard error; before it, a line "warning", a tab and the code
// for each warning. Returns the process's exit code.
int RunModelImport(const std::string& path, bool fit);

// What the importing child may use of memory, and so write: 3/4 of the machine's, 0 when unknown.
std::uint64_t ImportMemoryLimit();
// What the import of a file of `fileBytes` may use: a bounded multiple of the file's bytes (a
// larger one where the format is `packed`: zip archives, compressed arrays), with room for the
// program itself and a texture; never above ImportMemoryLimit. The pictures a model names get
// what they unpack to on top.
std::uint64_t ImportMemoryLimit(std::int64_t fileBytes, bool packed = false);
