// Points as text, one a line: .xyz, .txt, .csv, .asc, .pts.
#include "model/PointCloud.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <type_traits>

namespace {

// Columns beyond these are counted, not read.
constexpr std::size_t kMostWords = 32;
// The lines that decide the columns and the colours' scale.
constexpr std::size_t kSurveyedLines = 1000;

// The values index the tables in TableOf, so their order and number must match that array. White
// space separates words under all three; Comma and Semicolon add one character to it.
enum class TSeparator { Space, Comma, Semicolon };

// The words are views into the line, valid as long as the file's text is. As count can exceed the
// array, check an index against kMostWords as well before using it.
struct TWords {
    std::array<std::string_view, kMostWords> words;
    std::size_t count = 0;  // all of the line's, also those beyond kMostWords
};

// Which characters separate the words, looked up: every character of the file goes through it.
using TSeparatorTable = std::array<bool, 256>;

// The tables are built on the first call. The language makes that initialisation run once even
// when both reading threads arrive together, and afterwards the tables are just read.
const TSeparatorTable& TableOf(TSeparator separator) {
    static const std::array<TSeparatorTable, 3> kTables = [] {
        std::array<TSeparatorTable, 3> tables{};
        for (TSeparatorTable& table : tables) {
            // With '\r' among the separators, a line ending in "\r\n" leaves no stray character on
            // its last word.
            table[' '] = table['\t'] = table['\r'] = true;
        }
        tables[std::size_t(TSeparator::Comma)][','] = true;
        tables[std::size_t(TSeparator::Semicolon)][';'] = true;
        return tables;
    }();
    return kTables[std::size_t(separator)];
}

// A run of separators counts as one, so "1, 2" gives two words with the comma separator. An empty
// field therefore leaves no word: "1,,3" counts two, and ReadLine turns the line down where three
// are expected.
TWords Split(std::string_view line, TSeparator separator) {
    const TSeparatorTable& table = TableOf(separator);
    // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
    const auto isSeparator = [&table](char c) { return table[static_cast<unsigned char>(c)]; };
    TWords result;
    std::size_t at = 0;
    while (true) {
        while (at < line.size() && isSeparator(line[at])) {
            ++at;
        }
        if (at == line.size()) {
            return result;
        }
        const std::size_t start = at;
        while (at < line.size() && !isSeparator(line[at])) {
            ++at;
        }
        if (result.count < kMostWords) {
            result.words[result.count] = line.substr(start, at - start);
        }
        ++result.count;
    }
}

// The file's lines, without their ends.
class TLines {
  public:
    explicit TLines(std::string_view text) : text_(text) {}
    // A last line without a line end is still given: find returns npos, which is capped at the
    // text's size. For "a\nb" the second line ends at 3 and at_ becomes 4, past the end, which is
    // why At() caps it again. A text that ends in '\n' gives no extra empty line.
    bool Next(std::string_view& line) {
        if (at_ >= text_.size()) {
            return false;
        }
        const std::size_t end = std::min(text_.find('\n', at_), text_.size());
        line = text_.substr(at_, end - at_);
        at_ = end + 1;
        return true;
    }
    std::size_t At() const { return std::min(at_, text_.size()); }

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// An empty line counts as blank too, and so does the lone '\r' left of an empty line ending in
// "\r\n".
bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// Lines starting with "//" are no comments here: they may hold the column names, which LowerName
// can read.
bool IsComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

// Words split by white space, each a number with at most one comma and never only commas: a
// decimal comma, not a list of numbers.
bool HasDecimalCommas(std::string_view line) {
    // "1,5 2,5 3,5" passes. "1,2,3" is a single word here and fails on the count, so
    // DecideSeparator takes its commas as separators. The upper bound keeps the loop inside the
    // array of words.
    const TWords words = Split(line, TSeparator::Space);
    if (words.count < 3 || words.count > kMostWords) {
        return false;
    }
    for (std::size_t w = 0; w < words.count; ++w) {
        double value = 0;
        if (std::count(words.words[w].begin(), words.words[w].end(), ',') > 1 ||
            !ParseNumber(words.words[w], value, true)) {
            return false;
        }
    }
    return true;
}

// Each index is a word's place on the line, from 0, and -1 means the file has no such column. The
// count is the number of words a line must have to be read, including columns nobody asks for.
struct TColumns {
    TSeparator separator = TSeparator::Space;
    bool decimalComma = false;
    std::size_t count = 0;
    int x = -1, y = -1, z = -1;
    int red = -1, green = -1, blue = -1;
    int intensity = -1;
    int nx = -1, ny = -1, nz = -1;

