/*
 * Reads a point cloud file into a model of one mesh without faces, and holds the collector that
 * turns points into its arrays. ReadPointCloudFile maps the file, picks a reader by extension, and
 * moves the cloud's arrays into the model along with its warnings. TPointCollector works in two
 * passes: Survey measures the points, and Prepare fixes from that the centre, the colour scale and
 * the array sizes, so that Take can write each point straight to its place. StartBuckets needs the
 * count from Prepare, and Finished comes last because it gives the cloud away. ParseNumber reads
 * the numbers of text.
 */
#include "model/PointCloud.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>

#include "model/MappedFile.h"

// A value that is not finite gives 0, infinity included, as turning it into an int would be
// undefined.
std::uint8_t ColourByte(float value) {
    // Rounded in whole numbers (half of 2v + 1): lround costs a call for every channel of every
    // point.
    const float clamped = std::clamp(std::isfinite(value) ? value : 0.0f, 0.0f, 255.0f);
    // 2.5 gives int(6.0) / 2 = 3, and 2.4 gives int(5.8) / 2 = 2. The top, 255, gives 511 / 2 =
    // 255 and stays within the byte.
    return std::uint8_t(int(clamped * 2 + 1) / 2);
}

namespace {

// Lower case and with the dot, as ReadPointCloudFile makes them. ".ply" is in neither list
// although ReadByType takes it, so IsPointCloudExtension says no to it.
const char* const kTextExtensions[] = {".xyz", ".txt", ".csv", ".asc", ".pts"};
const char* const kOtherExtensions[] = {".pcd", ".las", ".laz"};

bool IsText(const std::string& extension) {
    return std::find(std::begin(kTextExtensions), std::end(kTextExtensions), extension) !=
           std::end(kTextExtensions);
}

// The whole pages of `bytes` leave the process's memory; they stay in the page cache, and come
// back at once when read again.
void ReleaseMappedBytes(std::span<const char> bytes) {
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // The start is rounded up and the end down, so a page shared with bytes outside the span
    // stays. With pages of 4096, addresses 1000 to 9000 release 4096 to 8192.
    const auto first = (std::uintptr_t(bytes.data()) + page - 1) / page * page;
    const auto last = (std::uintptr_t(bytes.data()) + bytes.size()) / page * page;
    // A span inside one page rounds to an end before its start, and the unsigned difference would
    // then be a huge length.
    if (last > first) {
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

// The bytes of a mapped file: its pages may go while it is read.
std::optional<TPointCloud> ReadByType(const std::string& extension, std::span<const char> bytes,
                                      TPointReadError& error) {
    if (extension == ".ply") {
        return ReadPlyPoints(bytes, error, ReleaseMappedBytes);
    }
    if (extension == ".pcd") {
        return ReadPcdPoints(bytes, error);
    }
    if (extension == ".las") {
        return ReadLasPoints(bytes, error, ReleaseMappedBytes);
    }
    // Known by its extension but not read: the code tells the caller why.
    if (extension == ".laz") {
        error.code = "compressed-las";
        return std::nullopt;
    }
    // Every other extension, or none at all, is taken as text.
    return ReadTextPoints(bytes, error);
}

// Each warning is a code, with a tab and a number where there is something to count; the reader's
// own come last.
void AddWarnings(const TPointCloud& cloud, std::vector<std::string>& warnings) {
    if (cloud.endsEarly) {
        warnings.emplace_back("truncated");
    }
    if (cloud.droppedPoints > 0) {
        warnings.push_back("dropped-points\t" + std::to_string(cloud.droppedPoints));
    }
    if (cloud.skippedLines > 0) {
        warnings.push_back("skipped-lines\t" + std::to_string(cloud.skippedLines));
    }
    warnings.insert(warnings.end(), cloud.warnings.begin(), cloud.warnings.end());
}

// Intensity and class side by side, four bytes a point: the answer keeps its arrays aligned.
void TakeAttributes(TModelMesh& mesh, TPointCloud& cloud) {
    const std::size_t count = cloud.Count();
    // An array counts as present when it has one value for each point; the readers leave it empty
    // otherwise.
    const bool intensities = cloud.intensities.size() == count;
    const bool classes = cloud.classes.size() == count;
    mesh.pointKinds =
        std::uint8_t((intensities ? kPointIntensity : 0) | (classes ? kPointClasses : 0) |
                     (cloud.coloursOfIntensity ? kColoursOfIntensity : 0));
    if (count == 0 || (!intensities && !classes)) {
        return;
    }
    // Zeroed first, so that the bytes of each point beyond the two written below are defined.
    mesh.attributes.assign(count * kPointAttributeBytes, 0);
    for (std::size_t i = 0; i < count; ++i) {
        mesh.attributes[i * kPointAttributeBytes] = intensities ? cloud.intensities[i] : 0;
        mesh.attributes[i * kPointAttributeBytes + 1] = classes ? cloud.classes[i] : 0;
    }
    cloud.intensities = {};
    cloud.classes = {};
}

TModel ModelOf(TPointCloud cloud) {
    TModel model;
    TModelMesh mesh;
    // Before the positions go: it counts the points by them.
    TakeAttributes(mesh, cloud);
    mesh.positions = std::move(cloud.positions);
    mesh.normals = std::move(cloud.normals);
    mesh.colours = std::move(cloud.colours);
    // Points are lit by no highlight: a glint on a point is noise.
    mesh.specular = {0, 0, 0, 1};
    model.meshes.push_back(std::move(mesh));
    model.sourceBounds = cloud.bounds;
    model.fileUp = cloud.up;
    model.pointsShuffled = cloud.shuffled;
    return model;
}

}  // namespace

// Too many points are reported as memory running out, so a caller has one failure to handle for
// both.
void TPointCollector::CheckCount(std::size_t count) {
    if (count > kMaxCloudPoints) {
        throw std::bad_alloc();
    }
}

// A NaN fails the comparison and an infinity exceeds the limit, so neither reaches the bounds,
// where it would spoil the centre of the whole cloud.
bool TPointCollector::Usable(const TPoint& point) {
    return std::all_of(point.xyz.begin(), point.xyz.end(),
                       [](double value) { return std::abs(value) <= double(kMaxModelCoordinate); });
}

// Only what the layout has is looked at: this runs for every point of the file.
void TPointCollector::Survey(const TPoint& point, TSurvey& survey) const {
    if (!Usable(point)) {
        ++survey.dropped;
        return;
    }
    TModelBounds& bounds = survey.bounds;
    // The first usable point sets both ends of each range. Starting from 0 instead would stretch a
    // box that lies far from the origin all the way to it.
    if (bounds.empty) {
        bounds.min = point.xyz;
        bounds.max = point.xyz;
        survey.leastIntensity = point.intensity;
        survey.mostIntensity = point.intensity;
        bounds.empty = false;
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        bounds.min[axis] = std::min(bounds.min[axis], point.xyz[axis]);
        bounds.max[axis] = std::max(bounds.max[axis], point.xyz[axis]);
    }
    ++survey.usable;
    if (layout_.intensity) {
        survey.leastIntensity = std::min(survey.leastIntensity, point.intensity);
        survey.mostIntensity = std::max(survey.mostIntensity, point.intensity);
    }
    // Colours in bytes need no factor, so their maximum is not sought. Alpha is left out of it.
    if (layout_.colours && layout_.colourScale != TColourScale::Bytes) {
        for (std::size_t c = 0; c < 3; ++c) {
            survey.mostColour = std::max(survey.mostColour, point.colour[c]);
        }
    }
    if (layout_.normals) {
        // One bad normal is enough to drop the normals of the whole cloud in Prepare.
        survey.normalsUsable =
            survey.normalsUsable && std::all_of(point.normal.begin(), point.normal.end(),
                                                [](float n) { return std::isfinite(n); });
    }
}

// Joins the survey of another part of the points to this one. Where this side has no usable point
// yet, the other's ranges are taken whole, so that its starting values do not mix in.
void TPointCollector::TSurvey::Add(const TSurvey& other) {
    if (other.usable > 0) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            bounds.min[axis] = bounds.empty ? other.bounds.min[axis]
                                            : std::min(bounds.min[axis], other.bounds.min[axis]);
            bounds.max[axis] = bounds.empty ? other.bounds.max[axis]
                                            : std::max(bounds.max[axis], other.bounds.max[axis]);
        }
        leastIntensity =
            usable == 0 ? other.leastIntensity : std::min(leastIntensity, other.leastIntensity);
        mostIntensity =
            usable == 0 ? other.mostIntensity : std::max(mostIntensity, other.mostIntensity);
        bounds.empty = false;
    }
    // Added after the intensities, which ask whether this side was still empty.
    usable += other.usable;
    dropped += other.dropped;
    mostColour = std::max(mostColour, other.mostColour);
    normalsUsable = normalsUsable && other.normalsUsable;
}

