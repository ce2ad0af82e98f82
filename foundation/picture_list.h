// The picture list: small preview bitmaps found in a folder by a file-name pattern, kept by
// name. The configuration dialog scans its folder with the prefix "QuellTAPIvox_BMP_" when
// it opens, looks pictures up by name and empties the list when it closes.
//
// Naming rule (CheckFileName): the file name is cut before its first ".bmp" (case-
// sensitive); the rest must begin with the prefix (compared upper-cased) and what follows
// the prefix is the picture's name: 1 to 28 characters, each a letter, digit, '_' or '-'
// (the name is later used to build paths and keys, so nothing else gets through). A name of
// digits only must have a value from 17 to 99 and is kept as that number ("017" -> "17").
//
// Bounds: a picture file holds at most 32768 bytes, the list at most 6553600 bytes of
// pictures in all, and a folder scan examines at most 1001 files. Entries are walked in
// ascending byte order of their names.
//
// The bitmaps are loaded (LoadImageA, 80 × 42) and the folder searched (FindFirstFileA,
// FindNextFileA) through an IVyPictureSource, so the list's rules are tested with a fake;
// VySystemPictureSource is the Win32 form (picture_list_win32.cpp). The native build has no
// GDI: its system source finds and loads nothing.
//
// Platform-free: no Windows header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "result/result_codes.h"

// An HBITMAP, kept opaque so that this header needs no Windows header.
using VyBitmapHandle = void*;

constexpr const char* K_VYPICTURE_PREFIX = "QuellTAPIvox_BMP_";
constexpr std::int32_t K_VYPICTURE_WIDTH = 80;
constexpr std::int32_t K_VYPICTURE_HEIGHT = 42;
constexpr std::uint32_t K_VYPICTURE_MAXFILESIZE = 32768;
constexpr std::uint32_t K_VYPICTURELIST_MAXTOTALSIZE = 6553600;
constexpr std::size_t K_VYPICTURELIST_MAXFILES = 1001;
constexpr std::size_t K_VYPICTURE_MAXNAMELENGTH = 28;

class IVyPictureSource {
public:
    virtual ~IVyPictureSource() = default;

    // The names (without folder) of at most maxFiles files matching the pattern, in the
    // order found. 0, or 0x80000000 when the search finds nothing or fails.
    virtual VyResult FindFiles(const std::string& pattern, std::size_t maxFiles,
                               std::vector<std::string>& fileNames) = 0;
    // True with the size of an existing file; false when it does not exist or is no file.
    virtual bool GetFileSize(const std::string& path, std::uint64_t& size) = 0;
    // A bitmap of a file, or of a resource identifier of the resource module, scaled to
    // width × height; 0, or 0x80000000 with bitmap null.
    virtual VyResult LoadFile(const std::string& path, std::int32_t width, std::int32_t height,
                              VyBitmapHandle& bitmap) = 0;
    virtual VyResult LoadResource(std::uint32_t resourceId, std::int32_t width, std::int32_t height,
                                  VyBitmapHandle& bitmap) = 0;
    // Frees a bitmap returned by LoadFile or LoadResource.
    virtual void DeleteBitmap(VyBitmapHandle bitmap) = 0;
};

// The platform's picture source; lives for the whole process.
IVyPictureSource& VySystemPictureSource();

// One picture. It owns its bitmap and frees it through its source when it goes.
class CVyPictureEntry {
public:
    explicit CVyPictureEntry(IVyPictureSource& source) : m_source(source) {}
    ~CVyPictureEntry();
    CVyPictureEntry(const CVyPictureEntry&) = delete;
    CVyPictureEntry& operator=(const CVyPictureEntry&) = delete;

    // Loads the bitmap: from the resource identifier when it is not 0, else from folder and
    // file name (joined with "\" unless the folder ends in one); the file must exist and
    // hold at most 32768 bytes, and its size becomes fileSize. 0x80000000 on every failure,
    // also when the entry holds a bitmap already.
    VyResult Load();

    VyResult result = K_VYRES_OK;
    VyBitmapHandle bitmap = nullptr;
    std::uint32_t number = 0;  // the value of an all-digit name, else 0
    std::string name;
    std::uint32_t resourceId = 0;  // 0: load from the file
    std::string folder;
    std::string fileName;
    std::uint32_t fileSize = 0;
    std::int32_t width = K_VYPICTURE_WIDTH;
    std::int32_t height = K_VYPICTURE_HEIGHT;
    std::uint32_t flag = 0;

private:
    IVyPictureSource& m_source;
};

class CVyPictureList {
    using Map = std::map<std::string, std::unique_ptr<CVyPictureEntry>>;

public:
    // The source must outlive the list.
    explicit CVyPictureList(IVyPictureSource& source = VySystemPictureSource()) : m_source(source) {}
    ~CVyPictureList() = default;
    CVyPictureList(const CVyPictureList&) = delete;
    CVyPictureList& operator=(const CVyPictureList&) = delete;

    VyResult GetResult() const { return m_result; }
    // Bytes of all loaded picture files.
    std::uint32_t GetTotalSize() const { return m_totalSize; }
    std::size_t GetCount() const { return m_entries.size(); }

    // Adds every picture of folder + prefix + "*.bmp" (no separator put between: folder
    // ends in "\") that passes the naming rule. Empty folder or prefix 0x80000000; else the
    // result of the last file examined (its naming rule or AddPicture), 0x80000000 when
    // none is found.
    VyResult ScanFolder(const std::string& folder, const std::string& prefix);
    // The naming rule: 0 and name = the picture's name, or 0x80000000 (name unchanged).
    static VyResult CheckFileName(std::string& name, const std::string& fileName, const std::string& prefix);
    // Loads the picture file and keeps it under name. An all-digit name (also an empty one)
    // is kept as its number, written back in decimal. Name present 0x80000000; no room for
    // another 32768-byte picture 0x80000026; no memory 0x80000006; load failed 0x80000000.
    // entry = the stored entry (owned by the list), or null on failure.
    VyResult AddPicture(CVyPictureEntry*& entry, const std::string& name, const std::string& folder,
                        const std::string& fileName);
    bool Contains(const std::string& name) const;
    // The entry of name, or null.
    CVyPictureEntry* Lookup(const std::string& name) const;
    // Deletes every entry and their bitmaps; the total size becomes 0.
    VyResult RemoveAll();

private:
    VyResult SetResult(VyResult result) { return m_result = result; }

    IVyPictureSource& m_source;
    Map m_entries;
    VyResult m_result = K_VYRES_OK;
    std::uint32_t m_totalSize = 0;
};
