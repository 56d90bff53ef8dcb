#include "model/ObjCheck.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A corner "v", "v/t", "v//n" or "v/t/n": its vertex counted from 1 among all the file gives, or
// from the last one given before it when negative.
bool NamesAGivenVertex(const std::string& corner, long all, long before) {
    const std::string vertex = corner.substr(0, corner.find('/'));
    char* end = nullptr;
    const long index = std::strtol(vertex.c_str(), &end, 10);
    return !vertex.empty() && *end == '\0' && index != 0 && index <= all && index >= -before;
}

// Calls `row` with each line's first word and the rest, until it returns false; returns the
// number of the line it stopped at, 0 when it did not.
template <typename TRow>
long EachLine(const std::string& path, TRow row) {
    std::ifstream file(path, std::ios::binary);
    long number = 0;
    for (std::string text; std::getline(file, text);) {
        ++number;
        std::istringstream line(text);
        std::string word;
        line >> word;
        if (!row(word, line)) {
            return number;
        }
    }
    return 0;
}

}  // namespace

long ObjFaceDamageLine(const std::string& path) {
    long all = 0;
    EachLine(path, [&](const std::string& word, std::istringstream&) {
        all += word == "v" ? 1 : 0;
        return true;
    });
    long before = 0;
    return EachLine(path, [&](const std::string& word, std::istringstream& line) {
        before += word == "v" ? 1 : 0;
        for (std::string corner; word == "f" && line >> corner;) {
            if (!NamesAGivenVertex(corner, all, before)) {
                return false;
            }
        }
        return true;
    });
}
