// Walk position over the system's collections.
//
// The collections keep the MFC-style walk: a start call fills a position, and each
// GetNext hands out the element at the position and moves it on. CVyPosition is that
// position: a value type holding the next element and the end of the collection. A
// default-constructed position is at the end. A position stays valid while the collection
// is not changed (removing the element it refers to invalidates it).
//
// Platform-free: no Windows header.
#pragma once

template <typename Iterator>
class CVyPosition {
public:
    CVyPosition() = default;
    CVyPosition(Iterator next, Iterator end) : m_next(next), m_end(end) {}

    bool IsEnd() const { return m_next == m_end; }
    // The element at the position; the position moves to the following one. Only when
    // not IsEnd().
    Iterator Advance() { return m_next++; }

private:
    Iterator m_next{};
    Iterator m_end{};
};
