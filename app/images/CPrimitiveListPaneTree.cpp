/*
 * A QTreeWidget for a primitive list pane that hands most mouse, key, tooltip and paint events to
 * its owning CPrimitiveListPane instead of the base tree. A left press records the item and point,
 * a move past the start-drag distance asks the pane to begin a drag, later moves update it, and a
 * left release ends it. While a drag runs, paintEvent draws the drop line the pane chooses.
 * MarkDelegate recolours marked top-level rows, and NextSibling steps to the next item at the same
 * level.
 */
#include "CPrimitiveListPaneTree.h"

#include "ListColumns.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolTip>

using namespace PaneItems;

namespace {

// Marked items in their own colours: black on red while selected, else
// white on dark red.
class MarkDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Only top-level rows whose primitive is marked are restyled; child rows and unmarked rows
    // keep the default look. Clearing State_Selected stops the style's own highlight from covering
    // the chosen background, so "selected" is judged from currentItem instead.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The parent is the tree because the constructor creates this delegate with the tree as
        // its parent.
        auto *tree = static_cast<QTreeWidget *>(parent());
        QTreeWidgetItem *item = tree->itemFromIndex(index);
        const CPrimitive *primitive = PrimitiveOfItem(item);
        if (!primitive || !primitive->IsMarked() || item->parent())
            return;
        const bool selected = tree->currentItem() == item;
        option->state &= ~QStyle::State_Selected;
        option->palette.setColor(QPalette::Text, selected ? Qt::black : Qt::white);
        option->backgroundBrush = selected ? QColor(255, 0, 0) : QColor(128, 0, 0);
    }
};

} // namespace

// Returns the item after item under the same parent, or among the top-level items when it has no
// parent, or null when it is the last one. Example: the third of three children has index 2, 2 + 1
// < 3 fails, so the result is null. The item must belong to a tree, because the top-level branch
// dereferences its tree.
QTreeWidgetItem *PaneItems::NextSibling(QTreeWidgetItem *item)
{
    QTreeWidgetItem *parent = item->parent();
    QTreeWidget *tree = item->treeWidget();
    if (parent) {
        const int index = parent->indexOfChild(item);
        return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
    }
    const int index = tree->indexOfTopLevelItem(item);
    return index + 1 < tree->topLevelItemCount() ? tree->topLevelItem(index + 1) : nullptr;
}

CPrimitiveListPane::PaneTree::PaneTree(CPrimitiveListPane *pane) : QTreeWidget(pane), m_pane(pane)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // The names stand whole.
    FitColumnToText(this, 0);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    // Double-click opens the properties instead, so expanding on it is turned off.
    setExpandsOnDoubleClick(false);
    setItemDelegate(new MarkDelegate(this));
    setMouseTracking(false);
}

// Every press reports the Ctrl state to the pane. Left presses on rows are not passed to the base
// class, so the pane's OnTreeClick, not the tree, decides the selection.
void CPrimitiveListPane::PaneTree::mousePressEvent(QMouseEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    m_pane->SetCtrlDown(ctrl);
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // The expand button keeps its own behaviour.
    if (item && event->position().x() < visualItemRect(item).left()) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // Kept for mouseMoveEvent, which measures the drag threshold from this point.
    m_pressItem = IdOf(item);
    m_pressPoint = event->position().toPoint();
    m_pane->OnTreeClick(m_pressItem, ctrl);
}

// Once a drag runs, every move goes to the pane. Otherwise a drag starts only while the left
// button is held over a pressed item and the Manhattan distance from the press reaches
// startDragDistance. Example: a press at (10,10) and a move to (13,12) give 3 + 2 = 5, which
// starts a drag when that distance is 4 or less.
void CPrimitiveListPane::PaneTree::mouseMoveEvent(QMouseEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    m_pane->SetCtrlDown(ctrl);
    if (m_pane->IsDragging()) {
        m_pane->DragMove(event->position().toPoint(), ctrl);
        return;
    }
    if (event->buttons().testFlag(Qt::LeftButton) && m_pressItem != kNoTreeItem &&
        (event->position().toPoint() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        m_pane->BeginDrag(m_pressItem, ctrl);
        // BeginDrag may decline, so the first DragMove waits until the pane reports a drag.
        if (m_pane->IsDragging())
            m_pane->DragMove(event->position().toPoint(), ctrl);
    }
}

void CPrimitiveListPane::PaneTree::mouseReleaseEvent(QMouseEvent *event)
{
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    m_pane->SetCtrlDown(ctrl);
    // Clearing the press item stops later moves with no press from starting a drag.
    m_pressItem = kNoTreeItem;
    if (m_pane->IsDragging() && event->button() == Qt::LeftButton) {
        // The release that ends a drag is not passed on, so the base class sees no stray click.
        m_pane->EndDrag(ctrl);
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

void CPrimitiveListPane::PaneTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler is never called, so a double-click neither expands nor edits.
    if (event->button() == Qt::LeftButton)
        m_pane->OpenSelectedProperties();
}

void CPrimitiveListPane::PaneTree::keyPressEvent(QKeyEvent *event)
{
    m_pane->SetCtrlDown(event->modifiers().testFlag(Qt::ControlModifier));
    // The flag is raised only for the duration of the base key handling, so the pane can tell
    // selection changes made by keyboard navigation from those made by mouse clicks.
    m_pane->m_keyboardChange = true;
    QTreeWidget::keyPressEvent(event);
    m_pane->m_keyboardChange = false;
}

void CPrimitiveListPane::PaneTree::keyReleaseEvent(QKeyEvent *event)
{
    m_pane->SetCtrlDown(event->modifiers().testFlag(Qt::ControlModifier));
    QTreeWidget::keyReleaseEvent(event);
}

bool CPrimitiveListPane::PaneTree::viewportEvent(QEvent *event)
{
    // During a drag no tip is shown. An empty tip hides any open one, and returning true keeps the
    // base class from showing its own.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = m_pane->IsDragging() ? QString() : m_pane->InfoTip(IdOf(itemAt(help->pos())));
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}

// After the normal paint, and only during a drag, a 2-pixel black line is drawn from the target
// row's left edge to the viewport's right edge, on the row's bottom when dropping after it and on
// its top otherwise.
void CPrimitiveListPane::PaneTree::paintEvent(QPaintEvent *event)
{
    QTreeWidget::paintEvent(event);
    if (!m_pane->IsDragging())
        return;
    Item *target = m_pane->Find(m_pane->DropTarget());
    if (!target)
        return;
    const QRect row = visualItemRect(target);
    const int y = m_pane->IsDropAfter() ? row.bottom() : row.top();
    QPainter painter(viewport());
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(row.left(), y, viewport()->width(), y);
}
