#include "foundation/bitmap_win32.h"

#include <new>

#include "platform/handle.h"
#include "platform/module_win32.h"

namespace {

// A loaded resource, released when it goes out of scope.
class CVyLockedResource {
public:
    CVyLockedResource(LPCSTR type, LPCSTR name) {
        const HMODULE module = VyCurrentModule();
        const HRSRC info = module ? FindResourceA(module, name, type) : nullptr;
        if (!info) return;
        m_loaded = LoadResource(module, info);
        m_data = m_loaded ? static_cast<const std::uint8_t*>(LockResource(m_loaded)) : nullptr;
        m_size = m_data ? SizeofResource(module, info) : 0;
    }
    ~CVyLockedResource() {
        if (m_loaded) FreeResource(m_loaded);
    }
    CVyLockedResource(const CVyLockedResource&) = delete;
    CVyLockedResource& operator=(const CVyLockedResource&) = delete;

    const std::uint8_t* GetData() const { return m_data; }
    std::size_t GetSize() const { return m_size; }

private:
    HGLOBAL m_loaded = nullptr;
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
};

}  // namespace

void CVyBitmap::DeleteObject() {
    if (m_bitmap) ::DeleteObject(m_bitmap);
    m_bitmap = nullptr;
    m_header = CVyBitmapHeader();
}

VyResult CVyBitmap::ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& data) {
    if (path.empty()) return K_VYRES_FAIL;
    CVyHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return K_VYRES_FILEREAD;
    LARGE_INTEGER length;
    if (!GetFileSizeEx(file.Get(), &length)) return K_VYRES_FAIL;
    if (length.QuadPart <= 0 || length.QuadPart > K_VYBITMAP_MAXDATASIZE) return K_VYRES_FAIL;
    const auto size = static_cast<DWORD>(length.QuadPart);
    try {
        data.resize(size);
    } catch (const std::bad_alloc&) {
        return K_VYRES_POINTER;
    }
    DWORD read = 0;
    if (!::ReadFile(file.Get(), data.data(), size, &read, nullptr) || read != size) return K_VYRES_FAIL;
    return K_VYRES_OK;
}

VyResult CVyBitmap::LoadFromData(const std::uint8_t* data, std::size_t size, teVyBitmapSource source,
                                 bool compressed, HDC dc) {
    CVyBitmapHeader header;
    const std::uint8_t* rows = nullptr;
    std::vector<std::uint8_t> pixels;
    const VyResult decoded = compressed ? VyDecodeCompressedBitmap(data, size, source, header, pixels)
                                        : VyLocatePlainBitmap(data, size, source, header, rows);
    if (decoded != K_VYRES_OK) return decoded;
    if (compressed) rows = pixels.data();

    const HBITMAP bitmap = CreateCompatibleBitmap(dc, header.width, header.height);
    if (!bitmap) return K_VYRES_FAIL;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = header.width;
    info.bmiHeader.biHeight = header.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = header.bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = header.GetImageSize();
    // A bitmap whose rows were not taken is not handed out as if it held the image.
    if (SetDIBits(dc, bitmap, 0, static_cast<UINT>(header.height), rows, &info, DIB_RGB_COLORS) == 0) {
        ::DeleteObject(bitmap);
        return K_VYRES_FAIL;
    }
    m_bitmap = bitmap;
    m_header = header;
    return K_VYRES_OK;
}

VyResult CVyBitmap::LoadFromPath(const std::string& path, bool compressed, HDC dc) {
    DeleteObject();
    std::vector<std::uint8_t> data;
    const VyResult read = ReadWholeFile(path, data);
    if (read != K_VYRES_OK) return SetResult(read);
    return SetResult(LoadFromData(data.data(), data.size(), K_VYBITMAP_FROMFILE, compressed, dc));
}

VyResult CVyBitmap::LoadFromModule(LPCSTR type, LPCSTR name, bool compressed, HDC dc) {
    DeleteObject();
    const CVyLockedResource resource(type, name);
    if (!resource.GetData()) return SetResult(K_VYRES_FAIL);
    return SetResult(LoadFromData(resource.GetData(), resource.GetSize(), K_VYBITMAP_FROMRESOURCE, compressed, dc));
}

VyResult CVyBitmap::LoadFromFile(const std::string& path, HDC dc) { return LoadFromPath(path, false, dc); }

VyResult CVyBitmap::LoadCompressedFromFile(const std::string& path, HDC dc) { return LoadFromPath(path, true, dc); }

VyResult CVyBitmap::LoadFromResource(LPCSTR type, LPCSTR name, HDC dc) {
    return LoadFromModule(type, name, false, dc);
}

VyResult CVyBitmap::LoadCompressedFromResource(LPCSTR type, LPCSTR name, HDC dc) {
    return LoadFromModule(type, name, true, dc);
}
