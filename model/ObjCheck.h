#pragma once

#include <string>

// The library tells that an OBJ file's faces are damaged, not where. The first line whose face
// names a vertex that is no number or that the file does not give; 0 when every face line is
// sound.
long ObjFaceDamageLine(const std::string& path);
