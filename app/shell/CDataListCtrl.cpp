/*
 * Turns the tree widget's edit triggers into requests for the item's name dialog, and its drag and
 * drop into signals for the view. A click on a selected row's name is held for the double-click
 * interval by a single-shot timer. While it waits, an application-wide event filter drops it at
 * any press, key or wheel event, and losing focus or a selection change drops it too. Only an
 * undisturbed click renames. Drops are accepted only when they carry local files, and always as
 * copies.
 */
#include "CDataListCtrl.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

CDataListCtrl::CDataListCtrl(QWidget *parent) : QTreeWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    // The name is changed through the item's name dialog, never in place.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_pendingRename.setSingleShot(true);
    connect(&m_pendingRename, &QTimer::timeout, this, [this] { PendingRenameDue(); });
}

bool CDataListCtrl::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The edit key, or a call with AllEditTriggers, asks for the dialog at once and cancels any
    // waiting click; the base class is not reached, so no inline editor opens.
    if (trigger == AllEditTriggers || trigger == EditKeyPressed) {
        DropPendingRename();
        if (QTreeWidgetItem *row = itemFromIndex(index.siblingAtColumn(0)))
            emit labelEditRequested(row);
        return true;
    }
    if (trigger == SelectedClicked) {
        // Only a click on the name renames; one on the row's file is no more
        // than a click, and leaves a double click to open the editor.
        if (index.column() != 0)
            return false;
        // The view's own wait would rename even after a click elsewhere.
        StartPendingRename(index);
        return true;
    }
    // Any other trigger cancels a waiting rename before the base class handles it.
    DropPendingRename();
    return QTreeWidget::edit(index, trigger, event);
}

void CDataListCtrl::StartPendingRename(const QModelIndex &index)
{
    // A persistent index follows the row when rows above it go, and turns invalid when the row
    // itself is deleted.
    m_renameIndex = index;
    // Until it is due, any click or key of the program's drops it.
    qApp->installEventFilter(this);
    // Waits the platform's double-click interval, so a second click in time reaches the filter,
    // cancels this and is handled as a double click.
    m_pendingRename.start(QApplication::doubleClickInterval());
}

void CDataListCtrl::DropPendingRename()
{
    // With the timer stopped the filter is already gone, since it is installed only together with
    // the timer and removed when it fires.
    if (!m_pendingRename.isActive())
        return;
    m_pendingRename.stop();
    m_renameIndex = QPersistentModelIndex();
    qApp->removeEventFilter(this);
}

void CDataListCtrl::PendingRenameDue()
{
    // The timer has already fired here, so DropPendingRename would return early; the filter is
    // removed directly.
    qApp->removeEventFilter(this);
    const QModelIndex index = m_renameIndex;
    m_renameIndex = QPersistentModelIndex();
    // A row deleted meanwhile leaves the index invalid, and a row no longer selected is not
    // renamed either.
    if (!index.isValid() || !selectionModel()->isSelected(index))
        return;
    if (QTreeWidgetItem *row = itemFromIndex(index.siblingAtColumn(0)))
        emit labelEditRequested(row);
}

bool CDataListCtrl::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
        DropPendingRename();
        break;
    default:
        break;
    }
    // The filter only watches: the cancelling click or key is not swallowed here and goes on to do
    // its own work.
    return QTreeWidget::eventFilter(watched, event);
}

void CDataListCtrl::focusOutEvent(QFocusEvent *event)
{
    DropPendingRename();
    QTreeWidget::focusOutEvent(event);
}

void CDataListCtrl::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    DropPendingRename();
    QTreeWidget::selectionChanged(selected, deselected);
}

void CDataListCtrl::startDrag(Qt::DropActions)
{
    // The base class's drag is never started; the view builds and runs its own drag.
    emit dragRequested();
}

QStringList DroppedFiles(const QMimeData *data)
{
    QStringList paths;
    // No data, or data without URLs, gives the empty list, which every drop handler below refuses.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        // URLs that are not local files are skipped, so a drop of only such URLs is refused like
        // one with none.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

void CDataListCtrl::dragEnterEvent(QDragEnterEvent *event)
{
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    // Forced to copy whatever the source proposed, matching the default drop action set in the
    // constructor.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CDataListCtrl::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked again on every move, so the copy action holds over each row the cursor passes.
    if (DroppedFiles(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void CDataListCtrl::dropEvent(QDropEvent *event)
{
    const QStringList paths = DroppedFiles(event->mimeData());
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // Emitted after accepting, so the drag source sees a finished copy even when opening a file
    // fails later.
    emit filesDropped(paths);
}

void CDataListCtrl::mouseReleaseEvent(QMouseEvent *event)
{
    // The base release runs first, so the selection this click made is in place when the view
    // updates the main window's controls.
    QTreeWidget::mouseReleaseEvent(event);
    emit listClicked();
}
