/*
 * Keeps the main window's list of data items, one tree row per item, with each row owning its
 * item. AppendRow builds rows, and ShowState redraws a row's mark and icon from its item's
 * modified and editor-open states. The list control's signals lead to the name dialog, the view's
 * own drag, opening dropped files and updating the main window's controls. Editing opens the
 * selected items' editors and cascades up to three of them. Sending passes the selection to a
 * generator view in one operation, then adds the names to its directories. Deleting asks each
 * item's save question before its row goes.
 */
#include "CDataListView.h"

#include "CDataListCtrl.h"
#include "CDataListDropTarget.h"
#include "CDataListRow.h"
#include "ScreenPlacement.h"
#include "CGenData.h"
#include "CGenerator.h"
#include "CGeneratorDataPane.h"
#include "CGeneratorView.h"
#include "ShellWindow.h"
#include "TreeRows.h"
#include "CProgressDlg.h"
#include "CSelectDataTypeDlg.h"
#include "DataKindRegistry.h"
#include "DialogUnits.h"
#include "DragLoop.h"
#include "Prompts.h"
#include "ShellImages.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Per-row data kept in column 0: the kind's icon number (read back as -1 when missing) and the
// state mark (read back as 0 when missing).
constexpr int kIconRole = Qt::UserRole + 1;
constexpr int kMarkRole = Qt::UserRole + 2;

// At most three editors opened together are cascaded; later ones stay where they opened.
constexpr int kMaxCascaded = 3;

// The data list's drag carries only this marker: targets in the program ask
// the main window who is dragging.
const char kDragMime[] = "application/x-zot-data-list";

CGenData *ItemOf(const QTreeWidgetItem *row)
{
    return CDataListRow::ItemOf(row);
}

// Column 0 holds the mark and the icon and a name of up to 8 characters;
// at the original 100 pixels a wide name was cut short.
int NameColumnWidth(const QTreeWidget *list)
{
    constexpr int kOriginalWidth = 100;
    // Four focus-frame margins plus four pixels, then eight more: with a margin of 2 that is
    // 4*(2+1)+8 = 20 pixels.
    const int margins = 4 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 8;
    const int name = list->fontMetrics().horizontalAdvance(QString(8, u'W'));
    // Never narrower than 100 pixels. With a 32 pixel icon, 20 margin pixels and eight W's of 9
    // pixels, 32+20+72 = 124 wins.
    return std::max(kOriginalWidth, list->iconSize().width() + margins + name);
}

// Editors opened together: the first stays where it opened, down the
// cascade of the program's windows, and each next one follows it.
void CascadeWindows(const QList<QWidget *> &windows)
{
    const QWidget *previous = nullptr;
    for (QWidget *window : windows) {
        // A disabled window is neither moved nor used as the corner for the next one.
        if (!window->isEnabled())
            continue;
        // Each window is placed from the previous window's frame corner, so the third steps on
        // from the second, not from the first.
        if (previous)
            PlaceOnScreen(*window, NextCascadePlace(*window, previous->frameGeometry().topLeft()));
        previous = window;
    }
}

} // namespace

CDataListView::CDataListView(QWidget *parent)
    : QWidget(parent), m_dropTarget(new CDataListDropTarget)
{
    // The view keeps the control as a plain QTreeWidget, so the CDataListCtrl signals are
    // connected while its type is still known.
    auto *list = new CDataListCtrl(this);
    m_list = list;
    connect(list, &CDataListCtrl::labelEditRequested, this, &CDataListView::OnBeginLabelEdit);
    connect(list, &CDataListCtrl::dragRequested, this, &CDataListView::OnBeginDrag);
    connect(list, &CDataListCtrl::filesDropped, this, &CDataListView::OnDropFiles);
    connect(list, &CDataListCtrl::listClicked, this, &CDataListView::OnClickList);
    // As a child object of the view, the drop target is deleted with it. Register hooks it to the
    // list and sends a pane's drop to RecallFromPane.
    m_dropTarget->setParent(this);
    m_dropTarget->Register(list, [this](CGeneratorDataPane *pane) { RecallFromPane(pane); });
    SetControlId(m_list, IDC_DATA_LIST);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setIconSize(QSize(32, 16));
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({LoadString(IDS_DATA_NAME), LoadString(IDS_DATA_FILE)});
    // Set after the icon size, which NameColumnWidth reads.
    m_list->setColumnWidth(0, NameColumnWidth(m_list));
    m_list->setColumnWidth(1, 300);
    // A double click on any row opens editors for the whole selection, not only for the clicked
    // row.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
}

