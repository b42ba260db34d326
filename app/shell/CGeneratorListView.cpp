/*
 * Keeps a tree widget of connected generators and runs the list's commands on its rows: connect,
 * disconnect, forced initialisation, baud rate, sending data and opening tools. Each top-level
 * item holds a raw pointer to its CGeneratorView in Qt::UserRole of column 0. Commands that pump
 * messages hold an Operation, a counter guard. While the count is above zero, MayRun refuses other
 * commands with a beep and RemoveGenerator queues views in m_pendingRemovals. EndOperation drains
 * that queue once the last guard ends. A link listener on each connection marks rows whose link is
 * lost and refreshes their identity text after a reconnect.
 */
#include "CGeneratorListView.h"
#include "WaitCursor.h"

#include "CDataListView.h"
#include "CDataTransferDlg.h"
#include "CGenerator.h"
#include "CGeneratorView.h"
#include "ShellWindow.h"
#include "TreeRows.h"
#include "CProgressDlg.h"
#include "CSelectPortDlg.h"
#include "DialogUnits.h"
#include "Prompts.h"
#include "PortWorker.h"
#include "ShellImages.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "UserAction.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {

// Index of the last entry of kColumns; SetBaudRate and the reconnect refresh write the rate here.
constexpr int kBaudColumn = 4;
// Pause after each failed firmware query, so with kVersionRetries of 5 a failing check spends 5 ×
// 0.5 = 2.5 seconds in delays.
constexpr double kRetryDelaySeconds = 0.5;

// One header column: a string-table id for its title, the width given to setColumnWidth, and an
// index into ShellImageList for its icon.
struct Column {
    unsigned titleId;
    int width;
    int image;
};
// This order fixes the column indexes used elsewhere (0 model, 1 port, 2 firmware, 3 serial, 4
// baud), matching AddConnectedRow's string list and RefreshRowAfterReconnect's setText calls.
const Column kColumns[] = {
    {IDS_GENERATOR, 110, kImageUnit}, {IDS_PORT, 90, kImageConnector}, {IDS_FIRMWARE, 90, kImageChip},
    {IDS_SERIAL, 130, kImageIdBadge}, {IDS_BAUD_RATE_BPS, 150, kImageClock},
};

// A null generator gives false, so callers can pass view->GetGenerator() unchecked.
bool IsComPort(const CGenerator *generator)
{
    return generator && generator->GetPortType() == PortType::Com;
}

// Reads back the pointer AppendRow stored; a null item, as topLevelItem returns for an
// out-of-range row, gives nullptr.
CGeneratorView *ViewOf(const QTreeWidgetItem *item)
{
    return item ? static_cast<CGeneratorView *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
}

} // namespace

// --- Operations in progress --------------------------------------------------

CGeneratorListView::Operation::Operation(CGeneratorListView &list) : m_list(&list)
{
    // Every increment here is matched by EndOperation in the destructor.
    ++list.m_operations;
}

CGeneratorListView::Operation::~Operation()
{
    // m_list is a QPointer, so a guard that outlives the list widget skips EndOperation.
    if (m_list)
        m_list->EndOperation();
}

void CGeneratorListView::EndOperation()
{
    // With nested guards only the one bringing the count to 0 drains the queue: a count of 2 going
    // to 1 returns here, and 1 going to 0 goes on.
    if (--m_operations > 0 || m_pendingRemovals.isEmpty())
        return;
    // Swapping the queue out first means any removal requested while draining lands in a fresh
    // list, not the one being walked.
    const QList<QPointer<CGeneratorView>> pending = std::exchange(m_pendingRemovals, {});
    bool removed = false;
    for (const QPointer<CGeneratorView> &view : pending)
        removed = (view && RemoveNow(view)) || removed;
    // One UpdateControls call covers the whole batch.
    if (removed && m_mainWindow)
        m_mainWindow->UpdateControls();
}

bool CGeneratorListView::MayRun(const CGeneratorView *view) const
{
    // A null view checks only the operation count; otherwise the view must also not be busy.
    if (!IsOperationRunning() && !(view && view->IsBusy()))
        return true;
    QApplication::beep();
    return false;
}

