#include "config/config_page_win32.h"

#include <utility>

CVyDialogTemplate CVyConfigPage::PageTemplate() {
    return CVyDialogTemplate(WS_CHILD | DS_CONTROL, 0, 0, 0, 300, 180, "", 8, "Tahoma");
}

CVyConfigPage::CVyConfigPage(CVyUIObjectCatalog* catalog, const std::string& pageId,
                             std::vector<std::string> fieldIds, std::vector<std::string> checkIds,
                             std::vector<bool> secretFields)
    : CVyUIPropertyPage(PageTemplate(), 0),
      m_fieldIds(std::move(fieldIds)),
      m_checkIds(std::move(checkIds)),
      m_secretFields(std::move(secretFields)),
      m_texts(m_fieldIds.size()),
      m_switches(m_checkIds.size(), 0) {
    m_secretFields.resize(m_fieldIds.size(), false);
    SetCatalog(catalog);
    SetIdentifier(pageId);
    BindToObject();
}

CVyConfigPage::~CVyConfigPage() {
    m_fields.clear();
    m_checks.clear();
}

BOOL CVyConfigPage::OnInitDialog() {
    const BOOL result = CVyUIPropertyPage::OnInitDialog();
    for (std::size_t i = 0; i < m_fieldIds.size(); ++i) {
        auto field = std::make_unique<CVyUIEdit>();
        field->SetCatalog(GetCatalog());
        field->SetIdentifier(m_fieldIds[i]);
        if (m_secretFields[i]) {
            field->ExtraStyleBits() |= ES_PASSWORD;
        }
        field->CreateFromObject(GetSafeHwnd(), true);
        field->SetText(m_texts[i]);
        m_fields.push_back(std::move(field));
    }
    for (std::size_t i = 0; i < m_checkIds.size(); ++i) {
        auto check = std::make_unique<CVyUICheckBox>();
        check->SetCatalog(GetCatalog());
        check->SetIdentifier(m_checkIds[i]);
        check->CreateFromObject(GetSafeHwnd(), true);
        if (check->GetSafeHwnd() != nullptr) {
            ::SendMessageA(check->GetSafeHwnd(), BM_SETCHECK, m_switches[i] != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
            // Check boxes are made hidden.
            ::ShowWindow(check->GetSafeHwnd(), SW_SHOW);
        }
        m_checks.push_back(std::move(check));
    }
    return result;
}

void CVyConfigPage::PostNcDestroy() {
    // The values outlive the controls.
    GetTexts();
    GetSwitches();
    m_fields.clear();
    m_checks.clear();
    CVyUIPropertyPage::PostNcDestroy();
}

void CVyConfigPage::SetTexts(const std::vector<std::string>& texts) {
    m_texts = texts;
    m_texts.resize(m_fieldIds.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->GetSafeHwnd() != nullptr) m_fields[i]->SetText(m_texts[i]);
    }
}

std::vector<std::string> CVyConfigPage::GetTexts() {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->GetSafeHwnd() != nullptr) m_texts[i] = m_fields[i]->GetText();
    }
    return m_texts;
}

void CVyConfigPage::SetSwitches(const std::vector<int>& switches) {
    m_switches = switches;
    m_switches.resize(m_checkIds.size(), 0);
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        if (m_checks[i]->GetSafeHwnd() != nullptr) {
            ::SendMessageA(m_checks[i]->GetSafeHwnd(), BM_SETCHECK, m_switches[i] != 0 ? BST_CHECKED : BST_UNCHECKED,
                           0);
        }
    }
}

std::vector<int> CVyConfigPage::GetSwitches() {
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        if (m_checks[i]->GetSafeHwnd() != nullptr) m_switches[i] = m_checks[i]->IsChecked();
    }
    return m_switches;
}
