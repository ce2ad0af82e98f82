// A small GUI description for the owner-drawn control tests: objects given inline, written
// with their pictures into a temporary configuration folder and loaded into a catalog.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/objects/catalog.h"

// One object of the description: its element ("UIOBJECTSTATIC"), identifier and properties.
struct VyTestUIObject {
    std::string element;
    std::string identifier;
    std::vector<std::pair<std::string, std::string>> properties;
};

class CVyTestUICatalog {
public:
    // An empty configuration folder with its "Themes" and "Images" folders.
    CVyTestUICatalog() {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        static int counter = 0;
        m_folder = std::string(temp) + "vyui_" + std::to_string(::GetCurrentProcessId()) + "_" +
                   std::to_string(++counter);
        ::CreateDirectoryA(m_folder.c_str(), nullptr);
        ::CreateDirectoryA((m_folder + "\\Themes").c_str(), nullptr);
        ::CreateDirectoryA((m_folder + "\\Images").c_str(), nullptr);
    }
    ~CVyTestUICatalog() {
        for (const std::string& file : m_files) ::DeleteFileA(file.c_str());
        ::RemoveDirectoryA((m_folder + "\\Themes").c_str());
        ::RemoveDirectoryA((m_folder + "\\Images").c_str());
        ::RemoveDirectoryA(m_folder.c_str());
    }
    CVyTestUICatalog(const CVyTestUICatalog&) = delete;
    CVyTestUICatalog& operator=(const CVyTestUICatalog&) = delete;

    // Writes the objects as a description, loads it and sets the catalog's folder; the
    // catalog's result.
    VyResult Load(const std::vector<VyTestUIObject>& objects) {
        std::map<std::string, std::string> sections;
        for (const VyTestUIObject& object : objects) {
            std::string& section = sections[object.element];
            section += "<" + object.element + " identifier=\"" + object.identifier + "\">";
            for (const auto& property : object.properties) {
                section += "<" + property.first + ">" + property.second + "</" + property.first + ">";
            }
            section += "</" + object.element + ">";
        }
        // A button-group line, so that the last kind is found and no built-in description is
        // looked for.
        sections["UIOBJECTBUTTONGROUPLINE"] +=
            "<UIOBJECTBUTTONGROUPLINE identifier=\"lastline\"><width>1</width></UIOBJECTBUTTONGROUPLINE>";
        std::string text = "<?xml version=\"1.0\"?><gui>";
        for (const auto& section : sections) {
            text += "<catalog_" + section.first + ">" + section.second + "</catalog_" + section.first + ">";
        }
        text += "</gui>";
        const std::string path = m_folder + "\\gui.xml";
        WriteFile(path, text);
        const VyResult result = m_catalog.LoadCatalog(path);
        m_catalog.SetFolder(m_folder);
        return result;
    }

    // Writes a 24-bit bitmap file of width x height at relativePath ("Themes\\logo.bmp"), the
    // pixel at x, y (from the top) of colour(x, y).
    void WriteBitmap(const std::string& relativePath, int width, int height,
                     const std::function<COLORREF(int, int)>& colour) {
        const int stride = (width * 3 + 3) / 4 * 4;
        std::string rows;
        for (int y = height - 1; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                const COLORREF c = colour(x, y);
                row += static_cast<char>(GetBValue(c));
                row += static_cast<char>(GetGValue(c));
                row += static_cast<char>(GetRValue(c));
            }
            row.resize(static_cast<size_t>(stride), '\0');
            rows += row;
        }
        BITMAPFILEHEADER file{};
        BITMAPINFOHEADER info{};
        file.bfType = 0x4D42;
        file.bfOffBits = sizeof(file) + sizeof(info);
        file.bfSize = static_cast<DWORD>(file.bfOffBits + rows.size());
        info.biSize = sizeof(info);
        info.biWidth = width;
        info.biHeight = height;
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biSizeImage = static_cast<DWORD>(rows.size());
        std::string data(reinterpret_cast<const char*>(&file), sizeof(file));
        data.append(reinterpret_cast<const char*>(&info), sizeof(info));
        data += rows;
        WriteFile(m_folder + "\\" + relativePath, data);
    }

    CVyUIObjectCatalog& Get() { return m_catalog; }
    CVyUIObjectCatalog* operator->() { return &m_catalog; }
    const std::string& GetFolder() const { return m_folder; }

private:
    void WriteFile(const std::string& path, const std::string& data) {
        std::ofstream out(path, std::ios::binary);
        out << data;
        m_files.push_back(path);
    }

    std::string m_folder;
    std::vector<std::string> m_files;
    CVyUIObjectCatalog m_catalog;
};

// The colour as the description writes it (RRGGBB).
inline std::string VyTestColourText(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}
