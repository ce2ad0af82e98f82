// Loading a document from a file and saving a node's text to a file.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "xml/document.h"
#include "xml/file_store.h"
#include "xml/text_place.h"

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

bool StartsWithUtf16Mark(const std::string& bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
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
    // The text is single-byte: a file in UTF-16 or holding a zero byte is refused whole
    // rather than read up to its first zero byte, which would silently lose the rest.
    if (StartsWithUtf16Mark(bytes)) {
        m_errorText = "The file is UTF-16 text (it starts with a byte-order mark); only single-byte text is read.";
        return SetResult(K_VYRES_FAIL);
    }
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) {
        m_errorText = VyTextPlace(bytes, zero) + ": the file holds a zero byte.";
        return SetResult(K_VYRES_FAIL);
    }
    return Parse(bytes);
}

VyResult CVyXMLDocument::SaveToFile(const std::string& path, CVyXMLData* node) {
    if (!node) node = GetOrCreateRoot();
    if (!node || !IsListed(node)) return SetResult(K_VYRES_POINTER);
    const VyResult built = node->BuildText();
    VyResult result = built;
    const std::size_t zero = VyFailed(built) ? std::string::npos : node->GetText().find('\0');
    if (VyFailed(built)) {
        // Nothing incomplete is ever written: the old file stays.
        m_errorText = "The document holds a node that cannot be written.";
    } else if (zero != std::string::npos) {
        // The loader refuses a file with a zero byte, so writing one would lose the whole
        // file on the next start: the old file stays.
        result = K_VYRES_FAIL;
        m_errorText = VyTextPlace(node->GetText(), zero) + ": a value holds a zero byte; the file was not written.";
    } else {
        result = VyXMLReplaceFile(path, node->GetText(), m_errorText);
    }
    if (node->GetKind() != K_VYXML_TEXT) node->ClearText();
    return SetResult(result);
}
