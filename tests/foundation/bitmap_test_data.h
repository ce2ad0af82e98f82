// Bitmap bytes for the bitmap tests: plain and compressed bitmaps built from explicit
// tokens, and the 7 × 3 test image whose pixels the tests know.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vytest {

// One token of a stream: the byte value written run times.
struct BitmapToken {
    std::uint32_t run;
    std::uint8_t value;
};

class BitWriter {
public:
    // The low n bits of value, lowest first.
    void Write(unsigned n, std::uint32_t value) {
        for (unsigned i = 0; i < n; ++i, ++m_bits) {
            if (m_bits % 8 == 0) m_bytes.push_back(0);
            if ((value >> i) & 1u) m_bytes.back() |= static_cast<std::uint8_t>(1u << (m_bits % 8));
        }
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_bits = 0;
};

inline std::vector<std::uint8_t> EncodeStream(const std::vector<BitmapToken>& tokens) {
    BitWriter writer;
    for (const BitmapToken& token : tokens) {
        if (token.run == 1) {
            writer.Write(1, 0);
        } else if (token.run <= 17) {
            writer.Write(1, 1);
            writer.Write(1, 0);
            writer.Write(4, token.run - 2);
        } else {
            writer.Write(1, 1);
            writer.Write(1, 1);
            writer.Write(7, token.run - 18);
        }
        writer.Write(8, token.value);
    }
    return writer.Bytes();
}

inline void PutU16(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    out[at] = static_cast<std::uint8_t>(value);
    out[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, value);
}

// A 40-byte image header.
inline std::vector<std::uint8_t> ImageHeader(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                                             std::uint32_t imageSize) {
    std::vector<std::uint8_t> header(40, 0);
    PutU32(header, 0, 40);
    PutU32(header, 4, static_cast<std::uint32_t>(width));
    PutU32(header, 8, static_cast<std::uint32_t>(height));
    PutU16(header, 12, 1);
    PutU16(header, 14, bitCount);
    PutU32(header, 20, imageSize);
    return header;
}

// The 14-byte file header of a file of fileSize bytes whose pixels start at 54.
inline std::vector<std::uint8_t> FileHeader(std::uint32_t fileSize) {
    std::vector<std::uint8_t> header(14, 0);
    header[0] = 'B';
    header[1] = 'M';
    PutU32(header, 2, fileSize);
    PutU32(header, 10, 54);
    return header;
}

inline std::vector<std::uint8_t> Concat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A plain bitmap (file form with its file header, else resource form) holding rows.
inline std::vector<std::uint8_t> PlainBitmap(bool asFile, std::int32_t width, std::int32_t height,
                                             std::uint16_t bitCount, const std::vector<std::uint8_t>& rows) {
    std::vector<std::uint8_t> body =
        Concat(ImageHeader(width, height, bitCount, static_cast<std::uint32_t>(rows.size())), rows);
    if (!asFile) return body;
    return Concat(FileHeader(static_cast<std::uint32_t>(14 + body.size())), body);
}

// The stream block of three streams, with their true lengths and token counts.
inline std::vector<std::uint8_t> StreamBlock(const std::array<std::vector<BitmapToken>, 3>& streams) {
    std::array<std::vector<std::uint8_t>, 3> encoded;
    std::vector<std::uint8_t> block;
    for (int k = 0; k < 3; ++k) {
        encoded[k] = EncodeStream(streams[k]);
        AppendU32(block, static_cast<std::uint32_t>(encoded[k].size()));
        AppendU32(block, static_cast<std::uint32_t>(streams[k].size()));
    }
    for (int k = 0; k < 3; ++k) block = Concat(block, encoded[k]);
    return block;
}

// A compressed bitmap: an outer 24-bit bitmap header whose pixel area carries the inner
// header of width × height × bitCount and the stream block.
inline std::vector<std::uint8_t> CompressedBitmap(bool asFile, std::int32_t width, std::int32_t height,
                                                  std::uint16_t bitCount, const std::vector<std::uint8_t>& block) {
    const std::vector<std::uint8_t> payload = Concat(ImageHeader(width, height, bitCount, 0), block);
    const auto outerWidth = static_cast<std::int32_t>((payload.size() + 2) / 3);
    return PlainBitmap(asFile, outerWidth, 1, 24, payload);
}

// The 7 × 3 test image, rows from the bottom up. Its streams use every token form: single
// bytes, short runs (2..17) and a long run (18..145).
constexpr std::int32_t K_TEST_WIDTH = 7;
constexpr std::int32_t K_TEST_HEIGHT = 3;
constexpr std::size_t K_TEST_STRIDE = 24;  // 21 bytes of pixels and 3 of padding

inline std::array<std::vector<BitmapToken>, 3> TestImageStreams() {
    return {{
        {{1, 0x11}, {14, 0x22}, {6, 0x66}},                  // blue
        {{21, 0x55}},                                        // green
        {{1, 0x01}, {1, 0x02}, {17, 0x03}, {1, 0x04}, {1, 0x05}},  // red
    }};
}

// Pixel i (0 is the bottom left, counting along rows) as 0x00RRGGBB.
inline std::uint32_t TestImagePixel(std::size_t i) {
    const std::uint32_t blue = i == 0 ? 0x11 : i < 15 ? 0x22 : 0x66;
    const std::uint32_t green = 0x55;
    const std::uint32_t red = i == 0 ? 0x01 : i == 1 ? 0x02 : i < 19 ? 0x03 : i == 19 ? 0x04 : 0x05;
    return red << 16 | green << 8 | blue;
}

inline std::vector<std::uint8_t> TestImageCompressed(bool asFile) {
    return CompressedBitmap(asFile, K_TEST_WIDTH, K_TEST_HEIGHT, 24, StreamBlock(TestImageStreams()));
}

}  // namespace vytest
