// A libFuzzer target for one image decoder (FUZZ_DECODER), fed the input's bytes directly.
// A decode must either refuse or deliver a whole picture.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "scene/ImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::optional<TDecodedImage> image =
        FUZZ_DECODER(std::span<const std::uint8_t>(data, size));
    if (!image) {
        return 0;
    }
    if (image->Pixels == nullptr || image->Width < 1 || image->Height < 1 ||
        image->Width > MaxImageSide || image->Height > MaxImageSide) {
        std::abort();
    }
    // Touches both ends of the buffer: a picture shorter than its size shows here.
    volatile std::uint8_t sum =
        image->Pixels[0] + image->Pixels[std::size_t(image->PixelBytes() - 1)];
    (void)sum;
    return 0;
}
