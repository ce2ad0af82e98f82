#include "foundation/bitmap_decoder.h"

#include <new>

namespace {

struct CVyDataLayout {
    std::size_t headerOffset;
    std::size_t dataOffset;  // pixel rows (plain) or stream block (compressed)
};

CVyDataLayout PlainLayout(teVyBitmapSource source) {
    return source == K_VYBITMAP_FROMFILE ? CVyDataLayout{14, 54} : CVyDataLayout{0, 40};
}

CVyDataLayout CompressedLayout(teVyBitmapSource source) {
    return source == K_VYBITMAP_FROMFILE ? CVyDataLayout{54, 94} : CVyDataLayout{40, 80};
}

std::uint32_t ReadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// True when [offset, offset + length) lies inside size bytes.
bool Inside(std::size_t size, std::uint64_t offset, std::uint64_t length) {
    return offset <= size && length <= size - offset;
}

// LSB-first reader over one stream that never reads past its end.
class CVyBitReader {
public:
    CVyBitReader(const std::uint8_t* data, std::size_t size)
        : m_data(data), m_bitsLeft(static_cast<std::uint64_t>(size) * 8) {}

    // value = the next n bits (n <= 8), first bit lowest; false when the stream has ended.
    bool Read(unsigned n, std::uint32_t& value) {
        if (n > m_bitsLeft) return false;
        value = 0;
        for (unsigned i = 0; i < n; ++i) {
            const std::uint32_t bit = (m_data[m_bitPos >> 3] >> (m_bitPos & 7)) & 1u;
            value |= bit << i;
            ++m_bitPos;
        }
        m_bitsLeft -= n;
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::uint64_t m_bitsLeft;
    std::uint64_t m_bitPos = 0;
};

// Decodes one stream into byte `channel` of every pixel. False when the stream ends before
// its last token or a run goes past the last pixel.
bool DecodeStream(const std::uint8_t* stream, std::size_t length, std::uint32_t tokens, std::size_t channel,
                  const CVyBitmapHeader& header, std::vector<std::uint8_t>& pixels) {
    CVyBitReader reader(stream, length);
    const auto width = static_cast<std::uint32_t>(header.width);
    const std::uint64_t pixelCount = static_cast<std::uint64_t>(width) * static_cast<std::uint32_t>(header.height);
    const std::size_t padding = width % 4;  // stride - 3 × width for 24-bit rows
    std::uint64_t written = 0;
    std::size_t pos = channel;
    std::uint32_t column = 0;
    // Every token writes at least one pixel, so the loop ends after at most pixelCount
    // tokens whatever count the block claims.
    for (std::uint32_t t = 0; t < tokens; ++t) {
        std::uint32_t isRun = 0, isLong = 0, field = 0, value = 0;
        std::uint32_t run = 1;
        if (!reader.Read(1, isRun)) return false;
        if (isRun) {
            if (!reader.Read(1, isLong)) return false;
            if (!reader.Read(isLong ? 7 : 4, field)) return false;
            run = field + (isLong ? 18 : 2);
        }
        if (!reader.Read(8, value)) return false;
        if (run > pixelCount - written) return false;
        written += run;
        for (std::uint32_t i = 0; i < run; ++i) {
            pixels[pos] = static_cast<std::uint8_t>(value);
            pos += 3;
            if (++column == width) {
                column = 0;
                pos += padding;
            }
        }
    }
    return true;
}

VyResult Refuse(CVyBitmapHeader& header) {
    header = CVyBitmapHeader();
    return K_VYRES_FAIL;
}

}  // namespace

VyResult VyReadBitmapHeader(const std::uint8_t* data, std::size_t size, std::size_t offset,
                            CVyBitmapHeader& header) {
    if (!data || !Inside(size, offset, K_VYBITMAP_HEADERSIZE)) return Refuse(header);
    const std::uint8_t* p = data + offset;
    const auto width = static_cast<std::int32_t>(ReadU32(p + 4));
    const auto height = static_cast<std::int32_t>(ReadU32(p + 8));
    const std::uint16_t bitCount = ReadU16(p + 14);
    // Zero and negative sizes (a top-down image) are refused with the oversized ones: the
    // row arithmetic below and SetDIBits' row count take them as positive.
    if (width < 1 || width > K_VYBITMAP_MAXEXTENT || height < 1 || height > K_VYBITMAP_MAXEXTENT) {
        return Refuse(header);
    }
    if (bitCount != 16 && bitCount != 24 && bitCount != 32) return Refuse(header);
    header.width = width;
    header.height = height;
    header.bitCount = bitCount;
    header.headerSize = K_VYBITMAP_HEADERSIZE;
    header.stride = (static_cast<std::uint32_t>(width) * (bitCount / 8) + 3) & ~3u;
    return K_VYRES_OK;
}

VyResult VyLocatePlainBitmap(const std::uint8_t* data, std::size_t size, teVyBitmapSource source,
                             CVyBitmapHeader& header, const std::uint8_t*& rows) {
    rows = nullptr;
    const CVyDataLayout layout = PlainLayout(source);
    if (VyReadBitmapHeader(data, size, layout.headerOffset, header) != K_VYRES_OK) return K_VYRES_FAIL;
    if (!Inside(size, layout.dataOffset, header.GetImageSize())) return Refuse(header);
    rows = data + layout.dataOffset;
    return K_VYRES_OK;
}

VyResult VyDecodeCompressedBitmap(const std::uint8_t* data, std::size_t size, teVyBitmapSource source,
                                  CVyBitmapHeader& header, std::vector<std::uint8_t>& pixels) {
    const CVyDataLayout layout = CompressedLayout(source);
    if (VyReadBitmapHeader(data, size, layout.headerOffset, header) != K_VYRES_OK) return K_VYRES_FAIL;
    // The streams carry three bytes a pixel; any other depth would mis-stride the rows.
    if (header.bitCount != 24) return Refuse(header);
    if (!Inside(size, layout.dataOffset, 24)) return Refuse(header);

    const std::uint8_t* block = data + layout.dataOffset;
    const std::uint64_t length0 = ReadU32(block);
    const std::uint32_t tokens0 = ReadU32(block + 4);
    const std::uint64_t length1 = ReadU32(block + 8);
    const std::uint32_t tokens1 = ReadU32(block + 12);
    const std::uint32_t tokens2 = ReadU32(block + 20);
    const std::uint64_t start0 = layout.dataOffset + 24;
    const std::uint64_t start1 = start0 + length0;
    const std::uint64_t start2 = start1 + length1;
    // Stream 2's own length is not needed: it runs to the end of the data.
    if (!Inside(size, start0, length0) || !Inside(size, start1, length1) || start2 > size) {
        return Refuse(header);
    }

    try {
        pixels.assign(header.GetImageSize(), 0);
    } catch (const std::bad_alloc&) {
        header = CVyBitmapHeader();
        return K_VYRES_NOMEMORY;
    }
    const auto length2 = static_cast<std::size_t>(size - start2);
    const bool decoded =
        DecodeStream(data + start0, static_cast<std::size_t>(length0), tokens0, 0, header, pixels) &&
        DecodeStream(data + start1, static_cast<std::size_t>(length1), tokens1, 1, header, pixels) &&
        DecodeStream(data + start2, length2, tokens2, 2, header, pixels);
    if (!decoded) {
        pixels.clear();
        return Refuse(header);
    }
    return K_VYRES_OK;
}
