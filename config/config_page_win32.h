// CVyConfigPage: a page of the configuration dialog's sheet, described by a kind-1 object of
// the catalog, holding text fields (CVyUIEdit) and check boxes (CVyUICheckBox) of the
// descriptions it is given. It keeps the values itself, so that they can be set and read
// whether or not the sheet has made the page's window yet (a sheet makes a page's window
// when the page is first shown): the controls take the values when they are made and give
// them back while they exist.
//
// Windows-only header.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/controls/ui_check_box_win32.h"
#include "ui/controls/ui_edit_win32.h"
#include "ui/controls/ui_property_page_win32.h"

class CVyConfigPage : public CVyUIPropertyPage {
public:
    // The page of pageId in catalog with the fields and check boxes of these identifiers;
    // secretFields: the fields shown as password fields.
    CVyConfigPage(CVyUIObjectCatalog* catalog, const std::string& pageId, std::vector<std::string> fieldIds,
                  std::vector<std::string> checkIds, std::vector<bool> secretFields = {});
    ~CVyConfigPage() override;

    void SetTexts(const std::vector<std::string>& texts);
    std::vector<std::string> GetTexts();
    void SetSwitches(const std::vector<int>& switches);
    std::vector<int> GetSwitches();

    CVyUIEdit* GetField(std::size_t index) const { return index < m_fields.size() ? m_fields[index].get() : nullptr; }
    CVyUICheckBox* GetCheck(std::size_t index) const { return index < m_checks.size() ? m_checks[index].get() : nullptr; }

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

private:
    static CVyDialogTemplate PageTemplate();

    std::vector<std::string> m_fieldIds;
    std::vector<std::string> m_checkIds;
    std::vector<bool> m_secretFields;
    std::vector<std::string> m_texts;
    std::vector<int> m_switches;
    std::vector<std::unique_ptr<CVyUIEdit>> m_fields;
    std::vector<std::unique_ptr<CVyUICheckBox>> m_checks;
};