// Fixes what depends on all the points, and sizes the arrays for the usable ones. An array left
// empty here is the sign to Take and Finished that the cloud lacks that attribute.
void TPointCollector::Prepare(const TSurvey& survey) {
    cloud_.bounds = survey.bounds;
    cloud_.droppedPoints = survey.dropped;
    usable_ = survey.usable;
    leastIntensity_ = survey.leastIntensity;
    mostIntensity_ = survey.mostIntensity;
    cloud_.centre = cloud_.bounds.empty ? std::array<double, 3>{} : cloud_.bounds.Centre();
    switch (layout_.colourScale) {
        case TColourScale::Bytes:
            colourFactor_ = 1;
            break;
        case TColourScale::Unit:
            colourFactor_ = 255;
            break;
        case TColourScale::Wide:
            // Wide fields may hold plain bytes: a maximum below 256 keeps them as they are.
            // Otherwise 65535 / 257 = 255 brings the full range down to a byte.
            colourFactor_ = survey.mostColour < 256 ? 1.0f : 1.0f / 257;
            break;
        case TColourScale::Detected:
            // With a maximum of 1 or less the colours are fractions, and 1.0 becomes 255; above it
            // they are taken as bytes already.
            colourFactor_ = survey.mostColour <= 1 ? 255.0f : 1.0f;
            break;
    }
    layout_.normals = layout_.normals && survey.normalsUsable;
    // An intensity that never changes shows nothing: such a cloud is coloured by height.
    greyFromIntensity_ = !layout_.colours && layout_.intensity && mostIntensity_ > leastIntensity_;
    cloud_.positions.resize(usable_ * 3);
    cloud_.normals.resize(layout_.normals ? usable_ * 3 : 0);
    cloud_.colours.resize(layout_.colours || greyFromIntensity_ ? usable_ * 4 : 0);
    cloud_.classes.resize(layout_.classification ? usable_ : 0);
    // An intensity that never changes is no colouring either.
    cloud_.intensities.resize(layout_.intensity && mostIntensity_ > leastIntensity_ ? usable_ : 0);
    cloud_.coloursOfIntensity = greyFromIntensity_;
}

