// Items of the list-type controls and the named groups that hold them.
//
// An item keeps the common control's own item record (LVITEMA for a list view,
// COMBOBOXEXITEMA for an extended combo box), so the owning control hands the record's
// address to its insert message without copying; the record's text pointer points at the
// item's own text buffer, which stays where it is while the item lives (only
// SetTextAndImage changes the text, and it renews the pointer).
//
// Items belong to named groups (CVyGDIItemGroup, which owns them); a group handler
// (CVyGDIItemGroupHandler, which owns the groups) keeps the groups of one control by name
// and finds a group by name or by the text of one of its items. The extended combo box keeps
// one group per entry: named by the entry's key, holding one item with the shown text.
//
// Windows-only header.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "foundation/position.h"
#include "result/result_codes.h"

// Item kinds.
constexpr std::int32_t K_VYGDIITEM_LISTCTRL = 0;
constexpr std::int32_t K_VYGDIITEM_COMBOBOXEX = 1;

// The mask bits the items set (text and image are the same bits in both records).
constexpr UINT K_VYGDIITEM_MASK_TEXT = 0x1;
constexpr UINT K_VYGDIITEM_MASK_IMAGE = 0x2;

// The shortest text buffer an item keeps, so a control may write a short text back into it.
constexpr std::size_t K_VYGDIITEM_MIN_TEXT_BUFFER = 20;

class CVyGDIItem {
public:
    explicit CVyGDIItem(std::int32_t kind) : m_kind(kind) {}
    virtual ~CVyGDIItem() = default;
    CVyGDIItem(const CVyGDIItem&) = delete;
    CVyGDIItem& operator=(const CVyGDIItem&) = delete;

    // Stores value as the record's user value and sets its user-value mask bit. K_VYRES_OK.
    virtual VyResult SetUserValue(LPARAM value) = 0;
    // Sets the record's item index (a list-view item also its sub-item index). K_VYRES_OK.
    virtual VyResult SetPosition(int index, int subIndex) = 0;
    // Copies text into the item's buffer (at least K_VYGDIITEM_MIN_TEXT_BUFFER characters),
    // points the record at it and sets the text bit; an image of 0 or more is set with the
    // image bit, a negative one clears the bit and the record's image. K_VYRES_OK.
    virtual VyResult SetTextAndImage(const std::string& text, int image) = 0;
    virtual void SetItemIndex(int index) = 0;
    virtual int GetItemIndex() const = 0;

    std::string GetItemText() const { return m_text; }
    std::int32_t GetKind() const { return m_kind; }

protected:
    // Copies text into the buffer; the buffer's address and its size with the final NUL.
    char* StoreText(const std::string& text, int& capacity);

private:
    std::string m_text;
    std::int32_t m_kind;
};

class CVyGDIItemListCtrl : public CVyGDIItem {
public:
    // Every record field 0 but the state mask, 0xFFFFFFFF.
    CVyGDIItemListCtrl();
    VyResult SetUserValue(LPARAM value) override;
    VyResult SetPosition(int index, int subIndex) override;
    VyResult SetTextAndImage(const std::string& text, int image) override;
    void SetItemIndex(int index) override { m_record.iItem = index; }
    int GetItemIndex() const override { return m_record.iItem; }
    // The record for LVM_INSERTITEM.
    LVITEMA& GetRecord() { return m_record; }
    const LVITEMA& GetRecord() const { return m_record; }

private:
    LVITEMA m_record{};
};

class CVyGDIItemComboBoxEx : public CVyGDIItem {
public:
    // Every record field 0.
    CVyGDIItemComboBoxEx();
    VyResult SetUserValue(LPARAM value) override;
    VyResult SetPosition(int index, int subIndex) override;  // subIndex is not used
    VyResult SetTextAndImage(const std::string& text, int image) override;
    void SetItemIndex(int index) override { m_record.iItem = index; }
    int GetItemIndex() const override { return static_cast<int>(m_record.iItem); }
    // The record for CBEM_INSERTITEM.
    COMBOBOXEXITEMA& GetRecord() { return m_record; }
    const COMBOBOXEXITEMA& GetRecord() const { return m_record; }

private:
    COMBOBOXEXITEMA m_record{};
};

class CVyGDIItemGroup {
    using Items = std::list<std::unique_ptr<CVyGDIItem>>;

public:
    // Walk position (see foundation/position.h).
    using Position = CVyPosition<Items::const_iterator>;

