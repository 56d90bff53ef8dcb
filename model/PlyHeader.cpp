/*
 * Walks the head row by row until a finished "end_header" row, a row whose first word no PLY
 * header has, or the end of the text, and turns the way it stopped into an empty string or an
 * error code.
 */
#include "model/PlyHeader.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace {

bool IsHeaderWord(const std::string& word) {
    static const char* const kWords[] = {"ply",     "format",   "element",   "property",
                                         "comment", "obj_info", "end_header"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

}  // namespace

std::string PlyHeaderDamage(std::string_view head) {
    const bool wholeFile = head.size() < kMostPlyHeaderBytes;
    if (head.rfind("ply", 0) != 0) {
        return {};  // not a PLY file at all: the library says so at once
    }
    std::istringstream lines{std::string(head)};
    int number = 0;
    for (std::string row; std::getline(lines, row);) {
        ++number;
        // A row that runs into the end of the text without a newline may be cut, so even
        // "end_header" does not end the header there.
        const bool complete = !lines.eof();
        std::string word;
        std::istringstream(row) >> word;
        if (word == "end_header" && complete) {
            return {};
        }
        if (!complete && wholeFile) {
            break;
        }
        if (!word.empty() && !IsHeaderWord(word)) {
            return "damaged\tline:" + std::to_string(number) + "\tthe PLY header does not end";
        }
    }
    if (!wholeFile) {
        return "damaged\t\tthe PLY header does not end";
    }
    return "truncated";
}
