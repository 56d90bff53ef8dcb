#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "model/Model.h"

// Point clouds as the importing child reads them: PLY files with vertices and no faces, points as
// text (.xyz .txt .csv .asc .pts), PCD and LAS. Each reader checks every count and offset from
// the file against its bytes before it sizes anything by them.

// Beyond this a cloud's arrays (four colour bytes a point) would not fit the answer's counts.
inline constexpr std::size_t kMaxCloudPoints = std::size_t(1) << 29;

// One point as a reader decodes it: coordinates in the file's units and precision, a colour on
// the scale the format gives (see TColourScale), a normal and an intensity.
struct TPoint {
    std::array<double, 3> xyz{};
    std::array<float, 4> colour{0, 0, 0, 255};
    std::array<float, 3> normal{};
    float intensity = 0;
    std::uint8_t classification = 0;
};

// How a format's colour values become bytes.
enum class TColourScale {
    Bytes,     // 0-255 as they are
    Unit,      // 0-1
    Wide,      // 16-bit; a file whose values all stay below 256 holds 8-bit colours
    Detected,  // 0-1 if no value exceeds 1, else 0-255
};

// What the points of a file carry besides their coordinates.
struct TPointLayout {
    bool colours = false;
    bool alpha = false;
    bool normals = false;
    bool intensity = false;
    bool classification = false;
    TColourScale colourScale = TColourScale::Bytes;
};

// A cloud read: the mesh's arrays made in float around the cloud's centre, and what reading
// left out, for the import's warnings.
struct TPointCloud {
    std::vector<float> positions;       // x, y, z per point, the centre subtracted
    std::vector<float> normals;         // per point, or empty
    std::vector<std::uint8_t> colours;  // r, g, b, a per point: the file's, else intensity as grey
    std::vector<std::uint8_t> classes;  // LAS classification per point, or empty
    std::vector<std::uint8_t> intensities;  // per point from least to most as 0-255, or empty
    bool coloursOfIntensity = false;        // the colours are the intensities as grey
    std::array<double, 3> centre{};         // subtracted from every point, in the file's units
    TModelBounds bounds;                    // in the file's units
    TUpAxis up = 0;
    std::size_t droppedPoints = 0;  // a coordinate not finite
    std::size_t skippedLines = 0;   // text lines that could not be read
    bool endsEarly = false;
    std::vector<std::string> warnings;  // codes as the import gives them
    bool shuffled = false;              // in the seeded random order already, not the file's

    std::size_t Count() const { return positions.size() / 3; }
};

// A value of a binary file's record.
enum class TValueType {
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Int64,
    UInt64,
    Float32,
    Float64
};
std::size_t SizeOf(TValueType type);
bool IsWide(TValueType type);  // an integer of more than one byte

namespace PointCloudDetail {
template <typename T>
T Load(const char* at, bool bigEndian) {
    char raw[sizeof(T)];
    std::memcpy(raw, at, sizeof(T));
    if (bigEndian) {
        std::reverse(std::begin(raw), std::end(raw));
    }
    T value;
    std::memcpy(&value, raw, sizeof(T));
    return value;
}
}  // namespace PointCloudDetail

// The value at `at` (which holds SizeOf(type) bytes), little or big endian. Inline: readers call
// it for every value of every point.
inline double ValueAt(const char* at, TValueType type, bool bigEndian = false) {
    using PointCloudDetail::Load;
    switch (type) {
        case TValueType::Int8:
            return Load<std::int8_t>(at, false);
        case TValueType::UInt8:
            return Load<std::uint8_t>(at, false);
        case TValueType::Int16:
            return Load<std::int16_t>(at, bigEndian);
        case TValueType::UInt16:
            return Load<std::uint16_t>(at, bigEndian);
        case TValueType::Int32:
            return Load<std::int32_t>(at, bigEndian);
        case TValueType::UInt32:
            return Load<std::uint32_t>(at, bigEndian);
        case TValueType::Int64:
            return double(Load<std::int64_t>(at, bigEndian));
        case TValueType::UInt64:
            return double(Load<std::uint64_t>(at, bigEndian));
        case TValueType::Float32:
            return Load<float>(at, bigEndian);
        case TValueType::Float64:
            return Load<double>(at, bigEndian);
    }
    return 0;
}
// A colour value on 0-255 as a byte, rounded, clamped, 0 where it is no number.
std::uint8_t ColourByte(float value);
// A number of a text file: optional sign, digits, "nan", "inf"; with `comma` a decimal comma is
// read as a point. False when `word` is not one number.
bool ParseNumber(std::string_view word, double& value, bool comma = false);

// What a failed read says: an error code as ImportModelFile gives them.
struct TPointReadError {
    std::string code;
};