// --- The list ----------------------------------------------------------------

CGeneratorListView::CGeneratorListView(QWidget *parent)
    : QWidget(parent), m_list(new QTreeWidget(this)), m_forceInit(&CGenerator::ForceInit)
{
    SetControlId(m_list, IDC_GENERATOR_LIST);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setRootIsDecorated(false);
    // Several rows may be selected for SendData and the tools; single-generator commands take the
    // first selected row.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setColumnCount(int(std::size(kColumns)));
    // The header item takes each column's title from the string table and its icon from the image
    // list.
    auto *header = new QTreeWidgetItem;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        header->setText(i, LoadString(kColumns[i].titleId));
        header->setIcon(i, ShellImageList().value(kColumns[i].image));
    }
    m_list->setHeaderItem(header);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        m_list->setColumnWidth(i, kColumns[i].width);
    // Only a click recomputes the main window's commands, as with the data list.
    connect(m_list, &QTreeWidget::itemClicked, this, [this] {
        if (m_mainWindow)
            m_mainWindow->UpdateControls();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] {
        const UserAction action;
        OnDblclkList();
    });
}

CGeneratorListView::~CGeneratorListView()
{
    // Items hold only raw pointers, so the views are destroyed here, before QWidget's destructor
    // deletes the tree widget child.
    RemoveAll();
}

void CGeneratorListView::SetShellWindow(ShellWindow *mainWindow, CDataListView *dataList)
{
    // Either may stay null; every use of m_mainWindow and m_dataList in this list checks for null
    // first.
    m_mainWindow = mainWindow;
    m_dataList = dataList;
}

int CGeneratorListView::GetRowCount() const
{
    return TreeRows::Count(m_list);
}

CGeneratorView *CGeneratorListView::GetRowView(int row) const
{
    return ViewOf(m_list->topLevelItem(row));
}

QString CGeneratorListView::GetRowText(int row, int column) const
{
    return TreeRows::Text(m_list, row, column);
}

int CGeneratorListView::GetRowIcon(int row) const
{
    // The icon index AppendRow stored, with -1 passed as the fallback.
    return TreeRows::Data(m_list, row, CDataTransferDlg::kIconRole, -1);
}

int CGeneratorListView::FindRow(const CGeneratorView *view) const
{
    // Linear scan comparing stored pointers; -1 when no row holds the view.
    for (int row = 0; row < GetRowCount(); ++row) {
        if (GetRowView(row) == view)
            return row;
    }
    return -1;
}

bool CGeneratorListView::IsRowSelected(int row) const
{
    return TreeRows::IsSelected(m_list, row);
}

void CGeneratorListView::SelectRow(int row, bool selected)
{
    TreeRows::Select(m_list, row, selected);
}

int CGeneratorListView::GetSelectedCount() const
{
    // Builds the full selection list just to count it.
    return int(SelectedViews().size());
}

QList<CGeneratorView *> CGeneratorListView::SelectedViews() const
{
    QList<CGeneratorView *> views;
    for (int row = 0; row < GetRowCount(); ++row) {
        if (IsRowSelected(row))
            views.append(GetRowView(row));
    }
    return views;
}

CGeneratorView *CGeneratorListView::GetSelectedView() const
{
    // The first selected row in row order, not the tree's current item.
    return SelectedViews().value(0, nullptr);
}

bool CGeneratorListView::IsSingleComSelected()
{
    CGeneratorView *view = GetSelectedView();
    if (!view)
        return false;
    CGenerator *generator = view->GetGenerator();
    // Null when nothing is selected; otherwise there must be exactly one selected row and its
    // generator must be on a COM port.
    return GetSelectedCount() == 1 && IsComPort(generator);
}

