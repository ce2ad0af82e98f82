// The child controls that the owner-drawn page and dialog create from their description's
// child identifier list: a group box (CVyUIStaticGroupBox) for each identifier whose catalog
// object is of kind 4, a static (CVyUIStatic) for kind 5, nothing for any other kind. Each
// identifier makes at most one control, at most 256 in all; the set owns its controls and
// deletes them (their windows with them).
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "platform/gdi_win32.h"
#include "platform/window_win32.h"
#include "result/result_codes.h"

class CVyUIObjectCatalog;

// The most child controls a page or dialog creates.
constexpr std::size_t K_VY_MAX_CHILD_CONTROLS = 256;

class CVyUIChildControls {
public:
    // For the identifiers of list ("," between them, the first 256 taken) not made yet:
    // binds and creates each control as a shown child of parent; a static gets
    // parentBackground (may be null, or empty until the parent's first erase) as the
    // parent's composed background first. A control
    // whose creation fails is deleted and its status kept. K_VYRES_OK; K_VYRES_FULL for an
    // identifier met when 256 controls exist; K_VYRES_NOMEMORY when a control cannot be
    // allocated; else the last failed creation's status. Nothing without a catalog.
    VyResult Create(CVyUIObjectCatalog* catalog, const std::string& list, HWND parent, const CVyMemoryDC* parentBackground);
    // Deletes every control.
    void DestroyAll() { m_controls.clear(); }

    // The control filed under identifier, or null.
    CVyWnd* Get(const std::string& identifier) const;
    std::size_t GetCount() const { return m_controls.size(); }

private:
    template <typename Control>
    VyResult CreateOne(CVyUIObjectCatalog* catalog, const std::string& identifier, HWND parent, const CVyMemoryDC* background);

    std::map<std::string, std::unique_ptr<CVyWnd>> m_controls;
};
