// The detailed format list of a generator data pane: one row of figures
// per stored format, read from the generator on request, sorted by a
// clicked column.

#include "CGeneratorDataPane.h"

#include "CGenerator.h"
#include "CGeneratorState.h"
#include "GeneratorViewPaneLink.h"
#include "CKindValue.h"
#include "CProgressDlg.h"
#include "DataPaneImages.h"
#include "DialogUnits.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "UserAction.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// A row of the detailed list and the entry it owns.
class CFormatListItem : public QTreeWidgetItem {
public:
    enum : int { Type = QTreeWidgetItem::UserType + 118 };
    explicit CFormatListItem(const CFormatListEntry &e) : QTreeWidgetItem(Type), entry(e) { ShowEntry(); }

    void ShowEntry()
    {
        for (int column = 0; column < kFormatListColumnCount; ++column)
            setText(column, FormatListColumnText(entry, column));
        setIcon(0, DataPaneImage(entry.icon));
    }

    CFormatListEntry entry;
};

CFormatListItem *EntryItem(QTreeWidgetItem *item)
{
    return item && item->type() == CFormatListItem::Type ? static_cast<CFormatListItem *>(item) : nullptr;
}

} // namespace

// Shows the percentage line at every multiple of count / 10. For example, 25 formats give a step
// of 2, so rows 0, 2, 4 … show it. 7 formats give a step of 0, so only row 0 shows it.
bool CGeneratorDataPane::ShowsScanPercentage(int position, int count)
{
    // Every tenth of the list; a list of fewer than ten has no tenths, and
    // shows the line once, at its first row.
    const int step = count / 10;
    return step > 0 ? position % step == 0 : position == 0;
}

// Built hidden and with the view's own sorting off: rows are ordered only by SortFormatList, with
// this pane's comparator, when a header section is clicked.
void CGeneratorDataPane::CreateDetailedList()
{
    m_detailedList = new QTreeWidget(this);
    m_detailedList->setObjectName(ControlName(IDC_FORMAT_LIST));
    m_detailedList->hide();
    m_detailedList->setRootIsDecorated(false);
    m_detailedList->setUniformRowHeights(true);
    m_detailedList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_detailedList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_detailedList->setSortingEnabled(false);
    m_detailedList->setColumnCount(kFormatListColumnCount);
    QStringList headings;
    for (const FormatListColumnDef &column : kFormatListColumns)
        headings.push_back(LoadString(column.heading));
    m_detailedList->setHeaderLabels(headings);
    for (int column = 0; column < kFormatListColumnCount; ++column)
        m_detailedList->setColumnWidth(column, kFormatListColumns[column].width);
    m_detailedList->header()->setSectionsClickable(true);
    m_detailedList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_detailedList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnColumnClickFormatList(column); });
    connect(m_detailedList, &QTreeWidget::itemDoubleClicked, this, [this] {
        const UserAction action;
        UseDetailedSelection();
    });
}

