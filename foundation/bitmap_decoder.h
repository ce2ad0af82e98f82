// Reading the bitmaps of the owner-drawn windows: header checks and the plain and
// run-length-compressed pixel data, ready to hand to SetDIBits.
//
// Bitmap files come from the themes and images folders, so every size, sign, bit depth,
// offset and run length is checked against the data before it is used: a crafted or
// truncated bitmap is refused with 0x80000000 and nothing is read past the end of the data
// or written past the end of the pixel buffer.
//
// Where the data lies (offsets in bytes; the pixel offset of the file header is not
// consulted):
//   source        plain: header / pixel rows    compressed: inner header / stream block
//   .bmp file           14 / 54                              54 / 94
//   RT_BITMAP           0 / 40                              40 / 80
// A compressed bitmap is an outer bitmap whose pixel area carries a second 40-byte image
// header describing the real image, then the stream block: six little-endian 32-bit words
// (byte length and token count of stream 0, of stream 1, of stream 2), then the three bit
// streams back to back. Stream k fills byte k (0 blue, 1 green, 2 red) of every 24-bit
// pixel, row after row from the bottom row up, skipping the row padding.
//
// Stream tokens, bits read least significant bit of each byte first, the first bit of an
// n-bit field being its lowest bit:
//   1 bit run flag: 0 -> run length 1;
//   1 -> 1 bit long flag: 1 -> 7 bits, run length value + 18 (18..145),
//                         0 -> 4 bits, run length value + 2 (2..17);
//   8 bits: the byte written run-length times.
// Pixels that no token reaches stay 0.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "result/result_codes.h"

enum teVyBitmapSource : std::uint32_t {
    K_VYBITMAP_FROMFILE = 0,      // a .bmp file: the 14-byte file header comes first
    K_VYBITMAP_FROMRESOURCE = 1,  // an RT_BITMAP resource: starts with the image header
};

constexpr std::int32_t K_VYBITMAP_MAXEXTENT = 1000;  // largest width and height
constexpr std::uint32_t K_VYBITMAP_HEADERSIZE = 40;  // BITMAPINFOHEADER
// Largest bitmap file read: the largest plain image (1000 × 1000 at 32 bits) or compressed
// one (three streams of 9-bit tokens, one a pixel) with its headers fits well inside.
constexpr std::uint32_t K_VYBITMAP_MAXDATASIZE = 8u * 1024u * 1024u;

// The image header fields in use. All 0 when a header or its bitmap was refused.
struct CVyBitmapHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t headerSize = 0;  // bytes of the image header (40) once accepted
    std::uint32_t stride = 0;      // bytes a row: width × bitCount / 8, rounded up to 4

    // Bytes of all pixel rows: stride × height.
    std::uint32_t GetImageSize() const { return stride * static_cast<std::uint32_t>(height); }
};

// Reads the image header at offset: width at +4 and height at +8 (signed, each 1 to 1000),
// bit count at +14 (16, 24 or 32). Result 0 and header filled; 0x80000000 (header cleared)
// when refused or when the 40 header bytes do not lie inside the data.
VyResult VyReadBitmapHeader(const std::uint8_t* data, std::size_t size, std::size_t offset,
                            CVyBitmapHeader& header);

// A plain bitmap: header checked, rows = its pixel rows inside data (stride × height bytes).
// 0x80000000 (rows null) when refused or when the data is too short for the rows.
VyResult VyLocatePlainBitmap(const std::uint8_t* data, std::size_t size, teVyBitmapSource source,
                             CVyBitmapHeader& header, const std::uint8_t*& rows);

// A compressed bitmap: inner header checked and required to describe 24-bit pixels, then
// the three streams decoded into pixels (resized to stride × height bytes, zeroed first).
// 0x80000000 when the header is refused, a stream does not lie inside the data, a stream
// ends before its last token or a run goes past the last pixel; 0x80000006 when the pixel
// buffer cannot be allocated.
VyResult VyDecodeCompressedBitmap(const std::uint8_t* data, std::size_t size, teVyBitmapSource source,
                                  CVyBitmapHeader& header, std::vector<std::uint8_t>& pixels);