namespace PointCloudDetail {
// Below this many points one thread reads them all: a second costs more than it saves.
inline constexpr std::size_t kLeastPointsForTwoThreads = std::size_t(1) << 18;

// Seeded, so that a file gives the same picture every time.
inline std::uint64_t Mix(std::uint64_t value) {
    std::uint64_t z = value * 0x9E3779B97F4A7C15ull + 0x7477696E63616Dull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// `work(part, parts)` on one thread, or on two at once.
template <typename Work>
void OnTwoThreads(bool two, Work&& work) {
    if (!two) {
        work(std::size_t(0), std::size_t(1));
        return;
    }
    std::thread second([&work] { work(std::size_t(1), std::size_t(2)); });
    work(std::size_t(0), std::size_t(2));
    second.join();
}
}  // namespace PointCloudDetail

// The seeded random order of a cloud's points (model/PointShuffle.cpp), made in two steps: each
// point goes to a bucket by a hash of its number, in the order of the numbers, then each bucket
// is shuffled in place. The points are numbered in two parts, [0, secondPart) and
// [secondPart, count), which may go to their buckets at the same time.
class TPointBuckets {
  public:
    TPointBuckets(std::size_t count, std::size_t secondPart);

    std::size_t Count() const { return count_; }
    std::size_t SecondPart() const { return secondPart_; }
    bool TwoThreads() const { return twoThreads_; }
    std::size_t Bucket(std::size_t point) const {
        return std::size_t(((PointCloudDetail::Mix(point) >> 32) * buckets_) >> 32);
    }
    // Where a part's first point of each bucket goes; the next one of that bucket goes after it.
    const std::vector<std::size_t>& FirstSlots(std::size_t part) const { return firstSlots_[part]; }
    // Shuffles each bucket of `values` (`per` of them a point) in place: the last step.
    template <std::size_t per, typename T>
    void ShuffleEach(std::vector<T>& values) const;

  private:
    std::size_t count_;
    std::size_t secondPart_;
    std::size_t buckets_;
    bool twoThreads_;
    std::vector<std::size_t> starts_;
    std::array<std::vector<std::size_t>, 2> firstSlots_;
};

// While one lives, clouds read on its thread come out in their seeded random order, as
// ShuffleCloudPoints gives it: each point is put into its bucket as it is taken, which saves the
// copy of every array that a shuffle afterwards makes. The importing child reads so; readers
// otherwise keep the file's order.
class TShuffleAsRead {
  public:
    TShuffleAsRead();
    TShuffleAsRead(const TShuffleAsRead&) = delete;
    TShuffleAsRead& operator=(const TShuffleAsRead&) = delete;
    ~TShuffleAsRead();
    static bool Active();
};

// Gathers a cloud from `count` points decoded by `decode(index, point)` (false: a point not to
// take), in two passes: the first finds the centre and the colour scale, the second makes the
// floats, so far-off coordinates keep their precision around the centre.
class TPointCollector {
  public:
    explicit TPointCollector(const TPointLayout& layout)
        : layout_(layout), shuffle_(TShuffleAsRead::Active()) {}

    // Told, from the thread that decoded them, of points [first, last) decoded in a pass, a
    // large run at a time: a reader of a mapped file lets their bytes go from memory.
    void SetPassed(std::function<void(std::size_t first, std::size_t last)> passed) {
        passed_ = std::move(passed);
    }

    // Decodes the points in order, twice. More than kMaxCloudPoints fail as memory does.
    template <typename Decode>
    TPointCloud Collect(std::size_t count, Decode&& decode) {
        CheckCount(count);
        TSurvey survey;
        SurveyRange(0, count, decode, survey);
        Prepare(survey);
        StartBuckets(usable_);
        const std::size_t taken = TakeRange(0, count, 0, usable_, 0, decode);
        return Finished(taken == usable_ ? taken : TakeInOrder(count, decode));
    }

    // The same for a `decode` that reads any point at any time, from two threads at once: each
    // half of a large cloud on a thread of its own.
    template <typename Decode>
    TPointCloud CollectEach(std::size_t count, Decode&& decode) {
        CheckCount(count);
        if (count < PointCloudDetail::kLeastPointsForTwoThreads) {
            return Collect(count, decode);
        }
        const std::size_t half = count / 2;
        std::array<TSurvey, 2> surveys;
        PointCloudDetail::OnTwoThreads(true, [&](std::size_t part, std::size_t) {
            SurveyRange(part == 0 ? 0 : half, part == 0 ? half : count, decode, surveys[part]);
        });
        surveys[0].Add(surveys[1]);
        const std::size_t firstUsable = surveys[0].usable - surveys[1].usable;
        Prepare(surveys[0]);
        StartBuckets(firstUsable);
        std::array<std::size_t, 2> ends{};
        PointCloudDetail::OnTwoThreads(true, [&](std::size_t part, std::size_t) {
            ends[part] = part == 0 ? TakeRange(0, half, 0, firstUsable, 0, decode)
                                   : TakeRange(half, count, firstUsable, usable_, 1, decode);
        });
        // A decoder that gave fewer points the second time would leave a gap between the halves.
        const bool whole = ends[0] == firstUsable && ends[1] == usable_;
        return Finished(whole ? usable_ : TakeInOrder(count, decode));
    }