    // Colour and normal count as present with all three parts. A lone red column is still parsed
    // by ReadLine but not kept.
    bool HasColour() const { return red >= 0 && green >= 0 && blue >= 0; }
    bool HasNormal() const { return nx >= 0 && ny >= 0 && nz >= 0; }
};

// Sets the separator and the decimal comma and leaves the indexes alone, so it can run after
// NamedColumns. The semicolon is looked for first, because beside it a comma can be a decimal one:
// "1,5;2,5;3,5" is three numbers, as is "1,5 2,5 3,5", while "1,2,3" is split at its commas.
void DecideSeparator(std::string_view line, TColumns& columns) {
    if (line.find(';') != std::string_view::npos) {
        columns.separator = TSeparator::Semicolon;
        columns.decimalComma = true;
    } else if (line.find(',') == std::string_view::npos) {
        columns.separator = TSeparator::Space;
        columns.decimalComma = false;
    } else {
        columns.decimalComma = HasDecimalCommas(line);
        columns.separator = columns.decimalComma ? TSeparator::Space : TSeparator::Comma;
    }
}

// A word made up of slashes and hashes gives an empty name, since npos is capped at the word's
// length.
std::string LowerName(std::string_view word) {
    std::string name(word);
    // Some writers start the line of names as a comment: "//X,Y,Z".
    name.erase(0, std::min(name.size(), name.find_first_not_of("/#")));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

// The columns a line of names gives; false where it names no x, y and z.
bool NamedColumns(std::string_view line, TColumns& columns) {
    // The line of names gets a separator of its own, as the points below it may use another;
    // theirs is decided later from the first point's line. Unknown names are passed over but keep
    // their place: "X,Y,Z,Time,R" gives red the index 4 and a count of 5.
    const TSeparator separator = line.find(';') != std::string_view::npos   ? TSeparator::Semicolon
                                 : line.find(',') != std::string_view::npos ? TSeparator::Comma
                                                                            : TSeparator::Space;
    const TWords words = Split(line, separator);
    static const std::map<std::string, int TColumns::*> kNames = {
        {"x", &TColumns::x},
        {"y", &TColumns::y},
        {"z", &TColumns::z},
        {"r", &TColumns::red},
        {"red", &TColumns::red},
        {"g", &TColumns::green},
        {"green", &TColumns::green},
        {"b", &TColumns::blue},
        {"blue", &TColumns::blue},
        {"i", &TColumns::intensity},
        {"intensity", &TColumns::intensity},
        {"nx", &TColumns::nx},
        {"ny", &TColumns::ny},
        {"nz", &TColumns::nz},
    };
    for (std::size_t w = 0; w < std::min(words.count, kMostWords); ++w) {
        const auto known = kNames.find(LowerName(words.words[w]));
        // The first column of a name wins; a later one with the same meaning, such as "red" after
        // "r", is ignored.
        if (known != kNames.end() && columns.*(known->second) < 0) {
            columns.*(known->second) = int(w);
        }
    }
    columns.count = words.count;
    return columns.x >= 0 && columns.y >= 0 && columns.z >= 0;
}

// The columns the count of numbers on a line gives; false (with a warning) for a count that is
// none of the known layouts.
bool CountedColumns(std::size_t count, TColumns& columns) {
    // The position is set for unknown counts too: with five numbers the result is false, yet the
    // caller can go on with the first three as x, y and z.
    columns.count = count;
    columns.x = 0;
    columns.y = 1;
    columns.z = 2;
    switch (count) {
        case 4:
            columns.intensity = 3;
            return true;
        case 6:
        case 9:
            columns.red = 3;
            columns.green = 4;
            columns.blue = 5;
            if (count == 9) {
                columns.nx = 6;
                columns.ny = 7;
                columns.nz = 8;
            }
            return true;
        case 7:
            columns.intensity = 3;
            columns.red = 4;
            columns.green = 5;
            columns.blue = 6;
            return true;
        default:
            return count == 3;
    }
}

// The count of words most lines of the survey have.
std::size_t CommonCount(const std::vector<std::string_view>& lines, const TColumns& columns) {
    // The map runs from the smallest count up and a later one must be strictly more frequent, so a
    // tie goes to the smaller: 500 lines of 3 words and 500 of 6 give 3.
    std::map<std::size_t, std::size_t> counts;
    for (const std::string_view line : lines) {
        ++counts[Split(line, columns.separator).count];
    }
    std::size_t best = 0;
    std::size_t seen = 0;
    for (const auto& [count, lineCount] : counts) {
        if (lineCount > seen) {
            best = count;
            seen = lineCount;
        }
    }
    return best;
}

// A point's values as the file's columns give them; false for a line that cannot be read.
bool ReadLine(std::string_view line, const TColumns& columns, TPoint& point) {
    // Reading stops at the first value that fails, which can leave the point half overwritten, so
    // callers use it just when the result is true.
    const TWords words = Split(line, columns.separator);
    if (words.count != columns.count) {
        return false;
    }
    const auto read = [&](int column, auto& target) {
        // An absent column is no failure and leaves the target as it was.
        if (column < 0) {
            return true;
        }
        if (std::size_t(column) >= kMostWords) {
            return false;
        }
        double value = 0;
        if (!ParseNumber(words.words[std::size_t(column)], value, columns.decimalComma)) {
            return false;
        }
        // Values are parsed as double and converted to the type of the field they go to.
        target = static_cast<std::remove_reference_t<decltype(target)>>(value);
        return true;
    };
    return read(columns.x, point.xyz[0]) && read(columns.y, point.xyz[1]) &&
           read(columns.z, point.xyz[2]) && read(columns.red, point.colour[0]) &&
           read(columns.green, point.colour[1]) && read(columns.blue, point.colour[2]) &&
           read(columns.intensity, point.intensity) && read(columns.nx, point.normal[0]) &&
           read(columns.ny, point.normal[1]) && read(columns.nz, point.normal[2]);
}

// The whole word must be digits: "12000" passes, while "1.5" stops at the point and "-5" at the
// sign. The comparison looks at where parsing stopped, so a number too large for 64 bits is a
// count line as well.
bool IsCountLine(std::string_view line) {
    const TWords words = Split(line, TSeparator::Space);
    std::uint64_t count = 0;
    return words.count == 1 && std::from_chars(words.words[0].data(),
                                               words.words[0].data() + words.words[0].size(), count)
                                       .ptr == words.words[0].data() + words.words[0].size();
}

// Decimal commas are allowed for the sake of "1,5;2,5;3,5", whose first word is "1,5". Without a
// semicolon "1,5 2,5" is cut at the comma, and "1" is a number just the same.
bool StartsWithNumber(std::string_view line) {
    const TWords words = Split(
        line, line.find(';') != std::string_view::npos ? TSeparator::Semicolon : TSeparator::Comma);
    double value = 0;
    return words.count > 0 && ParseNumber(words.words[0], value, true);
}

// The points read from the lines, kept in the file's precision until the centre is known.
struct TReadPoints {
    // Point k has its three values from k * 3 on in xyz, colours and normals, and one at k in
    // intensities. A vector stays empty when the file lacks its columns; xyz is filled for each
    // point, so Count() goes by it.
    std::vector<double> xyz;
    std::vector<std::uint8_t> colours;
    std::vector<float> normals;
    std::vector<float> intensities;

    std::size_t Count() const { return xyz.size() / 3; }
};

// Surveys the first lines to settle the columns and the colours' scale, then reads from the first
// point on into parts_ and joins these to one cloud. An object is good for one Read, as the parts
// and the skipped count are added to and not cleared.
class TTextReader {
  public:
    explicit TTextReader(std::string_view text) : text_(text) {}

    std::optional<TPointCloud> Read(TPointReadError& error) {
        TLines lines(text_);
        std::string_view line;
        std::size_t seen = 0;  // lines that are neither blank nor comments
        bool named = false;
        std::vector<std::string_view> survey;
        std::size_t surveyEnd = 0;
        while (survey.size() < kSurveyedLines && lines.Next(line)) {
            if (IsBlank(line) || IsComment(line)) {
                continue;
            }
            ++seen;
            // A lone whole number is taken for the point count just on the first line that is
            // neither blank nor a comment; further down it is treated like other lines.
            if (seen == 1 && IsCountLine(line)) {
                continue;
            }
            // Names stand before the first point, after the count where there is one.
            if (survey.empty() && !named && !StartsWithNumber(line)) {
                named = NamedColumns(line, columns_);
                if (!named) {
                    // NamedColumns may have set some indexes before it found x, y or z missing.
                    // They must go, or a later line of names could not replace them.
                    columns_ = {};
                    ++skipped_;
                }
                continue;
            }
            survey.push_back(line);
            surveyEnd = lines.At();
        }
        if (survey.empty()) {
            error.code = "no-points";
            return std::nullopt;
        }
        // This has to come before CommonCount, which splits the lines with the separator found
        // here.
        DecideSeparator(survey.front(), columns_);
        // Names take precedence over the count. Without them, fewer than three words a line means
        // no points, while an unknown layout of, say, five words gives the warning "columns", a
        // tab and 5, and the reading goes on.
        if (!named && !CountedColumns(CommonCount(survey, columns_), columns_)) {
            if (columns_.count < 3) {
                error.code = "no-points";
                return std::nullopt;
            }
            warnings_.push_back("columns\t" + std::to_string(columns_.count));
        }
        colourFactor_ = SurveyColours(survey);
        // Reading restarts at the first surveyed line, so the lines above it, such as names and
        // the count, are not met again. The surveyed ones are read a second time, and those that
        // fail are counted as skipped then.
        const std::size_t start = std::size_t(survey.front().data() - text_.data());
        // The average length of a surveyed line: 30000 bytes over 1000 lines give 30. The floor of
        // 6 is the length of "1 2 3" with its line end, and it keeps the later divisions away from
        // zero.
        const std::size_t lineBytes = std::max<std::size_t>((surveyEnd - start) / survey.size(), 6);
        ReadAll(text_.substr(start), lineBytes);
        return Collected();
    }

  private:
    // 0-1 where no colour value of the surveyed lines exceeds 1.
    float SurveyColours(const std::vector<std::string_view>& survey) const {
        if (!columns_.HasColour()) {
            return 1;
        }
        TPoint point;
        // One readable value above 1 shows that the colours already run to 255, and the factor is
        // 1. Otherwise 255 stretches them, so that 0.5 becomes 127.5 before it is made a byte.
        for (const std::string_view line : survey) {
            if (ReadLine(line, columns_, point) &&
                std::max({point.colour[0], point.colour[1], point.colour[2]}) > 1) {
                return 1;
            }
        }
        return 255;
    }

    // The lines split in two at a line's end, each half read on a thread of its own.
    void ReadAll(std::string_view text, std::size_t lineBytes) {
        std::size_t middle = text.size();
        if (text.size() / lineBytes >= PointCloudDetail::kLeastPointsForTwoThreads) {
            // The cut is at the first line end from the half on, so no line is torn. With a line
            // end at 510 of 1000 bytes, the halves are bytes 0 to 509 and 511 to 999. Without one
            // the second half is empty.
            middle = std::min(text.find('\n', text.size() / 2), text.size());
        }
        // The cap is needed where the first half takes the whole text: substr throws for a start
        // beyond the end.
        const std::array<std::string_view, 2> halves{
            text.substr(0, middle), text.substr(std::min(middle + 1, text.size()))};
        std::array<std::size_t, 2> skipped{};
        // Each part writes to its own element of skipped and parts_. The columns and the colour
        // factor are settled before this and just read here, so no lock is needed.
        PointCloudDetail::OnTwoThreads(!halves[1].empty(), [&](std::size_t part, std::size_t) {
            skipped[part] = ReadLines(halves[part], lineBytes, parts_[part]);
        });
        skipped_ += skipped[0] + skipped[1];
        // Keep limits each half by itself, so two halves within the limit can still exceed it
        // together.
        if (parts_[0].Count() + parts_[1].Count() > kMaxCloudPoints) {
            throw std::bad_alloc();
        }
    }

    // The surveyed lines' length tells about how many points follow: room for them saves the
    // copies of growing. The count of lines that could not be read.
    std::size_t ReadLines(std::string_view text, std::size_t lineBytes, TReadPoints& points) const {
        // An estimate, not a limit: the vectors grow past it if lines turn out shorter. 3000000
        // bytes at 30 a line give room for 101000 points.
        const std::size_t estimate = std::min(text.size() / lineBytes + 1000, kMaxCloudPoints);
        points.xyz.reserve(estimate * 3);
        if (columns_.HasColour()) {
            points.colours.reserve(estimate * 3);
        }
        TLines lines(text);
        std::string_view line;
        // One point serves all lines. Fields without a column keep their first value, and Keep
        // does not store the optional ones among them.
        TPoint point;
        std::size_t skipped = 0;
        while (lines.Next(line)) {
            if (IsBlank(line) || IsComment(line)) {
                continue;
            }
            if (!ReadLine(line, columns_, point)) {
                ++skipped;
                continue;
            }
            Keep(point, points);
        }
        return skipped;
    }

    // Appends to a vector under the same conditions that Collected reads it back, which keeps the
    // vectors in step. Change one and the other must follow.
    void Keep(const TPoint& point, TReadPoints& points) const {
        if (points.Count() >= kMaxCloudPoints) {
            throw std::bad_alloc();
        }
        points.xyz.insert(points.xyz.end(), point.xyz.begin(), point.xyz.end());
        if (columns_.HasColour()) {
            for (std::size_t c = 0; c < 3; ++c) {
                points.colours.push_back(ColourByte(point.colour[c] * colourFactor_));
            }
        }
        if (columns_.HasNormal()) {
            points.normals.insert(points.normals.end(), point.normal.begin(), point.normal.end());
        }
        if (columns_.intensity >= 0) {
            points.intensities.push_back(point.intensity);
        }
    }

    // Joins the parts in the file's order, the first half's points before the second's.
    TPointCloud Collected() {
        TPointLayout layout;
        layout.colours = columns_.HasColour();
        layout.normals = columns_.HasNormal();
        layout.intensity = columns_.intensity >= 0;
        TPointCollector collector(layout);
        const std::size_t firstCount = parts_[0].Count();
        TPointCloud cloud = collector.CollectEach(
            firstCount + parts_[1].Count(),
            [this, &layout, firstCount](std::size_t i, TPoint& point) {
                // With 5 points in the first part, i = 7 is point 2 of the second.
                const TReadPoints& points = parts_[i < firstCount ? 0 : 1];
                const std::size_t k = i < firstCount ? i : i - firstCount;
                std::copy_n(&points.xyz[k * 3], 3, point.xyz.begin());
                if (layout.colours) {
                    // The colours were scaled when kept, so the factor must not be applied again.
                    std::copy_n(&points.colours[k * 3], 3, point.colour.begin());
                }
                if (layout.normals) {
                    std::copy_n(&points.normals[k * 3], 3, point.normal.begin());
                }
                if (layout.intensity) {
                    point.intensity = points.intensities[k];
                }
                return true;
            });
        cloud.skippedLines = skipped_;
        cloud.warnings = std::move(warnings_);
        return cloud;
    }

    // A view of the caller's bytes, as are the surveyed lines, so the bytes must stay in place
    // until Read returns.
    std::string_view text_;
    TColumns columns_;
    float colourFactor_ = 1;
    std::size_t skipped_ = 0;
    std::vector<std::string> warnings_;
    std::array<TReadPoints, 2> parts_;
};

}  // namespace

// The bytes are not copied. A text without points gives nothing and an error code, but too many
// points leave as std::bad_alloc, which the caller has to expect.
std::optional<TPointCloud> ReadTextPoints(std::span<const char> bytes, TPointReadError& error) {
    return TTextReader({bytes.data(), bytes.size()}).Read(error);
}