    CVyGDIItemGroup() = default;
    virtual ~CVyGDIItemGroup() = default;
    CVyGDIItemGroup(const CVyGDIItemGroup&) = delete;
    CVyGDIItemGroup& operator=(const CVyGDIItemGroup&) = delete;

    // Empties the group, then holds one item of kind: the entry text split as
    // VySplitItemText says, the group as its user value, the position (index, 0). The
    // status: K_VYRES_OK, or K_VYRES_POINTER for a kind that is neither item kind.
    VyResult Load(std::int32_t index, const std::string& name, const std::string& text, std::int32_t kind);
    // A new item of the group's kind (not in the group); K_VYRES_POINTER and none for
    // another kind, K_VYRES_NOMEMORY when it cannot be made.
    VyResult CreateItem(std::unique_ptr<CVyGDIItem>& item);
    // Removes item from the group and destroys it. K_VYRES_POINTER for null; K_VYRES_FAIL for
    // an item of neither kind or one the group does not hold (it stays where it is).
    VyResult DeleteItem(CVyGDIItem* item);
    void RemoveAllItems();
    // The item at the zero-based position, or K_VYRES_FAIL and null.
    VyResult GetItemAt(std::size_t position, CVyGDIItem*& item);
    // The first item whose text is exactly text (letter case counts), or K_VYRES_FAIL and
    // null.
    VyResult FindItemByText(const std::string& text, CVyGDIItem*& item);
    Position GetHeadPosition() const { return Position(m_items.begin(), m_items.end()); }
    // The item at the position (which moves on); null at the end.
    CVyGDIItem* GetNext(Position& position) const;
    std::size_t GetItemCount() const { return m_items.size(); }

    const std::string& GetName() const { return m_name; }
    // The index the handler gave; -1 until loaded.
    std::int32_t GetIndex() const { return m_index; }
    void SetUserValue(void* value) { m_userValue = value; }
    void* GetUserValue() const { return m_userValue; }
    std::int32_t GetKind() const { return m_kind; }
    VyResult GetStatus() const { return m_status; }

private:
    VyResult m_status = K_VYRES_OK;
    std::int32_t m_index = -1;
    Items m_items;
    std::string m_name;
    void* m_userValue = nullptr;
    std::int32_t m_kind = K_VYGDIITEM_LISTCTRL;
};

class CVyGDIItemGroupHandler {
    using Groups = std::map<std::string, std::unique_ptr<CVyGDIItemGroup>>;

public:
    // Walk position (see foundation/position.h); groups come in the order of their names.
    using Position = CVyPosition<Groups::const_iterator>;

    // A handler whose groups hold items of kind.
    explicit CVyGDIItemGroupHandler(std::int32_t kind) : m_kind(kind) {}
    virtual ~CVyGDIItemGroupHandler() = default;
    CVyGDIItemGroupHandler(const CVyGDIItemGroupHandler&) = delete;
    CVyGDIItemGroupHandler& operator=(const CVyGDIItemGroupHandler&) = delete;

    // A new group under name, loaded with the next index (the index is used up even when
    // loading fails) and text. K_VYRES_OK and the group; K_VYRES_DUPLICATE for a name held
    // already (that group untouched); K_VYRES_NOMEMORY; the group's load result (no group is
    // kept). group is null on every failure.
    VyResult AddGroup(const std::string& name, const std::string& text, void* userValue, CVyGDIItemGroup*& group);
    // The group of name, or K_VYRES_NOTINLIST and null.
    VyResult FindGroup(const std::string& name, CVyGDIItemGroup*& group);
    // The first group, by name order, holding an item whose text is exactly text, or
    // K_VYRES_FAIL and null.
    VyResult FindGroupByItemText(const std::string& text, CVyGDIItemGroup*& group);
    void RemoveAllGroups() { m_groups.clear(); }
    Position GetStartPosition() const { return Position(m_groups.begin(), m_groups.end()); }
    // The group at the position and its name (the position moves on); false at the end.
    bool GetNextAssoc(Position& position, std::string& name, CVyGDIItemGroup*& group) const;
    std::size_t GetGroupCount() const { return m_groups.size(); }

    // The index the next group gets.
    std::int32_t GetNextIndex() const { return m_counter; }
    std::int32_t GetKind() const { return m_kind; }
    VyResult GetStatus() const { return m_status; }

private:
    VyResult m_status = K_VYRES_OK;
    Groups m_groups;
    std::int32_t m_counter = 0;
    std::int32_t m_kind;
};