bool CGeneratorDataPane::AskScanFormats()
{
    return MessageBox(this, PromptText(IDS_SCAN_FORMATS_QUESTION), PromptText(IDS_DETAILED_FORMAT_LIST),
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// The order matters. The generator refreshes its names before ScanFormatDetails reads them, and
// the old rows are cleared so none is listed twice.
void CGeneratorDataPane::ScanFormats()
{
    if (!AskScanFormats())
        return;
    // A scan asks the generator for its formats: the names it gave before
    // may be stale, or missing after a read that failed.
    if (m_generator)
        m_generator->RefreshFormatList();
    FreeFormatListEntries();
    ScanFormatDetails();
    // Set even when there is no generator. ReadAgain and RefreshFormatListEntry only touch the
    // detailed list once this is true.
    m_detailedListFilled = true;
    UpdateSelectionState();
}

void CGeneratorDataPane::FreeFormatListEntries()
{
    m_detailedList->clear();
}

void CGeneratorDataPane::RemoveFormatListEntry(const QString &name)
{
    // Walks from the last row up, so taking a row out never shifts a row still to be checked.
    // Every row whose name matches without regard to case is removed.
    for (int row = FormatListRowCount() - 1; row >= 0; --row) {
        const CFormatListItem *item = EntryItem(m_detailedList->topLevelItem(row));
        if (item && item->entry.name.compare(name, Qt::CaseInsensitive) == 0)
            delete m_detailedList->takeTopLevelItem(row);
    }
}

void CGeneratorDataPane::RenameFormatListEntry(const QString &oldName, const QString &newName)
{
    // Renames every matching row in place. It does not re-sort, so a chosen sort may show the
    // renamed row out of order.
    for (int row = 0; row < FormatListRowCount(); ++row) {
        CFormatListItem *item = EntryItem(m_detailedList->topLevelItem(row));
        if (!item || item->entry.name.compare(oldName, Qt::CaseInsensitive) != 0)
            continue;
        item->entry.name = newName;
        item->ShowEntry();
    }
}

int CGeneratorDataPane::FormatListRowCount() const
{
    return m_detailedList->topLevelItemCount();
}

// Rows of another item type yield no entry and are left out.
QList<CFormatListEntry> CGeneratorDataPane::FormatListEntries() const
{
    QList<CFormatListEntry> entries;
    for (int row = 0; row < FormatListRowCount(); ++row) {
        if (const CFormatListEntry *entry = FormatListEntry(row))
            entries.push_back(*entry);
    }
    return entries;
}

const CFormatListEntry *CGeneratorDataPane::FormatListEntry(int row) const
{
    const CFormatListItem *item = EntryItem(m_detailedList->topLevelItem(row));
    return item ? &item->entry : nullptr;
}

void CGeneratorDataPane::AddFormatListEntry(const CFormatListEntry &entry)
{
    // Appended at the end; it is neither sorted nor placed by name.
    m_detailedList->addTopLevelItem(new CFormatListItem(entry));
}

void CGeneratorDataPane::AddFormatListEntries(const QList<CFormatListEntry> &entries)
{
    // One insert: the view lays its rows out once, not once a row.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(entries.size());
    for (const CFormatListEntry &entry : entries)
        rows.append(new CFormatListItem(entry));
    m_detailedList->addTopLevelItems(rows);
    // A list filled anew keeps the order a column click chose.
    if (SortChosen())
        SortFormatList();
}

// With a column sort chosen, the new row joins the list and the whole list is sorted again.
void CGeneratorDataPane::InsertFormatListEntry(const CFormatListEntry &entry)
{
    if (SortChosen()) {
        AddFormatListEntry(entry);
        SortFormatList();
        return;
    }
    // The rows stay as the generator listed them, by name: the new one goes
    // where a scan would list it, and no other row moves.
    int row = 0;
    // Stops at the first row that compares greater by name. With rows A and C, B goes in at row 1;
    // a name equal to an existing one goes after it.
    while (row < FormatListRowCount() && CompareFormatListEntries(*FormatListEntry(row), entry, kColName, true) <= 0)
        ++row;
    m_detailedList->insertTopLevelItem(row, new CFormatListItem(entry));
}

// Reads each format by loading it in the generator, then adds all rows in one insert. No row
// appears until every format has been read.
void CGeneratorDataPane::ScanFormatDetails()
{
    if (!m_generator)
        return;
    const QStringList names = m_generator->FormatNames();
    const int count = int(names.size());
    auto progress = std::make_unique<CProgressDlg>(this, false);
    progress->SetStatus(IDC_STATUS1, FormatString(IDS_SCANNING_FORMATS, {QString::number(count)}));
    CGenerator &g = *m_generator;
    QList<CFormatListEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (ShowsScanPercentage(i, count))
            progress->SetStatus(IDC_STATUS2, FormatString(IDS_SCANNED_PERCENT, {QString::number(i * 100 / count)}));
        entries.append(ReadFormatListEntry(g, names[i]));
    }
    // After the loop the generator holds the last format read, so that is the one the in-use
    // format is compared with.
    if (count > 0)
        LoadFormatInUseAgain(names.last());
    AddFormatListEntries(entries);
    progress->DestroyWindow();
}

void CGeneratorDataPane::LoadFormatInUseAgain(const QString &lastRead)
{
    // A read leaves what the generator puts out as it was.
    const QString inUse = m_view ? m_view->GetState().format : QString();
    // Nothing is sent when no format is recorded as in use, or when the in-use format is the last
    // one read, compared without regard to case.
    if (m_generator && !inUse.isEmpty() && inUse.compare(lastRead, Qt::CaseInsensitive) != 0)
        m_generator->CmdFmtl(inUse);
}

// CmdFmtl loads the named format, so the queries that follow describe it. This leaves the
// generator on that format, and every caller must then call LoadFormatInUseAgain.
CFormatListEntry CGeneratorDataPane::ReadFormatListEntry(CGenerator &g, const QString &name)
{
    CFormatListEntry entry;
    entry.name = name;
    entry.icon = g.QueryFmtk(entry.name) ? kIconUserFormat : kIconBuiltInFormat;
    g.CmdFmtl(entry.name);
    entry.hRes = g.QueryHres();
    entry.vRes = g.QueryVres();
    entry.scan = g.QueryScan();
    const int hTotal = g.QueryHtot();
    const int vTotal = g.QueryVtot();
    entry.SetTiming(g.QueryHrat(), hTotal, vTotal);
    entry.syncType = uint16_t(g.QuerySsst());
    const int analog = g.QueryAvst();
    CVideoKind video;
    // A nonzero analog code decides the video kind; only when it is zero is the digital code read.
    if (analog != 0)
        video.SetFromAnalogCode(analog);
    else
        video.SetFromDigitalCode(g.QueryDvst());
    entry.videoType = int16_t(video.GetIndex());
    return entry;
}

// Does nothing until a scan has run. The detailed list is refilled only if it was filled before.
// Rows are selected again by name, so a row that disappeared stays unselected.
void CGeneratorDataPane::ReadAgain()
{
    if (!m_scanned)
        return;
    // The list shown and its selection stay, as far as the rows are still there.
    const int shown = m_currentList;
    QStringList selected;
    // Only name lists have selections kept by name; the detailed list's selection is not kept.
    if (shown >= 0 && shown < kNameLists)
        for (const SelectedItem &item : SelectedItems())
            selected.append(item.name);
    ScanGenerator();
    if (m_detailedListFilled) {
        FreeFormatListEntries();
        ScanFormatDetails();
    }
    if (shown < 0)
        return;
    ShowList(shown);
    for (const QString &name : selected)
        if (const int row = FindRow(shown, name); row >= 0)
            NameList(shown)->item(row)->setSelected(true);
    UpdateSelectionState();
}

// Reads the one format, puts the generator back on its in-use format, then updates the first row
// with that name. If no row has the name, it inserts a new row.
void CGeneratorDataPane::RefreshFormatListEntry(const QString &name)
{
    if (!m_generator || !m_detailedListFilled)
        return;
    const CFormatListEntry entry = ReadFormatListEntry(*m_generator, name);
    LoadFormatInUseAgain(name);
    for (int row = 0; row < FormatListRowCount(); ++row) {
        auto *item = EntryItem(m_detailedList->topLevelItem(row));
        if (item && item->entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            item->entry = entry;
            item->ShowEntry();
            return;
        }
    }
    InsertFormatListEntry(entry);
}

void CGeneratorDataPane::OnColumnClickFormatList(int column)
{
    if (column < 0 || column >= kFormatListColumnCount)
        return;
    m_sortColumn = column;
    // The direction flips on every click, even when a different column is clicked than before.
    m_sortDirection = !m_sortDirection;
    SortFormatList();
}

void CGeneratorDataPane::SortFormatList()
{
    for (int row = 0; row < FormatListRowCount(); ++row) {
        QTreeWidgetItem *item = m_detailedList->topLevelItem(row);
        // The selection is stored in each row's column 0 data, because taking the rows out and
        // adding them back does not keep it; it is set again from there after the insert.
        item->setData(0, Qt::UserRole, item->isSelected());
    }
    // Taken out and put back whole: a row at a time costs the view a layout each.
    QList<CFormatListItem *> rows;
    // Only rows of this item type are kept; any other child is deleted, so it does not come back
    // after the sort.
    for (QTreeWidgetItem *item : m_detailedList->invisibleRootItem()->takeChildren()) {
        if (CFormatListItem *entry = EntryItem(item))
            rows.push_back(entry);
        else
            delete item;
    }
    // A strict weak order: rows that compare equal keep their order.
    std::stable_sort(rows.begin(), rows.end(), [this](const CFormatListItem *a, const CFormatListItem *b) {
        // A row goes first only when the comparator returns less than zero, so rows that compare
        // equal keep their earlier order under stable_sort.
        return CompareFormatListEntries(a->entry, b->entry, m_sortColumn, m_sortDirection) < 0;
    });
    m_detailedList->addTopLevelItems(QList<QTreeWidgetItem *>(rows.begin(), rows.end()));
    for (CFormatListItem *item : rows)
        item->setSelected(item->data(0, Qt::UserRole).toBool());
}