CDataListView::~CDataListView()
{
    // Each deleted row deletes the item it owns, so no item outlives the view.
    DeleteAll();
}

void CDataListView::SetShellWindow(ShellWindow *mainWindow)
{
    m_mainWindow = mainWindow;
    m_dropTarget->SetShellWindow(mainWindow);
}

// --- Rows -------------------------------------------------------------------

int CDataListView::GetRowCount() const
{
    return TreeRows::Count(m_list);
}

CGenData *CDataListView::GetRowItem(int row) const
{
    return ItemOf(m_list->topLevelItem(row));
}

QString CDataListView::GetRowText(int row, int column) const
{
    return TreeRows::Text(m_list, row, column);
}

int CDataListView::GetRowIcon(int row) const
{
    return TreeRows::Data(m_list, row, kIconRole, -1);
}

int CDataListView::GetRowMark(int row) const
{
    return TreeRows::Data(m_list, row, kMarkRole, 0);
}

bool CDataListView::IsRowSelected(int row) const
{
    return TreeRows::IsSelected(m_list, row);
}

void CDataListView::SelectRow(int row, bool selected)
{
    TreeRows::Select(m_list, row, selected);
}

int CDataListView::GetSelectedCount() const
{
    return int(SelectedRows().size());
}

int CDataListView::FindRow(const CGenData *item) const
{
    // A linear search by pointer; -1 when no row holds the item.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (GetRowItem(row) == item)
            return row;
    }
    return -1;
}

bool CDataListView::SaveModifiedRow(int row)
{
    CGenData *item = GetRowItem(row);
    // A row without an item has nothing to save and counts as saved, so callers go on.
    if (!item)
        return true;
    const QString name = item->GetCurrentName();
    bool shared = false;
    // Stops at the first other row whose item has the same name, case ignored: "Logo" and "LOGO"
    // count as shared.
    for (int other = 0; other < GetRowCount() && !shared; ++other)
        shared = other != row && GetRowItem(other)->GetCurrentName().compare(name, Qt::CaseInsensitive) == 0;
    return item->SaveModified(shared);
}

QTreeWidgetItem *CDataListView::RowOf(const CGenData *item) const
{
    // A null item looks up no row.
    const int row = item ? FindRow(item) : -1;
    return row < 0 ? nullptr : m_list->topLevelItem(row);
}

QList<QTreeWidgetItem *> CDataListView::SelectedRows() const
{
    QList<QTreeWidgetItem *> rows;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (QTreeWidgetItem *item = m_list->topLevelItem(row); item->isSelected())
            rows.append(item);
    }
    return rows;
}

