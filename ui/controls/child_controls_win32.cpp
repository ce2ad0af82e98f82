#include "ui/controls/child_controls_win32.h"

#include <new>
#include <type_traits>
#include <vector>

#include "ui/controls/ui_group_box_win32.h"
#include "ui/controls/ui_static_win32.h"
#include "ui/objects/catalog.h"

namespace {

std::vector<std::string> SplitAtCommas(const std::string& text, std::size_t most) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    std::size_t begin = 0;
    while (pieces.size() < most) {
        const std::size_t comma = text.find(',', begin);
        pieces.push_back(text.substr(begin, comma == std::string::npos ? std::string::npos : comma - begin));
        if (comma == std::string::npos) break;
        begin = comma + 1;
    }
    return pieces;
}

}  // namespace

CVyWnd* CVyUIChildControls::Get(const std::string& identifier) const {
    const auto found = m_controls.find(identifier);
    return found != m_controls.end() ? found->second.get() : nullptr;
}

template <typename Control>
VyResult CVyUIChildControls::CreateOne(CVyUIObjectCatalog* catalog, const std::string& identifier, HWND parent,
                                       const CVyMemoryDC* background) {
    std::unique_ptr<Control> control(new (std::nothrow) Control());
    if (control == nullptr) return K_VYRES_NOMEMORY;
    control->SetCatalog(catalog);
    control->SetIdentifier(identifier);
    if constexpr (std::is_same<Control, CVyUIStatic>::value) control->SetParentBackground(background);
    const VyResult status = control->CreateFromObject(parent, true);
    if (status != K_VYRES_OK) return status;  // the control goes with its window
    ::ShowWindow(control->GetSafeHwnd(), SW_SHOW);
    m_controls[identifier] = std::move(control);
    return K_VYRES_OK;
}

VyResult CVyUIChildControls::Create(CVyUIObjectCatalog* catalog, const std::string& list, HWND parent,
                                    const CVyMemoryDC* parentBackground) {
    VyResult status = K_VYRES_OK;
    if (catalog == nullptr) return status;
    for (const std::string& identifier : SplitAtCommas(list, K_VY_MAX_CHILD_CONTROLS)) {
        if (m_controls.count(identifier) != 0) continue;
        if (m_controls.size() >= K_VY_MAX_CHILD_CONTROLS) {
            status = K_VYRES_FULL;
            continue;
        }
        CVyUIObject* found = nullptr;
        if (!catalog->FindObjectByIdentifier(found, identifier) || found == nullptr) continue;
        VyResult made = K_VYRES_OK;
        if (found->GetKind() == K_VYUIOBJ_STATICGROUPBOX) {
            made = CreateOne<CVyUIStaticGroupBox>(catalog, identifier, parent, parentBackground);
        } else if (found->GetKind() == K_VYUIOBJ_STATIC) {
            made = CreateOne<CVyUIStatic>(catalog, identifier, parent, parentBackground);
        }
        if (made != K_VYRES_OK) status = made;
    }
    return status;
}