  private:
    // What the first pass finds.
    struct TSurvey {
        TModelBounds bounds;
        std::size_t usable = 0;
        std::size_t dropped = 0;
        float mostColour = 0;
        float leastIntensity = 0;
        float mostIntensity = 0;
        bool normalsUsable = true;

        void Add(const TSurvey& other);
    };

    template <typename Decode>
    void SurveyRange(std::size_t first, std::size_t last, Decode& decode, TSurvey& survey) const {
        TPoint point;
        for (std::size_t run = first; run < last; run += kPassedRun) {
            const std::size_t end = std::min(last, run + kPassedRun);
            for (std::size_t i = run; i < end; ++i) {
                if (decode(i, point)) {
                    Survey(point, survey);
                }
            }
            Passed(run, end);
        }
    }

    // Takes the usable points of [first, last) into the places from `at` up to `end`; the place
    // after the last taken.
    // Where buckets are made, each point goes to the next slot of its bucket among the slots of
    // its `part`.
    template <typename Decode>
    std::size_t TakeRange(std::size_t first, std::size_t last, std::size_t at, std::size_t end,
                          std::size_t part, Decode& decode) {
        TPoint point;
        std::vector<std::size_t> nextSlots;
        if (buckets_) {
            nextSlots = buckets_->FirstSlots(part);
        }
        for (std::size_t run = first; run < last && at < end; run += kPassedRun) {
            const std::size_t runEnd = std::min(last, run + kPassedRun);
            for (std::size_t i = run; i < runEnd && at < end; ++i) {
                if (decode(i, point) && Usable(point)) {
                    Take(point, buckets_ ? nextSlots[buckets_->Bucket(at)]++ : at);
                    ++at;
                }
            }
            Passed(run, runEnd);
        }
        return at;
    }

    // The points taken again in the file's order, without buckets: what a decoder that did not
    // give the same points twice leaves; the count taken.
    template <typename Decode>
    std::size_t TakeInOrder(std::size_t count, Decode& decode) {
        buckets_.reset();
        return TakeRange(0, count, 0, usable_, 0, decode);
    }

    static constexpr std::size_t kPassedRun = std::size_t(1) << 20;
    void Passed(std::size_t first, std::size_t last) const {
        if (passed_) {
            passed_(first, last);
        }
    }

    static void CheckCount(std::size_t count);
    static bool Usable(const TPoint& point);
    void Survey(const TPoint& point, TSurvey& survey) const;
    void Prepare(const TSurvey& survey);
    void Take(const TPoint& point, std::size_t at);
    void StartBuckets(std::size_t secondPart);
    TPointCloud Finished(std::size_t taken);

    TPointLayout layout_;
    TPointCloud cloud_;
    std::size_t usable_ = 0;
    float leastIntensity_ = 0;
    float mostIntensity_ = 0;
    float colourFactor_ = 1;
    bool greyFromIntensity_ = false;
    bool shuffle_ = false;
    std::optional<TPointBuckets> buckets_;
    std::function<void(std::size_t, std::size_t)> passed_;
};

// The readers, each over the file's bytes; nothing, with the reason, when the file shows no
// point.
// `release`, where given, is told of bytes of `bytes` read for the last time in a pass: a mapped
// file's pages can go from memory while the rest is read.
using TReleaseBytes = std::function<void(std::span<const char>)>;
std::optional<TPointCloud> ReadPlyPoints(std::span<const char> bytes, TPointReadError& error,
                                         const TReleaseBytes& release = {});
std::optional<TPointCloud> ReadTextPoints(std::span<const char> bytes, TPointReadError& error);
std::optional<TPointCloud> ReadPcdPoints(std::span<const char> bytes, TPointReadError& error);
std::optional<TPointCloud> ReadLasPoints(std::span<const char> bytes, TPointReadError& error,
                                         const TReleaseBytes& release = {});

// True for the extensions only point clouds use (".xyz", ".pcd", ".las", ...), lower case with
// the dot.
bool IsPointCloudExtension(const std::string& extension);
// The same without dots, for the lists of readable types.
std::vector<std::string> PointCloudExtensions();
// True for a PLY header (the file's first bytes) with vertices and no faces.
bool PlyHoldsOnlyPoints(std::string_view head);

// Reads the file as the import child does: the cloud as a model of one mesh without indices,
// centred (and with `fit` scaled to the wire cube). `error` and `warnings` as ImportModelFile
// gives them.
// The points of each cloud in a seeded random order: any first part of them is an even sample
// of the whole cloud, which is what a moving frame draws.
void ShuffleCloudPoints(TModel& model);

std::optional<TModel> ReadPointCloudFile(const std::string& path, bool fit, std::string& error,
                                         std::vector<std::string>& warnings);
