// Loading a document from a file and saving a node's text to a file.
#include <cstdio>
#include <memory>
#include <new>

#include "xml/document.h"
#include "xml/file_store.h"

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Reads the whole file; false on a read error. Stops (tooLarge) past the parser's limit.
bool ReadAll(std::FILE* file, std::string& bytes, bool& tooLarge) {
    char chunk[64 * 1024];
    tooLarge = false;
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
        bytes.append(chunk, got);
        if (bytes.size() > K_VYXML_MAX_TEXT_BYTES) {
            tooLarge = true;
            return true;
        }
        if (got < sizeof chunk) return std::ferror(file) == 0;
    }
}

}  // namespace

VyResult CVyXMLDocument::LoadFromFile(const std::string& path) {
    FilePtr file(path.empty() ? nullptr : std::fopen(path.c_str(), "rb"));
    if (!file) return SetResult(K_VYRES_FILEOPEN);
    std::string bytes;
    bool tooLarge = false;
    try {
        // A folder opens on some systems but cannot be read: it is no file to load.
        if (!ReadAll(file.get(), bytes, tooLarge)) return SetResult(K_VYRES_FILEOPEN);
    } catch (const std::bad_alloc&) {
        return SetResult(K_VYRES_POINTER);
    }
    file.reset();
    if (tooLarge) return SetResult(K_VYRES_FAIL);
    if (bytes.empty()) return SetResult(K_VYRES_FILEEMPTY);
    // The text ends at the first zero byte; no byte-order mark or encoding is interpreted.
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    return Parse(bytes);
}

VyResult CVyXMLDocument::SaveToFile(const std::string& path, CVyXMLData* node) {
    if (!node) node = GetOrCreateRoot();
    if (!node || !IsListed(node)) return SetResult(K_VYRES_POINTER);
    const VyResult built = node->BuildText();
    VyResult result = built;
    if (VyFailed(built)) {
        // Nothing incomplete is ever written: the old file stays.
        m_errorText = "The document holds a node that cannot be written.";
    } else {
        result = VyXMLReplaceFile(path, node->GetText(), m_errorText);
    }
    if (node->GetKind() != K_VYXML_TEXT) node->ClearText();
    return SetResult(result);
}