// Writes a usable point to its own place, which must be below the usable count given to Prepare.
// Points may come in any order, since nothing here depends on the one before.
void TPointCollector::Take(const TPoint& point, std::size_t at) {
    float* position = &cloud_.positions[at * 3];
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // The centre is taken off in double, before the rounding: near 5000000 a float has steps
        // of 0.5, so 5000000.1 would lose its fraction, while 0.1 from a centre of 5000000 keeps
        // it.
        position[axis] = float(point.xyz[axis] - cloud_.centre[axis]);
    }
    if (layout_.normals) {
        std::copy(point.normal.begin(), point.normal.end(), &cloud_.normals[at * 3]);
    }
    std::uint8_t* colour = cloud_.colours.empty() ? nullptr : &cloud_.colours[at * 4];
    // The intensities are empty when the range is zero, so this test also prevents a division by
    // zero. With a range of 100 to 300, 150 gives 50 / 200 * 255 = 63.75, rounded to 64.
    const std::uint8_t grey = cloud_.intensities.empty()
                                  ? 0
                                  : ColourByte((point.intensity - leastIntensity_) /
                                               (mostIntensity_ - leastIntensity_) * 255.0f);
    if (!cloud_.intensities.empty()) {
        cloud_.intensities[at] = grey;
    }
    if (layout_.colours) {
        for (std::size_t c = 0; c < 3; ++c) {
            colour[c] = ColourByte(point.colour[c] * colourFactor_);
        }
        colour[3] = layout_.alpha ? ColourByte(point.colour[3] * colourFactor_) : 255;
    } else if (greyFromIntensity_) {
        std::fill_n(colour, 3, grey);
        colour[3] = 255;
    }
    if (layout_.classification) {
        cloud_.classes[at] = point.classification;
    }
}

