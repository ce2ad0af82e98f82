// Feeds one buffer to every bitmap reader, as file and as resource, plain and compressed.
// The buffer is copied to an exactly-sized allocation so that any read past its end is seen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/bitmap_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bytes(data, data + size);
    for (teVyBitmapSource source : {K_VYBITMAP_FROMFILE, K_VYBITMAP_FROMRESOURCE}) {
        CVyBitmapHeader header;
        const std::uint8_t* rows = nullptr;
        if (VyLocatePlainBitmap(bytes.data(), bytes.size(), source, header, rows) == K_VYRES_OK) {
            // The rows handed to SetDIBits must lie inside the data.
            const std::uint8_t* end = rows + header.GetImageSize();
            if (rows < bytes.data() || end > bytes.data() + bytes.size() || header.GetImageSize() == 0) std::abort();
            volatile std::uint8_t last = end[-1];
            (void)last;
        }
        std::vector<std::uint8_t> pixels;
        if (VyDecodeCompressedBitmap(bytes.data(), bytes.size(), source, header, pixels) == K_VYRES_OK) {
            if (header.bitCount != 24 || pixels.size() != header.GetImageSize()) std::abort();
        }
    }
    return 0;
}
