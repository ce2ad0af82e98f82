// CVyBitmap: a device-dependent bitmap for the owner-drawn windows, loaded from a bitmap
// file or an RT_BITMAP resource, plain or in the run-length compressed form of
// foundation/bitmap_decoder.h.
//
// The object owns its bitmap handle and deletes it (DeleteObject) when it is destroyed or
// loads another one. Every load first lets go of the bitmap held before, so after a failed
// load the object holds none and width and height are 0. The bitmap is created compatible
// with the device context the caller passes (GetDC of its window, or GetDC(NULL)).
//
// Resources come from the module that holds this code (the provider DLL, or the program it
// is linked into).
//
// Windows only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/bitmap_decoder.h"
#include "result/result_codes.h"

class CVyBitmap {
public:
    CVyBitmap() = default;
    virtual ~CVyBitmap() { DeleteObject(); }
    CVyBitmap(const CVyBitmap&) = delete;
    CVyBitmap& operator=(const CVyBitmap&) = delete;

    HBITMAP GetHandle() const { return m_bitmap; }
    VyResult GetResult() const { return m_result; }
    std::int32_t GetWidth() const { return m_header.width; }
    std::int32_t GetHeight() const { return m_header.height; }
    std::uint16_t GetBitCount() const { return m_header.bitCount; }
    std::uint32_t GetStride() const { return m_header.stride; }

    // A plain .bmp file. Empty path 0x80000000; file cannot be opened 0x8000002D; empty or
    // larger than K_VYBITMAP_MAXDATASIZE 0x80000000; no memory for it 0x8000000D; header or
    // data refused, or the bitmap cannot be created or filled 0x80000000.
    VyResult LoadFromFile(const std::string& path, HDC dc);
    // A compressed file: as LoadFromFile; no memory for the pixels 0x80000006.
    VyResult LoadCompressedFromFile(const std::string& path, HDC dc);
    // A plain bitmap resource of the given type (RT_BITMAP) and name (MAKEINTRESOURCEA of an
    // identifier, or a name). Not found or unreadable 0x80000000; else as LoadFromFile.
    VyResult LoadFromResource(LPCSTR type, LPCSTR name, HDC dc);
    // A compressed bitmap resource; as LoadFromResource and LoadCompressedFromFile.
    VyResult LoadCompressedFromResource(LPCSTR type, LPCSTR name, HDC dc);

    // Deletes the bitmap, if any; width, height and the other header fields become 0.
    void DeleteObject();

private:
    VyResult SetResult(VyResult result) { return m_result = result; }
    VyResult ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data);
    VyResult LoadFromPath(const std::string& path, bool compressed, HDC dc);
    VyResult LoadFromModule(LPCSTR type, LPCSTR name, bool compressed, HDC dc);
    VyResult LoadFromData(const std::uint8_t* data, std::size_t size, teVyBitmapSource source, bool compressed,
                          HDC dc);

    VyResult m_result = K_VYRES_OK;
    HBITMAP m_bitmap = nullptr;
    CVyBitmapHeader m_header;
};
