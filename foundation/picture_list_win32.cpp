// The Win32 picture source: FindFirstFileA / FindNextFileA for the folder search,
// LoadImageA for the bitmaps.
#include <windows.h>

#include "foundation/picture_list.h"
#include "platform/module_win32.h"

namespace {

class CVyFindHandle {
public:
    explicit CVyFindHandle(HANDLE handle) : m_handle(handle) {}
    ~CVyFindHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) FindClose(m_handle);
    }
    CVyFindHandle(const CVyFindHandle&) = delete;
    CVyFindHandle& operator=(const CVyFindHandle&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

class CVyWin32PictureSource : public IVyPictureSource {
public:
    VyResult FindFiles(const std::string& pattern, std::size_t maxFiles, std::vector<std::string>& fileNames) override {
        WIN32_FIND_DATAA found;
        const CVyFindHandle search(FindFirstFileA(pattern.c_str(), &found));
        if (search.Get() == INVALID_HANDLE_VALUE) return K_VYRES_FAIL;
        do {
            fileNames.push_back(found.cFileName);
        } while (fileNames.size() < maxFiles && FindNextFileA(search.Get(), &found));
        return K_VYRES_OK;
    }

    bool GetFileSize(const std::string& path, std::uint64_t& size) override {
        WIN32_FILE_ATTRIBUTE_DATA attributes;
        if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) return false;
        if (attributes.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
        size = (static_cast<std::uint64_t>(attributes.nFileSizeHigh) << 32) | attributes.nFileSizeLow;
        return true;
    }

    VyResult LoadFile(const std::string& path, std::int32_t width, std::int32_t height,
                      VyBitmapHandle& bitmap) override {
        bitmap = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, width, height, LR_LOADFROMFILE);
        return bitmap ? K_VYRES_OK : K_VYRES_FAIL;
    }

    VyResult LoadResource(std::uint32_t resourceId, std::int32_t width, std::int32_t height,
                          VyBitmapHandle& bitmap) override {
        const HMODULE module = VyCurrentModule();
        bitmap = module ? LoadImageA(module, MAKEINTRESOURCEA(resourceId), IMAGE_BITMAP, width, height,
                                     LR_DEFAULTCOLOR)
                        : nullptr;
        return bitmap ? K_VYRES_OK : K_VYRES_FAIL;
    }

    void DeleteBitmap(VyBitmapHandle bitmap) override { DeleteObject(static_cast<HBITMAP>(bitmap)); }
};

}  // namespace

IVyPictureSource& VySystemPictureSource() {
    static CVyWin32PictureSource source;
    return source;
}
