#pragma once
// The document's figure lists and undo records.
//
// A CFigureList owns the figures of one kind on one layer, in list order (a chain point stands
// right after its previous point). An undo record owns what it took out of a list: a removed
// figure, or the earlier state of a changed one. Everything else a record names (the figure it
// added, a chain slot's old figure) is only remembered; it is looked up in its list again before
// it is touched, so a record never reaches a figure that has been deleted since. A removed
// chain point was unlinked when it was removed; deleting it with its record leaves the chain
// alone (a point only unlinks neighbours that still point back at it).

#include "document/UpdateHints.h"

#include <cstddef>
#include <memory>
#include <vector>

class CElement;

class CFigureList {
public:
    CFigureList() = default;
    ~CFigureList();
    CFigureList(const CFigureList&) = delete;
    CFigureList& operator=(const CFigureList&) = delete;

    std::size_t size() const { return m_figures.size(); }
    bool empty() const { return m_figures.empty(); }
    CElement* operator[](std::size_t i) const { return m_figures[i].get(); }
    CElement* front() const { return m_figures.front().get(); }
    CElement* back() const { return m_figures.back().get(); }
    auto begin() const { return m_figures.begin(); }
    auto end() const { return m_figures.end(); }

    bool Contains(const CElement* figure) const;
    // The figure's position, or size() when the list does not hold it.
    std::size_t IndexOf(const CElement* figure) const;
    // The figures as the hints carry them (a snapshot in list order).
    FigureList Pointers() const;

    CElement* Append(std::unique_ptr<CElement> figure);
    CElement* Insert(std::size_t position, std::unique_ptr<CElement> figure);
    // Takes the figure out of the list and hands it over; null when the list does not hold it.
    std::unique_ptr<CElement> Take(const CElement* figure);
    // Deletes every figure.
    void Clear();

private:
    std::vector<std::unique_ptr<CElement>> m_figures;
};

// Undo actions. A group is pushed as UNDO_GROUP_START first and UNDO_GROUP_END last, so taking
// records back from the end meets the end first and runs to the start.
enum UndoAction {
    UNDO_MARK = 0,       // opens the records of one reading of reference drawings
    UNDO_ADDED = 1,      // a figure was added
    UNDO_CHANGED = 2,    // a figure was changed; the record owns its earlier state
    UNDO_REMOVED = 3,    // a figure was removed; the record owns it
    UNDO_FROM_FILE = 4,  // a figure was added by reading reference drawings
    UNDO_SLOT = 5,       // a chain slot was changed (a chain was ended)
    UNDO_GROUP_END = 6,
    UNDO_GROUP_START = 7,
};

struct CUndoRecord {
    int action = UNDO_MARK;
    int kind = 0;
    // The list concerned (added, removed, from file).
    CFigureList* list = nullptr;
    // Removed: the list's order before the removal, to put the figure back in its place.
    std::vector<const CElement*> listCopy;
    // Removed: the figure; changed: its earlier state.
    std::unique_ptr<CElement> owned;
    // Added, changed, from file: the figure in the list; slot change: the slot's old figure.
    CElement* figure = nullptr;
    // Added and removed chain figures, slot changes: the chain slot concerned.
    CElement** slot = nullptr;
};

using UndoList = std::vector<CUndoRecord>;