void CGeneratorListView::AppendRow(CGeneratorView *view, const QStringList &columns)
{
    // Passing m_list as parent appends the item as the last top-level row, which keeps rows in
    // connection order.
    auto *item = new QTreeWidgetItem(m_list, columns);
    // The item neither owns nor deletes the view; RemoveNow and RemoveAll destroy it.
    item->setData(0, Qt::UserRole, QVariant::fromValue<void *>(view));
    // The icon index goes in kIconRole so ShowRowLinkLost can restore the normal icon and
    // GetRowIcon can report it.
    const int icon = IsComPort(view->GetGenerator()) ? kImageStandAlone : kImageCard;
    item->setData(0, CDataTransferDlg::kIconRole, icon);
    item->setIcon(0, ShellImageList().value(icon));
    m_list->scrollToItem(item); // a new row below the fold comes into view
    // RemoveNow and RemoveAll undo this registration.
    GeneratorViewRegistry::List(view);
}

// --- Removal -----------------------------------------------------------------

bool CGeneratorListView::RemoveGenerator(CGeneratorView *view)
{
    // A view without a row is neither queued nor removed.
    if (FindRow(view) < 0)
        return false;
    if (IsOperationRunning()) {
        // The running operation may be using this generator: drop it afterwards.
        if (!m_pendingRemovals.contains(view))
            m_pendingRemovals.append(view);
        return false;
    }
    return RemoveNow(view);
}

bool CGeneratorListView::RemoveNow(CGeneratorView *view)
{
    // Searched again because a queued removal runs later, when rows may have shifted.
    const int row = FindRow(view);
    if (row < 0)
        return false;
    // The registry and main window hear of the removal while the view is still valid; the item
    // goes next and the view last, so nothing points at a destroyed view.
    GeneratorViewRegistry::Unlist(view);
    if (m_mainWindow)
        m_mainWindow->GeneratorRemoved(view);
    delete m_list->takeTopLevelItem(row);
    view->DestroyWindow(); // its connection closes the port and stops being the current generator
    return true;
}

void CGeneratorListView::RemoveAll()
{
    // Editors outlive the generators at shut-down: the array goes in step,
    // so nothing walks a view that has gone.
    m_pendingRemovals.clear();
    // Always takes row 0 so indexes do not shift under the loop. Unlike RemoveNow, the main window
    // is not told.
    while (GetRowCount() > 0) {
        CGeneratorView *view = GetRowView(0);
        delete m_list->takeTopLevelItem(0);
        GeneratorViewRegistry::Unlist(view);
        view->DestroyWindow();
    }
}

// --- Connect -----------------------------------------------------------------

