/*
 * Owns figures as unique_ptrs in a vector. Lookups compare raw pointers, so a figure is found by
 * identity. Append and Insert take ownership, and Take hands it back out.
 */
#include "document/FigureList.h"

#include "figure/Element.h"

#include <algorithm>

CFigureList::~CFigureList() = default;

bool CFigureList::Contains(const CElement* figure) const
{
    // A null figure is never reported as contained.
    return figure && IndexOf(figure) < m_figures.size();
}

std::size_t CFigureList::IndexOf(const CElement* figure) const
{
    auto it = std::find_if(m_figures.begin(), m_figures.end(),
                           [figure](const auto& f) { return f.get() == figure; });
    // When no match is found the iterator is end(), so the result equals size().
    return static_cast<std::size_t>(it - m_figures.begin());
}

FigureList CFigureList::Pointers() const
{
    FigureList list;
    list.reserve(m_figures.size());
    for (const auto& f : m_figures)
        list.push_back(f.get());
    return list;
}

CElement* CFigureList::Append(std::unique_ptr<CElement> figure)
{
    m_figures.push_back(std::move(figure));
    // The returned pointer stays owned by the list.
    return m_figures.back().get();
}

CElement* CFigureList::Insert(std::size_t position, std::unique_ptr<CElement> figure)
{
    // A position past the end appends, so inserting at 10 into a 3-figure list puts the figure at
    // index 3.
    position = std::min(position, m_figures.size());
    auto it = m_figures.insert(m_figures.begin() + static_cast<std::ptrdiff_t>(position),
                               std::move(figure));
    return it->get();
}

std::unique_ptr<CElement> CFigureList::Take(const CElement* figure)
{
    const std::size_t i = IndexOf(figure);
    if (!figure || i >= m_figures.size())
        return nullptr;
    std::unique_ptr<CElement> taken = std::move(m_figures[i]);
    // Erasing shifts every later figure down by one index.
    m_figures.erase(m_figures.begin() + static_cast<std::ptrdiff_t>(i));
    return taken;
}

void CFigureList::Clear()
{
    // Last to first, so that chain points go before the points they follow.
    while (!m_figures.empty())
        m_figures.pop_back();
}
