// Host stand-in of the picture source for the native build, which has no GDI: it finds no
// files and loads no bitmaps.
#include "foundation/picture_list.h"

namespace {

class CVyNativePictureSource : public IVyPictureSource {
public:
    VyResult FindFiles(const std::string&, std::size_t, std::vector<std::string>&) override { return K_VYRES_FAIL; }
    bool GetFileSize(const std::string&, std::uint64_t&) override { return false; }
    VyResult LoadFile(const std::string&, std::int32_t, std::int32_t, VyBitmapHandle& bitmap) override {
        bitmap = nullptr;
        return K_VYRES_FAIL;
    }
    VyResult LoadResource(std::uint32_t, std::int32_t, std::int32_t, VyBitmapHandle& bitmap) override {
        bitmap = nullptr;
        return K_VYRES_FAIL;
    }
    void DeleteBitmap(VyBitmapHandle) override {}
};

}  // namespace

IVyPictureSource& VySystemPictureSource() {
    static CVyNativePictureSource source;
    return source;
}