bool CGeneratorListView::Connect(bool debugLog)
{
    // There is no view yet, so only the operation count is checked.
    if (!MayRun())
        return false;
    Operation operation(*this);
    // Owns the generator until the callback hands it to a view; it is built with the main window's
    // frame, or this list when there is none.
    auto connection = std::make_unique<CGenerator>(m_mainWindow ? m_mainWindow->Frame() : this);
    CGenerator *generator = connection.get();
    // Stays null when the callback stops before creating the view.
    std::unique_ptr<CGeneratorView> view;
    // Until the row is there the connect's progress dialog stays up, and its
    // Cancel ends the connect whenever it is pressed.
    // A step after a Cancel would only change what the connect undoes.
    const bool connected = generator->OpenPort([&](CProgressDlg &progress, PromptText &failure) {
        const WaitCursor cursor;
        if (debugLog)
            generator->EnableCommandLog(true);
        // A version still out of range after the retries fails the connect with the
        // unreadable-firmware text.
        if (!CheckFirmwareVersion(*generator)) {
            failure = PromptText(IDS_FIRMWARE_UNREADABLE);
            return false;
        }
        if (progress.IsCancelled())
            return false;
        // release() hands the generator to the view, so generator stays valid through the view
        // from here on.
        view = std::make_unique<CGeneratorView>(connection.release(), m_mainWindow);
        view->CreateFrame(); // hidden until the first double-click
        if (progress.IsCancelled())
            return false;
        // A generator lost while it takes the saved rate is no connection:
        // its port is gone, and the box has said so.
        const int saved = SavedBaudRate();
        // A saved 0 skips the change, and any result but LinkLost counts as connected: with a
        // saved 19200 and NotDone, the connect still succeeds.
        return saved == 0 || generator->ChangeBaudRate(saved) != BaudChange::LinkLost;
    });
    if (!connected) {
        QString text;
        // The warning appears only when the generator has port error text; a cancel may end
        // without one.
        if (generator->GetPortErrorText(text))
            MessageBox(this, text, PromptText(IDS_CONNECT_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Ownership moves from the unique_ptr to the row.
    AddConnectedRow(view.release());
    return true;
}

int CGeneratorListView::SavedBaudRate() const
{
    // 0 (no main window to keep it) leaves the rate the generator was found at.
    return m_mainWindow ? m_mainWindow->PersistentBaudRate() : 0;
}

bool CGeneratorListView::CheckFirmwareVersion(CGenerator &generator)
{
    // The version read at open is accepted within the inclusive bounds 2.0 to 20.0.
    const double opened = generator.GetFirmwareVersion();
    if (opened >= kMinFirmware && opened <= kMaxFirmware)
        return true;
    // convention-rule-ok: a retry; each attempt goes even after a failed one, which a job would not send
    for (int attempt = 0; attempt < kVersionRetries; ++attempt) {
        // Each attempt queries again, and an accepted reply is stored on the generator: 3.1 on the
        // second attempt returns after one delay.
        const double version = generator.QueryVerf();
        if (version > kMinFirmware && version < kMaxFirmware) {
            generator.SetFirmwareVersion(version);
            return true;
        }
        generator.Delay(kRetryDelaySeconds);
    }
    return false;
}

void CGeneratorListView::AddConnectedRow(CGeneratorView *view)
{
    CGenerator *generator = view->GetGenerator();
    QString model;
    QString firmware;
    QString serial;
    view->GetIdentity(model, firmware, serial);
    // Only COM ports show a numeric rate; other port types show the not-applicable string.
    const QString baud = IsComPort(generator) ? QString::number(generator->GetBaudRate()) : LoadString(IDS_NOT_APPLICABLE);
    AppendRow(view, {model, generator->GetPortName(), firmware, serial, baud});
    // Installed after the row exists, because ShowRowLinkLost finds the row by its view.
    WatchLink(view);
    if (m_mainWindow)
        m_mainWindow->GeneratorAdded(view);
}

// --- A lost link --------------------------------------------------------------

namespace {
// A per-row flag kept beside the view pointer in column 0.
constexpr int kLinkLostRole = Qt::UserRole + 2;
} // namespace

void CGeneratorListView::WatchLink(CGeneratorView *view)
{
    // The listener may outlive the row; the QPointer lets it ignore a destroyed view.
    QPointer<CGeneratorView> watched(view);
    view->Connection()->AddLinkListener(this, [this, watched](bool lost) {
        if (!watched)
            return;
        ShowRowLinkLost(watched, lost);
        if (!lost) {
            // The refresh is posted through PortWorker::PostWhenIdle, and the view is checked
            // again because it may be gone by then.
            PortWorker::PostWhenIdle(this, [this, watched] {
                if (watched)
                    RefreshRowAfterReconnect(watched);
            });
        }
    });
}

bool CGeneratorListView::IsRowLinkLost(int row) const
{
    const QTreeWidgetItem *item = m_list->topLevelItem(row);
    return item && item->data(0, kLinkLostRole).toBool();
}

void CGeneratorListView::ShowRowLinkLost(CGeneratorView *view, bool lost)
{
    // For a removed view FindRow gives -1, so topLevelItem returns null and nothing changes.
    QTreeWidgetItem *item = m_list->topLevelItem(FindRow(view));
    if (!item)
        return;
    const int icon = item->data(0, CDataTransferDlg::kIconRole).toInt();
    item->setData(0, kLinkLostRole, lost);
    item->setIcon(0, lost ? LinkLostRowIcon(icon) : ShellImageList().value(icon));
    // The tooltip names the model and port from columns 0 and 1; an empty string clears it on
    // every column.
    const QString tip = lost ? FormatString(IDS_LINK_LOST_BAR, {item->text(0), item->text(1)}) : QString();
    for (int column = 0; column < m_list->columnCount(); ++column)
        item->setToolTip(column, tip);
}

void CGeneratorListView::RefreshRowAfterReconnect(CGeneratorView *view)
{
    QTreeWidgetItem *item = m_list->topLevelItem(FindRow(view));
    CGenerator *generator = view->Connection();
    // Skipped when the row is gone, there is no connection, or the link dropped again before the
    // posted call ran.
    if (!item || !generator || generator->IsLinkLost())
        return;
    QString model;
    QString firmware;
    QString serial;
    generator->GetReconnectIdentity(model, firmware, serial);
    // An empty serial leaves the identity columns as they were; the port column is never
    // rewritten.
    if (!serial.isEmpty()) {
        item->setText(0, model);
        item->setText(2, firmware);
        item->setText(3, serial);
    }
    if (IsComPort(generator))
        item->setText(kBaudColumn, QString::number(generator->GetBaudRate()));
}

// --- Disconnect --------------------------------------------------------------

bool CGeneratorListView::Disconnect()
{
    // A QPointer, because the question pumps messages and the view can be destroyed meanwhile.
    QPointer<CGeneratorView> view = GetSelectedView();
    if (!view || !MayRun(view))
        return false;
    const int row = FindRow(view);
    const QString name = FormatString(IDS_GENERATOR_ON_PORT, {GetRowText(row, 0), GetRowText(row, 1)});
    int answer = IDCANCEL;
    {
        // The question lets messages through; a removal waits for the answer.
        Operation operation(*this);
        answer = MessageBox(this, PromptText(IDS_DISCONNECT_QUESTION, {name}), PromptText(IDS_DISCONNECT_CAPTION),
                            MB_OKCANCEL | MB_ICONQUESTION);
    }
    // If a queued removal took the view when the guard ended, the QPointer is null and the result
    // is false.
    return answer == IDOK && view && RemoveNow(view);
}

// --- Forced initialisation ---------------------------------------------------

void CGeneratorListView::ForceInit()
{
    if (!MayRun())
        return;
    PortAddress card;
    QString port;
    {
        Operation operation(*this);
        // Returning here still ends the guard, which drains any queued removals.
        if (!AskForceInit(card, port))
            return;
    }
    // The library refuses a card the program holds open: its generator goes
    // first, as a removal without a question takes it, whatever the result.
    if (CGeneratorView *view = ViewOnCard(card)) {
        // A busy generator on the card stops the forced initialisation before anything is removed.
        if (!MayRun(view))
            return;
        RemoveNow(view);
    }
    // The box lets messages through; a removal waits for it.
    Operation operation(*this);
    // Zero means no generator answered on the card; either way the box names the port text built
    // by AskForceInit.
    if (m_forceInit(card) == 0)
        MessageBox(this, PromptText(IDS_NOT_DETECTED, {port}), PromptText(IDS_NOT_DETECTED_CAPTION),
                   MB_OK | MB_ICONWARNING);
    else
        MessageBox(this, PromptText(IDS_FORCED, {port}), PromptText(IDS_FORCED_CAPTION), MB_OK | MB_ICONINFORMATION);
}

bool CGeneratorListView::AskForceInit(PortAddress &card, QString &port)
{
    CSelectPortDlg dialog(this, true);
    if (DoModal(dialog) != IDOK)
        return false;
    card = dialog.Address();
    // Only ISA and PCI cards are accepted; any other kind returns false without asking.
    if (card.Kind() == PortType::Isa)
        port = FormatString(IDS_FORCE_PORT_ISA, {QString::number(card.Number())});
    else if (card.Kind() == PortType::Pci)
        port = FormatString(IDS_FORCE_PORT_PCI, {QString::number(card.Number())});
    else
        return false;
    // Thanks to &&, the erase warning appears only after Yes to the first question.
    return MessageBox(this, PromptText(IDS_FORCE_SURE, {port}), PromptText(IDS_FORCE_CAPTION),
                      MB_YESNO | MB_ICONQUESTION) == IDYES
        && MessageBox(this, PromptText(IDS_FORCE_ERASES), PromptText(IDS_FORCE_CAPTION),
                      MB_YESNO | MB_ICONQUESTION) == IDYES;
}

CGeneratorView *CGeneratorListView::ViewOnCard(const PortAddress &card) const
{
    for (int row = 0; row < GetRowCount(); ++row) {
        CGeneratorView *view = GetRowView(row);
        if (view->GetGenerator()->GetPortAddress() == card)
            return view;
    }
    return nullptr;
}

// --- Baud rate ---------------------------------------------------------------

void CGeneratorListView::SetBaudRate()
{
    // A QPointer, because the baud-rate change pumps messages while the guard is held.
    QPointer<CGeneratorView> view = GetSelectedView();
    if (!view || !MayRun(view))
        return;
    CGenerator *generator = view->GetGenerator();
    // Non-COM generators are left alone without a message.
    if (!IsComPort(generator))
        return;
    BaudChange result = BaudChange::NotDone;
    {
        // The baud-rate dialog lets messages through; a removal waits for it.
        Operation operation(*this);
        result = generator->ChangeBaudRate(0);
    }
    if (!view)
        return; // removed at the end of the operation
    // The guard has ended, so a lost link removes the row at once instead of queuing it.
    if (result == BaudChange::LinkLost) {
        RemoveNow(view);
        if (m_mainWindow)
            m_mainWindow->UpdateControls();
    } else if (result == BaudChange::Done) {
        // The rate is read back from the generator, shown in the baud column and saved for later
        // connects through SavedBaudRate.
        const int rate = generator->GetBaudRate();
        m_list->topLevelItem(FindRow(view))->setText(kBaudColumn, QString::number(rate));
        if (m_mainWindow)
            m_mainWindow->PersistentBaudRate(quint32(rate));
    }
}

// --- Send Data ---------------------------------------------------------------

void CGeneratorListView::SendData(bool ask)
{
    const QList<CGeneratorView *> destinations = SelectedViews();
    // One busy selected generator refuses the whole send.
    for (const CGeneratorView *view : destinations) {
        if (!MayRun(view))
            return;
    }
    // With nothing selected only the count is checked, and the confirmation may still appear.
    if (destinations.isEmpty() && !MayRun())
        return;
    Operation operation(*this);
    if (ask) {
        CDataTransferDlg confirm(this, m_dataList ? m_dataList->List() : nullptr, m_list);
        if (DoModal(confirm) != IDOK)
            return;
    }
    bool askSave = ask;
    CProgressDlg progress(this, true);
    for (CGeneratorView *view : destinations) {
        // Cancel pressed as one generator's pass ends stops the next one too.
        if (progress.IsCancelled() || !m_dataList || !m_dataList->SendSelectedTo(view, askSave, &progress))
            break;
        askSave = false; // the save offer comes with the first generator only
    }
    progress.DestroyWindow();
}

// --- Tools of the selected generators ----------------------------------------

void CGeneratorListView::OpenCmdTerminals()
{
    // Opens one terminal per selected generator; no MayRun check is made.
    for (CGeneratorView *view : SelectedViews())
        view->OpenCmdTerminal();
}

void CGeneratorListView::OpenDiagnostics()
{
    for (CGeneratorView *view : SelectedViews())
        view->OpenDiagnostics();
}

void CGeneratorListView::OnDblclkList()
{
    CGeneratorView *view = GetSelectedView();
    if (!view || !MayRun(view))
        return;
    // A visible view is only brought forward; it is not scanned again.
    if (view->isVisible()) {
        view->raise();
        view->activateWindow();
        return;
    }
    view->showNormal();
    // A cancelled scan leaves the view unscanned: the next showing scans again.
    if (view->IsScanned() == 0) {
        // The guard makes removals wait until the scan ends.
        Operation operation(*this);
        view->ScanGenerator();
    }
}
