/*
 * Turns the body of a CSTA post into a request name with a flat list of leaf texts, and builds the
 * XML answer to it. ParseCsta sets up COM for the calling thread; Parse then loads the document,
 * wants an Envelope at its root and takes the first element found in a Body, which CollectLeaves
 * flattens. Element names are compared and stored without their namespace prefix, so the sender
 * may choose its prefixes freely.
 */
#include "sim_csta_win32.h"

#include <windows.h>
#include <objbase.h>
#include <msxml2.h>

namespace simphone {

namespace {

// Releases a COM pointer when it goes.
template <typename T>
class Held {
public:
    Held() = default;
    ~Held() {
        if (m_p != nullptr) m_p->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    // For COM out parameters. The holder must still be empty: a pointer already in it would be
    // overwritten without its Release.
    T** operator&() { return &m_p; }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }

private:
    T* m_p = nullptr;
};

// Takes over the BSTR: it is freed here, so a caller must not touch it again. A null BSTR gives an
// empty string.
std::string Narrow(BSTR text) {
    if (text == nullptr) return std::string();
    const int length = ::SysStringLen(text);
    // This call only measures. As the length is passed explicitly, no terminator is counted and
    // the string gets just the text's UTF-8 bytes.
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, length, &out[0], size, nullptr, nullptr);
    ::SysFreeString(text);
    return out;
}

std::string BaseName(IXMLDOMNode* node) {
    BSTR name = nullptr;
    node->get_baseName(&name);
    return Narrow(name);
}

bool IsElement(IXMLDOMNode* node) {
    DOMNodeType type = NODE_INVALID;
    node->get_nodeType(&type);
    return type == NODE_ELEMENT;
}

// The element children of a node, each with a reference of its own.
std::vector<IXMLDOMNode*> Elements(IXMLDOMNode* parent) {
    // The caller owns the references in the result and has to give them back through Release.
    std::vector<IXMLDOMNode*> found;
    Held<IXMLDOMNodeList> children;
    if (FAILED(parent->get_childNodes(&children)) || children.get() == nullptr) return found;
    long count = 0;
    children->get_length(&count);
    for (long i = 0; i < count; ++i) {
        IXMLDOMNode* child = nullptr;
        if (FAILED(children->get_item(i, &child)) || child == nullptr) continue;
        if (IsElement(child)) {
            found.push_back(child);
        } else {
            child->Release();
        }
    }
    return found;
}

void Release(std::vector<IXMLDOMNode*>& nodes) {
    for (IXMLDOMNode* node : nodes) node->Release();
    nodes.clear();
}

// Goes depth first, which keeps document order. An element without element children is a leaf:
// <a><b>1</b><c/></a> gives b with "1" and c with an empty text, and nothing for a itself.
void CollectLeaves(IXMLDOMNode* node, std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<IXMLDOMNode*> children = Elements(node);
    if (children.empty()) {
        BSTR text = nullptr;
        node->get_text(&text);
        values.emplace_back(BaseName(node), Narrow(text));
    }
    for (IXMLDOMNode* child : children) CollectLeaves(child, values);
    Release(children);
}

bool CreateDocument(Held<IXMLDOMDocument>& document) {
    for (const wchar_t* progId : {L"Msxml2.DOMDocument.6.0", L"Msxml2.DOMDocument.3.0"}) {
        CLSID clsid;
        if (SUCCEEDED(::CLSIDFromProgID(progId, &clsid)) &&
            SUCCEEDED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                         reinterpret_cast<void**>(&document)))) {
            return true;
        }
    }
    return false;
}

bool Parse(const std::string& body, CstaRequest& request, std::string& error) {
    Held<IXMLDOMDocument> document;
    if (!CreateDocument(document)) {
        error = "no MSXML";
        return false;
    }
    // Without this loadXML could return before the document is parsed, and its result is tested
    // right below.
    document->put_async(VARIANT_FALSE);
    document->put_validateOnParse(VARIANT_FALSE);
    document->put_resolveExternals(VARIANT_FALSE);
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, body.data(), static_cast<int>(body.size()), &wide[0], size);
    BSTR text = ::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->loadXML(text, &loaded);
    ::SysFreeString(text);
    // For malformed XML loadXML returns S_FALSE, which FAILED does not catch; the loaded flag
    // shows it.
    if (FAILED(hr) || loaded != VARIANT_TRUE) {
        Held<IXMLDOMParseError> parseError;
        BSTR reason = nullptr;
        if (SUCCEEDED(document->get_parseError(&parseError)) && parseError.get() != nullptr) {
            parseError->get_reason(&reason);
        }
        error = "parse error: " + Narrow(reason);
        while (!error.empty() && (error.back() == '\n' || error.back() == '\r')) error.pop_back();
        return false;
    }
    Held<IXMLDOMElement> root;
    if (FAILED(document->get_documentElement(&root)) || root.get() == nullptr || BaseName(root.get()) != "Envelope") {
        error = "no SOAP envelope";
        return false;
    }
    std::vector<IXMLDOMNode*> parts = Elements(root.get());
    bool found = false;
    for (IXMLDOMNode* part : parts) {
        // A Header, a Body without elements and whatever follows the first request are passed
        // over.
        if (found || BaseName(part) != "Body") continue;
        std::vector<IXMLDOMNode*> requests = Elements(part);
        if (!requests.empty()) {
            request.name = BaseName(requests.front());
            CollectLeaves(requests.front(), request.values);
            found = true;
        }
        Release(requests);
    }
    Release(parts);
    if (!found) error = "no request in the SOAP body";
    return found;
}

}  // namespace

bool ParseCsta(const std::string& body, CstaRequest& request, std::string& error) {
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Parse is a function of its own so that its COM holders have released everything before
    // CoUninitialize runs.
    const bool parsed = Parse(body, request, error);
    // S_FALSE (COM was already set up on this thread) is a success too and needs its
    // CoUninitialize; a failed call, as for a thread in another apartment mode, must not get one.
    if (SUCCEEDED(init)) ::CoUninitialize();
    return parsed;
}

// An empty errorCode means success: "AnswerCall" becomes <csta:AnswerCallResponse/>. With an error
// code the name is not used and may be empty.
std::string CstaAnswer(const std::string& name, const std::string& errorCode) {
    const std::string inner = errorCode.empty()
                                  ? "<csta:" + name + "Response/>"
                                  : "<csta:CSTAErrorCode><csta:operation>" + errorCode +
                                        "</csta:operation></csta:CSTAErrorCode>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
           "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:csta=\"http://www.ecma-international.org/standards/ecma-323/csta/ed4\"><SOAP-ENV:Body>" +
           inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
}

}  // namespace simphone
