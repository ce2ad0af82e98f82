// Test fixture of the DOM forms: COM for the test's thread and an MSXML 3.0 document.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "data/dom_win32.h"

class DomFixture : public ::testing::Test {
protected:
    void SetUp() override {
        const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        m_comInitialized = SUCCEEDED(init);
        ASSERT_TRUE(m_comInitialized) << std::hex << init;
        const HRESULT created = ::CoCreateInstance(K_VYCLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER,
                                                   IID_IXMLDOMDocument, reinterpret_cast<void**>(m_document.Out()));
        ASSERT_TRUE(SUCCEEDED(created) && m_document) << std::hex << created;
    }
    void TearDown() override {
        m_document.Reset();
        if (m_comInitialized) ::CoUninitialize();
    }

    IXMLDOMDocument* Document() const { return m_document.Get(); }
    // The document as a node, to append the document element to.
    IXMLDOMNode* DocumentNode() const { return m_document.Get(); }

    // Loads text into the document; true on success.
    bool Load(const std::string& text) {
        CVyBstr xml;
        if (xml.FromText(text) != K_VYRES_OK) return false;
        VARIANT_BOOL loaded = VARIANT_FALSE;
        return SUCCEEDED(m_document->loadXML(xml.Get(), &loaded)) && loaded == VARIANT_TRUE;
    }
    CVyComPtr<IXMLDOMElement> DocumentElement() {
        CVyComPtr<IXMLDOMElement> element;
        m_document->get_documentElement(element.Out());
        return element;
    }
    // The document's xml property in Windows-1252.
    std::string Xml() {
        CVyBstr xml;
        EXPECT_TRUE(SUCCEEDED(m_document->get_xml(xml.Out())));
        std::string text;
        EXPECT_EQ(VyTextFromBstr(text, xml.Get()), K_VYRES_OK);
        return text;
    }

private:
    bool m_comInitialized = false;
    CVyComPtr<IXMLDOMDocument> m_document;
};