void TPointCollector::StartBuckets(std::size_t secondPart) {
    buckets_.reset();
    // Fewer than two points have nothing to shuffle. Finished takes the presence of the buckets as
    // the sign that there is a shuffle to complete.
    if (shuffle_ && usable_ >= 2) {
        buckets_.emplace(usable_, secondPart);
    }
}

TPointCloud TPointCollector::Finished(std::size_t taken) {
    if (buckets_) {
        // The number is how many values a point has in that array. All arrays go through the same
        // buckets, so an array added to the cloud needs its line here too.
        buckets_->ShuffleEach<3>(cloud_.positions);
        buckets_->ShuffleEach<3>(cloud_.normals);
        buckets_->ShuffleEach<4>(cloud_.colours);
        buckets_->ShuffleEach<1>(cloud_.classes);
        buckets_->ShuffleEach<1>(cloud_.intensities);
    }
    // One point or none is in any order.
    cloud_.shuffled = buckets_.has_value() || (shuffle_ && usable_ < 2);
    buckets_.reset();
    // Fewer points may have been taken than were surveyed, so the unused tail is cut off. Empty
    // arrays stay empty: growing them would invent attributes of zeros.
    cloud_.positions.resize(taken * 3);
    cloud_.normals.resize(cloud_.normals.empty() ? 0 : taken * 3);
    cloud_.colours.resize(cloud_.colours.empty() ? 0 : taken * 4);
    cloud_.classes.resize(cloud_.classes.empty() ? 0 : taken);
    cloud_.intensities.resize(cloud_.intensities.empty() ? 0 : taken);
    return std::move(cloud_);
}

// Expects the dot and lower case: ".xyz" is known, "xyz" and ".XYZ" are not.
bool IsPointCloudExtension(const std::string& extension) {
    return IsText(extension) || std::find(std::begin(kOtherExtensions), std::end(kOtherExtensions),
                                          extension) != std::end(kOtherExtensions);
}

std::vector<std::string> PointCloudExtensions() {
    std::vector<std::string> extensions;
    for (const char* extension : kTextExtensions) {
        // One past the start drops the dot, so these names do not fit IsPointCloudExtension as
        // they are.
        extensions.emplace_back(extension + 1);
    }
    for (const char* extension : kOtherExtensions) {
        extensions.emplace_back(extension + 1);
    }
    return extensions;
}

std::optional<TModel> ReadPointCloudFile(const std::string& path, bool fit, std::string& error,
                                         std::vector<std::string>& warnings) {
    // Without a dot the search gives the largest size there is, which min turns into the path's
    // length: the extension is then empty and the file is read as text.
    std::string extension = path.substr(std::min(path.size(), path.find_last_of('.')));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const TMappedFile file(path, TMappedFile::TAccess::Sequential);
    if (file.Bytes().empty()) {
        error = "damaged\t\tcannot read the file";
        return std::nullopt;
    }
    TPointReadError failure;
    std::optional<TPointCloud> cloud = ReadByType(extension, file.Bytes(), failure);
    if (!cloud) {
        error = failure.code;
        return std::nullopt;
    }
    // A cloud without points is an error, told apart by whether the file broke off or simply held
    // none. Warnings are added after this, so a failure leaves them untouched.
    if (cloud->Count() == 0) {
        error = cloud->endsEarly ? "truncated" : "no-points";
        return std::nullopt;
    }
    AddWarnings(*cloud, warnings);
    // The box of the floats is the file's box less the centre: no pass over the points for it.
    TModelBounds centred = cloud->bounds;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        // Rounded to float just as Take rounds the positions, so the box meets the outermost
        // points exactly. It must be worked out before the cloud is moved from.
        centred.min[axis] = float(centred.min[axis] - cloud->centre[axis]);
        centred.max[axis] = float(centred.max[axis] - cloud->centre[axis]);
    }
    TModel model = ModelOf(std::move(*cloud));
    model.positionBounds = centred;
    if (fit) {
        FitModel(model, centred);
    }
    return model;
}