QTreeWidgetItem *CDataListView::AppendRow(std::unique_ptr<CGenData> item, int icon, const QString &name,
                                          const QString &file)
{
    auto *row = new CDataListRow(m_list, std::move(item), {name, file});
    // Editable so the list's edit triggers reach its edit(), which asks for the name dialog;
    // drag-enabled so the view's drag can start from the row.
    row->setFlags(row->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    row->setData(0, kIconRole, icon);
    ShowState(row);
    return row;
}

void CDataListView::ShowState(QTreeWidgetItem *row)
{
    const CGenData *item = ItemOf(row);
    // Modified outranks editor open: an item with an open editor and unsaved changes shows the
    // modified mark.
    const int mark = !item ? 0 : item->IsModified() ? kMarkModified : item->IsEditorOpen() ? kMarkEditorOpen : 0;
    row->setData(0, kMarkRole, mark);
    // The icon is rebuilt each time from the stored kind icon and the new mark, so changing the
    // mark keeps the kind.
    row->setIcon(0, RowIcon(mark, row->data(0, kIconRole).toInt()));
    row->setToolTip(0, MarkTip(mark));
}

void CDataListView::DeselectAll()
{
    m_list->clearSelection();
}

bool CDataListView::AllSelectedAreFormats() const
{
    const QList<QTreeWidgetItem *> rows = SelectedRows();
    // An empty selection answers false rather than the vacuous true.
    if (rows.isEmpty())
        return false;
    for (const QTreeWidgetItem *row : rows) {
        // One non-format row ends the check.
        if (ItemOf(row)->GetTypeCode() != CGenData::kFormat)
            return false;
    }
    return true;
}

void CDataListView::OnClickList()
{
    if (m_mainWindow)
        m_mainWindow->UpdateControls();
}

void CDataListView::OnBeginLabelEdit(QTreeWidgetItem *row)
{
    // The item posts WM_DATA_CHANGED on OK, which refreshes the row.
    if (CGenData *item = ItemOf(row))
        item->Rename();
}

// --- Items ------------------------------------------------------------------

void CDataListView::OnFileNew()
{
    // The dialog's choice is an index into this same order of offered kinds, so icons[i] is the
    // kind picked.
    const std::vector<const DataKindEntry *> kinds = DataKinds::Offered();
    std::vector<int> icons;
    std::vector<unsigned> names;
    for (const DataKindEntry *kind : kinds) {
        icons.push_back(kind->icon);
        names.push_back(kind->nameId);
    }
    CSelectDataTypeDlg dialog(this, int(kinds.size()), &ShellImageList(), icons.data(), names.data());
    // Any answer but OK is no choice, and so is a selection outside 0..count-1.
    if (DoModal(dialog) != IDOK || dialog.m_selection < 0 || dialog.m_selection >= int(kinds.size()))
        return;
    NewItem(icons[size_t(dialog.m_selection)]);
}

CGenData *CDataListView::NewItem(int icon)
{
    // An icon that no kind has, or a kind without a create function, gives nullptr before anything
    // is made.
    const DataKindEntry *kind = DataKinds::ByIcon(icon);
    if (!kind || !kind->create)
        return nullptr;
    // The main window's frame owns new items; before a main window is set they get no owner.
    CGenData *item = kind->create(m_mainWindow ? m_mainWindow->Frame() : nullptr);
    if (!item)
        return nullptr;
    const QString file = item->GetFileText();
    // The item's own name, as its editor's title and every later refresh show it.
    const QString name = item->GetName();
    QTreeWidgetItem *row = AppendRow(std::unique_ptr<CGenData>(item), icon, name, file);
    // Added to whatever is already selected, since AppendRow leaves the selection alone.
    row->setSelected(true);
    // Marked modified after the row exists, so the ShowState call below shows the modified mark.
    item->SetModified(true);
    ShowState(row);
    return item;
}

void CDataListView::EditSelected()
{
    QList<QWidget *> editors;
    // Every selected row is tried; a kind without an editor does not stop the others.
    for (QTreeWidgetItem *row : SelectedRows()) {
        CGenData *item = ItemOf(row);
        QWidget *editor = item->OpenEditor();
        if (!editor) {
            // A kind without an editor: the row gets no editor mark, the user a reason.
            MessageBox(this, PromptText(IDS_NO_EDITOR, {item->GetName()}), PromptText(IDS_EDIT_CAPTION),
                       MB_OK | MB_ICONINFORMATION);
            continue;
        }
        editor->show();
        editor->raise();
        editor->activateWindow();
        // Only the first three top-level editors are cascaded; an editor that is no window of its
        // own is shown but not moved.
        if (editors.size() < kMaxCascaded && editor->isWindow())
            editors.append(editor);
        // Redrawn so the row shows the editor-open mark, unless the item is modified.
        ShowState(row);
    }
    CascadeWindows(editors);
}

void CDataListView::RefreshItem(CGenData *item)
{
    QTreeWidgetItem *row = RowOf(item);
    if (!row)
        return;
    row->setText(0, item->GetName());
    // An item never saved has no folder, so its file column keeps the text it was made with.
    if (!item->GetFolder().isEmpty())
        row->setText(1, item->GetFilePath());
    ShowState(row);
}

void CDataListView::EditorClosed(CGenData *item)
{
    QTreeWidgetItem *row = RowOf(item);
    if (!row)
        return;
    // The item drops its editor before the redraw, so the editor-open mark goes.
    item->CloseEditor();
    ShowState(row);
}

void CDataListView::DeleteSelected(bool ask)
{
    // Counted once before any deletion. Each pass rereads the selection, because deleting a row
    // changes it.
    const int count = GetSelectedCount();
    if (ask) {
        // Only when asking does an empty selection end here; without asking, a count of 0 simply
        // runs no pass.
        if (count == 0)
            return;
        const int answer = MessageBox(this, PromptText(IDS_DELETE_QUESTION, {QString::number(count)}),
                                      PromptText(IDS_DELETE_DATA_CAPTION), MB_YESNO | MB_ICONQUESTION);
        if (answer != IDYES)
            return;
    }
    for (int i = 0; i < count; ++i) {
        const QList<QTreeWidgetItem *> rows = SelectedRows();
        if (rows.isEmpty())
            return;
        // Rows deleted in earlier passes are already gone; a cancel keeps this row and those after
        // it.
        if (!SaveModifiedRow(m_list->indexOfTopLevelItem(rows.first())))
            return; // this row and the rest stay
        // Deleting the row deletes its item and takes it out of the selection, so the next pass
        // finds the next selected row first.
        delete rows.first();
    }
}

bool CDataListView::SendSelectedTo(CGeneratorView *destination, bool askSave, CProgressDlg *progress)
{
    // One pass is one operation: its first failed command ends it.
    CGenerator::Operation operation(destination->GetGenerator());
    // Each name goes to the directory of its own kind.
    QStringList formats;
    QStringList images;
    for (QTreeWidgetItem *row : SelectedRows()) {
        CGenData *item = ItemOf(row);
        // A refused save question ends the send: items sent so far stay sent, and no name reaches
        // the directories.
        if (askSave && !item->SaveModified())
            return false;
        // Raised again before each item, so it stays in front of anything the save question or the
        // send brought up.
        if (progress)
            progress->raise();
        if (!destination->SendItem(item, progress))
            return false;
        // Only formats and images are collected; items of other kinds are sent, but their names go
        // to no directory.
        if (item->GetTypeCode() == CGenData::kFormat)
            formats.append(item->GetName());
        else if (item->GetTypeCode() == CGenData::kImage)
            images.append(item->GetName());
    }
    CGenerator *generator = destination->GetGenerator();
    if (generator && generator->IsHalted())
        return false; // the failure was shown; the directories stay as they are
    bool updated = true;
    // The call comes before "&& updated", so a failed format update does not skip the image
    // update.
    if (generator && !formats.isEmpty())
        updated = generator->AddNamesToDirectory(formats, CGenData::kFormat) && updated;
    if (generator && !images.isEmpty())
        updated = generator->AddNamesToDirectory(images, CGenData::kImage) && updated;
    if (!updated)
        AfxMessageBox(PromptText(IDS_UPDATE_KNOB_LIST_FAILED), MB_OK);
    // A failed directory update is only shown; the send itself still counts as done.
    return true;
}

void CDataListView::RecallFromPane(CGeneratorDataPane *pane)
{
    if (pane)
        pane->RecallSelected();
}

void CDataListView::SelectItems(const QList<CGenData *> &items)
{
    // Each row is set one way or the other, so rows whose items are not listed are deselected:
    // SelectItems({}) clears the selection.
    for (int row = 0; row < GetRowCount(); ++row)
        SelectRow(row, items.contains(GetRowItem(row)));
}

void CDataListView::DeleteItems(const QList<CGenData *> &items)
{
    for (CGenData *item : items) {
        // Looked up afresh for each item, since each deletion shifts the rows after it.
        const int row = FindRow(item);
        if (row < 0)
            continue;
        delete m_list->topLevelItem(row);
    }
}

void CDataListView::NotifyEditors(int hint)
{
    for (int row = 0; row < GetRowCount(); ++row)
        GetRowItem(row)->NotifyEditor(hint);
}

void CDataListView::OnBeginDrag()
{
    // Nonzero for as long as RunDrag runs, so IsDragging tells drop targets during the drag that
    // the data list is the source.
    m_dragging = 1;
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QString::fromLatin1(kDragMime), QByteArray());
    drag->setMimeData(data);
    // Only copy is offered.
    RunDrag(drag, Qt::CopyAction);
    m_dragging = 0;
}

void CDataListView::DeleteAll()
{
    // Always row 0, as the remaining rows move up after each deletion; each row takes its item
    // with it.
    while (GetRowCount() > 0) {
        delete m_list->topLevelItem(0);
    }
}
