#include "foundation/picture_list.h"

#include <new>

#include "foundation/text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAllDigits(const std::string& text) {
    for (char c : text) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool IsNameCharacter(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

// The value of a text of digits, held at 0xFFFFFFFF when it is larger.
std::uint32_t DigitsValue(const std::string& digits) {
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

CVyPictureEntry::~CVyPictureEntry() {
    if (bitmap) m_source.DeleteBitmap(bitmap);
}

VyResult CVyPictureEntry::Load() {
    if (bitmap) return result = K_VYRES_FAIL;
    if (resourceId != 0) {
        return result = m_source.LoadResource(resourceId, width, height, bitmap) == K_VYRES_OK ? K_VYRES_OK
                                                                                              : K_VYRES_FAIL;
    }
    if (folder.empty() || fileName.empty()) return result = K_VYRES_FAIL;
    const std::string path = folder.back() == '\\' ? folder + fileName : folder + "\\" + fileName;
    std::uint64_t size = 0;
    if (!m_source.GetFileSize(path, size) || size > K_VYPICTURE_MAXFILESIZE) return result = K_VYRES_FAIL;
    if (m_source.LoadFile(path, width, height, bitmap) != K_VYRES_OK) return result = K_VYRES_FAIL;
    fileSize = static_cast<std::uint32_t>(size);
    return result = K_VYRES_OK;
}

VyResult CVyPictureList::CheckFileName(std::string& name, const std::string& fileName, const std::string& prefix) {
    if (fileName.empty()) return K_VYRES_FAIL;
    const std::size_t extension = fileName.find(".bmp");
    if (extension == std::string::npos) return K_VYRES_FAIL;
    const std::string stem = fileName.substr(0, extension);
    if (stem.size() < prefix.size() || VyToUpperCopy(stem.substr(0, prefix.size())) != VyToUpperCopy(prefix)) {
        return K_VYRES_FAIL;
    }
    const std::string rest = stem.substr(prefix.size());
    if (rest.empty() || rest.size() > K_VYPICTURE_MAXNAMELENGTH) return K_VYRES_FAIL;
    for (char c : rest) {
        if (!IsNameCharacter(c)) return K_VYRES_FAIL;
    }
    if (IsAllDigits(rest)) {
        const std::uint32_t value = DigitsValue(rest);
        if (value < 17 || value > 99) return K_VYRES_FAIL;
    }
    name = rest;
    return K_VYRES_OK;
}

VyResult CVyPictureList::ScanFolder(const std::string& folder, const std::string& prefix) {
    if (folder.empty() || prefix.empty()) return SetResult(K_VYRES_FAIL);
    std::vector<std::string> fileNames;
    if (m_source.FindFiles(folder + prefix + "*.bmp", K_VYPICTURELIST_MAXFILES, fileNames) != K_VYRES_OK ||
        fileNames.empty()) {
        return SetResult(K_VYRES_FAIL);
    }
    VyResult last = K_VYRES_FAIL;
    const std::size_t count = fileNames.size() < K_VYPICTURELIST_MAXFILES ? fileNames.size() : K_VYPICTURELIST_MAXFILES;
    for (std::size_t i = 0; i < count; ++i) {
        std::string name;
        last = CheckFileName(name, fileNames[i], prefix);
        if (last == K_VYRES_OK) {
            CVyPictureEntry* entry = nullptr;
            last = AddPicture(entry, name, folder, fileNames[i]);
        }
    }
    return SetResult(last);
}

VyResult CVyPictureList::AddPicture(CVyPictureEntry*& entry, const std::string& name, const std::string& folder,
                                    const std::string& fileName) {
    entry = nullptr;
    // The key is the name as stored, so "017" and "17" are the same picture.
    const bool numeric = IsAllDigits(name);
    const std::uint32_t number = numeric ? DigitsValue(name) : 0;
    const std::string key = numeric ? std::to_string(number) : name;
    if (m_entries.count(key) != 0) return SetResult(K_VYRES_FAIL);
    if (static_cast<std::uint64_t>(m_totalSize) + K_VYPICTURE_MAXFILESIZE > K_VYPICTURELIST_MAXTOTALSIZE) {
        return SetResult(K_VYRES_FULL);
    }
    std::unique_ptr<CVyPictureEntry> created(new (std::nothrow) CVyPictureEntry(m_source));
    if (!created) return SetResult(K_VYRES_NOMEMORY);
    created->number = number;
    created->name = key;
    created->folder = folder;
    created->fileName = fileName;
    if (created->Load() != K_VYRES_OK) return SetResult(K_VYRES_FAIL);
    m_totalSize += created->fileSize;
    entry = created.get();
    m_entries.emplace(key, std::move(created));
    return SetResult(K_VYRES_OK);
}

bool CVyPictureList::Contains(const std::string& name) const { return m_entries.count(name) != 0; }

CVyPictureEntry* CVyPictureList::Lookup(const std::string& name) const {
    const auto found = m_entries.find(name);
    return found == m_entries.end() ? nullptr : found->second.get();
}

VyResult CVyPictureList::RemoveAll() {
    m_entries.clear();
    m_totalSize = 0;
    return SetResult(K_VYRES_OK);
}