std::size_t SizeOf(TValueType type) {
    switch (type) {
        case TValueType::Int8:
        case TValueType::UInt8:
            return 1;
        case TValueType::Int16:
        case TValueType::UInt16:
            return 2;
        case TValueType::Int32:
        case TValueType::UInt32:
        case TValueType::Float32:
            return 4;
        case TValueType::Int64:
        case TValueType::UInt64:
        case TValueType::Float64:
            return 8;
    }
    // Reached by a value outside the enumeration, for instance one cast from a number.
    return 0;
}

// True for integers of two bytes or more; floats are not wide, whatever their size.
bool IsWide(TValueType type) {
    return type != TValueType::Int8 && type != TValueType::UInt8 && type != TValueType::Float32 &&
           type != TValueType::Float64;
}

namespace {

// Plain decimals ("-123.456") of at most 15 digits: the digits as an integer are exact in a
// double, and so is the power of ten that divides them, so one division rounds correctly. Three
// times as fast as the general reading, which takes everything else.
bool ParsePlainDecimal(std::string_view word, double& value, char point) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t at = word.empty() || word[0] != '-' ? 0 : 1;
    std::uint64_t digits = 0;
    int count = 0;
    // Stays -1 until the point is seen, then counts the digits after it; this is also how a second
    // point is noticed.
    int decimals = -1;
    for (; at < word.size(); ++at) {
        const char c = word[at];
        if (c >= '0' && c <= '9') {
            digits = digits * 10 + std::uint64_t(c - '0');
            decimals += decimals >= 0 ? 1 : 0;
            // Leading zeros count as well. The limit keeps the number below 2^53 and the index
            // into the powers at 15 or less.
            if (++count > 15) {
                return false;
            }
        } else if (c == point && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    if (count == 0) {
        return false;
    }
    // "-12.50" has the digits 1250 and two decimals: 1250 / 100 = 12.5, and the sign is put on
    // last. Without a point the divisor is 1.
    const double magnitude = double(digits) / kPowers[std::max(decimals, 0)];
    value = word[0] == '-' ? -magnitude : magnitude;
    return true;
}

}  // namespace

bool ParseNumber(std::string_view word, double& value, bool comma) {
    if (!word.empty() && word.front() == '+') {
        // std::from_chars does not accept a leading plus.
        word.remove_prefix(1);
    }
    // The limit is the size of the copy made below.
    if (word.empty() || word.size() > 64) {
        return false;
    }
    if (ParsePlainDecimal(word, value, '.') || (comma && ParsePlainDecimal(word, value, ','))) {
        return true;
    }
    const char* first = word.data();
    char copy[64];
    // std::from_chars knows only the point as decimal mark, so commas are replaced in a copy, the
    // word itself being read-only. "1.234,5" becomes "1.234.5" and fails at the second point.
    if (comma && word.find(',') != std::string_view::npos) {
        std::memcpy(copy, word.data(), word.size());
        std::replace(copy, copy + word.size(), ',', '.');
        first = copy;
    }
    const char* last = first + word.size();
    const std::from_chars_result result = std::from_chars(first, last, value);
    // The word must be used up: "12abc" fails, and so does "1,5" when commas are not allowed. A
    // number out of a double's range fails by its error code.
    return result.ec == std::errc() && result.ptr == last;
}
