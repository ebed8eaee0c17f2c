/*
 * A tree widget with one column sized to its content, which paints its selection in button colours
 * while it lacks focus. drawRow clears the Active state from each row's style option whenever
 * neither the tree nor its viewport has focus, so the style paints from the palette's Inactive
 * group. The focus handlers repaint the viewport so every row switches colour at once.
 * SetInactiveSelectionColors fills the Inactive highlight pair from the Active button colours, and
 * changeEvent applies it again after outside palette changes.
 */
#include "widgets/ui/TreeCtrlEx.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setTextElideMode(Qt::ElideNone);
    // The column follows the widest shown item instead of the window's width.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    SetInactiveSelectionColors();
}

bool CTreeCtrlEx::DrawsActiveSelection() const
{
    // The viewport is a separate child widget, so focus on either one counts.
    return hasFocus() || viewport()->hasFocus();
}

void CTreeCtrlEx::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    if (DrawsActiveSelection()) {
        QTreeWidget::drawRow(painter, option, index);
        return;
    }
    // The style draws an item of a window that is not active in the palette's inactive group.
    QStyleOptionViewItem inactive = option;
    inactive.state &= ~QStyle::State_Active;
    QTreeWidget::drawRow(painter, inactive, index);
}

void CTreeCtrlEx::focusInEvent(QFocusEvent* event)
{
    QTreeWidget::focusInEvent(event);
    viewport()->update();
}

void CTreeCtrlEx::focusOutEvent(QFocusEvent* event)
{
    QTreeWidget::focusOutEvent(event);
    viewport()->update();
}

void CTreeCtrlEx::changeEvent(QEvent* event)
{
    QTreeWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && !m_bSettingPalette)
        SetInactiveSelectionColors();
}

void CTreeCtrlEx::SetInactiveSelectionColors()
{
    QPalette colors = palette();
    const QColor face = colors.color(QPalette::Active, QPalette::Button);
    const QColor text = colors.color(QPalette::Active, QPalette::ButtonText);
    // Returning early when both colours already match avoids a needless setPalette.
    if (colors.color(QPalette::Inactive, QPalette::Highlight) == face &&
        colors.color(QPalette::Inactive, QPalette::HighlightedText) == text)
        return;
    colors.setColor(QPalette::Inactive, QPalette::Highlight, face);
    colors.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    // setPalette sends a PaletteChange back into changeEvent, and this flag keeps that event from
    // calling this method again.
    m_bSettingPalette = true;
    setPalette(colors);
    m_bSettingPalette = false;
}
