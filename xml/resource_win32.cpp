// Loading a document from a resource of the module that holds this code (the provider DLL
// or the program it is linked into), not of the process's main program.
#include <windows.h>

#include <string>

#include "platform/module_win32.h"
#include "xml/document.h"

VyResult CVyXMLDocument::LoadFromResource(const char* typeName, const char* resourceName) {
    if (!typeName || !resourceName) return SetResult(K_VYRES_POINTER);
    const HMODULE module = VyCurrentModule();
    const HRSRC info = module ? FindResourceA(module, resourceName, typeName) : nullptr;
    if (!info) return SetResult(K_VYRES_FILEOPEN);
    const HGLOBAL loaded = LoadResource(module, info);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return SetResult(K_VYRES_FILEEMPTY);
    const DWORD size = SizeofResource(module, info);
    std::string text(static_cast<const char*>(bytes), size);
    // As with files, the text ends at the first zero byte.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return Parse(text);
}
