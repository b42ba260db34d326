/*
 * Builds the program's main window as a vertical splitter with the data list above the generator
 * list. It restores and saves the window's place and the splitter's first row through the profile,
 * and answers the private messages of items, editors and views. Tool windows live in a slot array
 * of QPointers: ShowTool makes them through a factory and hands them every generator,
 * GeneratorAdded and GeneratorRemoved keep them current, and UpdateControls deletes the hidden
 * idle ones. Closing runs closeEvent, then CanClose, then DestroyWindow; the destructor also calls
 * DestroyWindow, and the m_destroyed flag makes that second call do nothing.
 */
#include "CMainWindow.h"

#include "CDataListView.h"
#include "CGenData.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "CGeneratorView.h"
#include "CImageEditor.h"
#include "ClearEditorClipboards.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "Prompts.h"
#include "ScreenPlacement.h"
#include "StringTable.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSplitter>

#include <algorithm>

using namespace ProfileKeys;

namespace {

// Row 0 also gets this height when the profile holds no positive height, and showEvent applies it
// once the splitter has its size.
constexpr int kPaneRequest = 300;          // initial height of each pane
constexpr QSize kDefaultSize(640, 480);    // when no usable rectangle is saved
constexpr int kDefaultBaudRate = 2400;
// This is what the profile read returns when no rate was ever stored, so a stored value equal to
// it counts as absent and is replaced by kDefaultBaudRate.
constexpr int kBaudRateAbsent = 1;

// Tool order of the notices to visible tools.
constexpr ToolSlot kNoticeOrder[] = {ToolSlot::Firmware, ToolSlot::Extraction, ToolSlot::Restoration,
                                     ToolSlot::ImageDownload};
// Tools that take the busy notice, in its order.
constexpr ToolSlot kBusyOrder[] = {ToolSlot::Firmware, ToolSlot::Extraction, ToolSlot::Restoration};
// Order of reaping and of shut-down.
constexpr ToolSlot kReapOrder[] = {ToolSlot::Extraction, ToolSlot::Restoration, ToolSlot::Firmware,
                                   ToolSlot::ImageDownload};

} // namespace

CMainWindow::CMainWindow()
    : m_helpFile(QStringLiteral("VERSION 3 HELP.hlp")), m_clearEditorClipboards(ClearEditorClipboards)
{
    setObjectName(QStringLiteral("CMainWindow"));
    CImageEditor::SetFixedAspect(false); // before any image editor exists
    m_router.SetActionOwner(this);
    // The registry is emptied before any view is made, so no entry from an earlier window can
    // count as listed in ForwardBusy.
    GeneratorViewRegistry::Clear();
    // The lists must exist before UpdateControls, at the end of the constructor, reads their
    // selections.
    OnCreateClient();
    BuildCommands();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    WireCommands();
    // Sets the selection flags and command states once, before anything is selected.
    UpdateControls();
}

CMainWindow::~CMainWindow()
{
    // Does nothing when closeEvent has already run it.
    DestroyWindow();
}

void CMainWindow::OnCreateClient()
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    // With collapsing off, neither list can be dragged down to zero height.
    m_splitter->setChildrenCollapsible(false);
    m_dataList = new CDataListView(m_splitter);
    m_generatorList = new CGeneratorListView(m_splitter);
    m_splitter->addWidget(m_dataList);
    m_splitter->addWidget(m_generatorList);
    // Row 0 cannot be sized yet, because the splitter has no height until the window is shown.
    m_pendingRow0 = kPaneRequest;
    setCentralWidget(m_splitter);
    m_dataList->SetShellWindow(this);
    // The generator list is given the data list as well as the shell.
    m_generatorList->SetShellWindow(this, m_dataList);
}

QRect CMainWindow::SavedRect() const
{
    // All four corners share one default, so a profile without them gives x2 == x1 and an empty
    // rectangle.
    const int x1 = GetProfileInt(kWindow, kMainX1, kMainRectDefault);
    const int y1 = GetProfileInt(kWindow, kMainY1, kMainRectDefault);
    const int x2 = GetProfileInt(kWindow, kMainX2, kMainRectDefault);
    const int y2 = GetProfileInt(kWindow, kMainY2, kMainRectDefault);
    // A reversed rectangle is as unusable as an empty one.
    if (x2 <= x1 || y2 <= y1)
        return {};
    // The profile stores right and bottom edges that lie outside the rectangle: x1 100 and x2 740
    // give a width of 640, matching SavePlacement's left + width.
    const QRect saved(QPoint(x1, y1), QSize(x2 - x1, y2 - y1));
    // A window on no screen (one that has gone since) could not be reached.
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(saved))
            return saved;
    }
    return {};
}

bool CMainWindow::CreateFrame()
{
    setWindowTitle(LoadString(IDS_APP_TITLE));
    const QRect saved = SavedRect();
    // An empty rectangle from SavedRect falls back to the 640 by 480 default size.
    if (saved.isValid())
        setGeometry(saved);
    else
        resize(kDefaultSize);
    // A remembered place from a larger screen, or one partly off this one, is fitted to it.
    PlaceOnScreen(*this);
    // A value of -1 marks a height that was never saved. Only a positive height replaces the 300
    // set in OnCreateClient, and only then is the saved minimum applied.
    const int current = GetProfileInt(kWindow, kMainCur1, -1);
    if (current > 0) {
        // A negative stored minimum is raised to 0.
        const int minimum = std::max(0, GetProfileInt(kWindow, kMainMin1, 0));
        m_dataList->setMinimumHeight(minimum);
        m_pendingRow0 = current;
    }
    return true;
}

void CMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A splitter divides only the height it has: wait until it has its own.
    if (m_pendingRow0 > 0) {
        // Example: with a splitter 600 high, a handle of 5 and a pending 300, the rows get 300 and
        // 295. A splitter only 200 high would leave -105 for row 1, so row 1 gets 1.
        m_splitter->setSizes(
            {m_pendingRow0, std::max(1, m_splitter->height() - m_splitter->handleWidth() - m_pendingRow0)});
        // Cleared so that later shows keep the heights the user has set.
        m_pendingRow0 = 0;
    }
}

void CMainWindow::SavePlacement()
{
    // The normal rectangle: a window closed maximised or minimised comes back normal.
    QRect g = normalGeometry();
    if (!g.isValid())
        g = geometry(); // never shown: the rectangle it was given
    WriteProfileInt(kWindow, kMainX1, g.left());
    WriteProfileInt(kWindow, kMainY1, g.top());
    // Right and bottom are stored as left + width, one past QRect::right(), so that SavedRect's
    // subtraction gives the width back.
    WriteProfileInt(kWindow, kMainX2, g.left() + g.width());
    WriteProfileInt(kWindow, kMainY2, g.top() + g.height());
    // A window never shown still holds its pending height, and that is the one saved; otherwise
    // row 0's current height is saved.
    WriteProfileInt(kWindow, kMainCur1, m_pendingRow0 > 0 ? m_pendingRow0 : m_splitter->sizes().value(0));
    WriteProfileInt(kWindow, kMainMin1, m_dataList->minimumHeight());
}

void CMainWindow::UpdateControls()
{
    // Reset first, so that a selection with no writable row leaves cmdFileWritable at 0.
    generatorSelected = dataSelected = cmdFileWritable = bothSelected = 0;
    const int generators = m_generatorList->GetSelectedCount();
    const int data = m_dataList->GetSelectedCount();
    generatorSelected = generators > 0;
    dataSelected = data > 0;
    bothSelected = generators > 0 && data > 0;
    singleComSelected = m_generatorList->IsSingleComSelected();
    // This runs on every update, so a tool hidden while busy is deleted at the first update after
    // its transfer ends.
    ReapHiddenTools();
    // Only the first selected row decides cmdFileWritable: a format, image or sequence makes it 1,
    // and any other type makes it 0.
    for (int row = 0; row < m_dataList->GetRowCount(); ++row) {
        if (!m_dataList->IsRowSelected(row))
            continue;
        const int type = m_dataList->GetRowItem(row)->GetTypeCode();
        cmdFileWritable = type == CGenData::kFormat || type == CGenData::kImage || type == CGenData::kSequence;
        break;
    }
    // Last, so that the router enables commands from the flags just set.
    m_router.Update();
}

CGenData *CMainWindow::NewDataItem(int kind)
{
    CGenData *item = m_dataList->NewItem(kind);
    // Refreshes the flags and commands after the list has changed.
    UpdateControls();
    return item;
}

void CMainWindow::DeleteDataItems(const QList<CGenData *> &items)
{
    m_dataList->DeleteItems(items);
}

void CMainWindow::SelectDataItems(const QList<CGenData *> &items)
{
    m_dataList->SelectItems(items);
}

bool CMainWindow::OpenDataFile()
{
    return m_dataList->FileOpen();
}

bool CMainWindow::IsDataListDragging() const
{
    return m_dataList->IsDragging() != 0;
}

void CMainWindow::SendDataListSelectionTo(CGeneratorView *destination, CProgressDlg *progress)
{
    m_dataList->SendSelectedTo(destination, false, progress);
}

void CMainWindow::SendDataToSelectedGenerators()
{
    m_generatorList->SendData(false);
}

bool CMainWindow::HasSelectedGenerators() const
{
    return m_generatorList->GetSelectedCount() > 0;
}

void CMainWindow::OperationStarted()
{
    m_generatorList->StartOperation();
}

void CMainWindow::OperationEnded()
{
    m_generatorList->EndOperation();
}

void CMainWindow::DeselectAllData()
{
    m_dataList->DeselectAll();
}

void CMainWindow::EditSelectedData()
{
    m_dataList->EditSelected();
}

CGeneratorDataPane *CMainWindow::FindDraggingDataPane() const
{
    for (int row = 0; row < m_generatorList->GetRowCount(); ++row) {
        // The first row whose view reports a dragging pane wins; the result is nullptr when no
        // view is dragging.
        if (CGeneratorDataPane *pane = m_generatorList->GetRowView(row)->GetDraggingDataPane())
            return pane;
    }
    return nullptr;
}

CDataListView *CMainWindow::GetDraggingDataList() const
{
    return m_dataList->IsDragging() ? m_dataList : nullptr;
}

// --- Messages ---------------------------------------------------------------

LRESULT CMainWindow::OnMessage(unsigned message, WPARAM wParam, LPARAM lParam)
{
    // Each handled message returns 1, except WM_DATA_SAVE, which returns the save's result; any
    // other message returns 0.
    switch (message) {
    case WM_DATA_CHANGED:
        m_dataList->RefreshItem(FromLParam<CGenData>(lParam));
        return 1;
    case WM_DATA_SAVE:
        // The sender learns whether its item was saved.
        return m_dataList->SaveItem(FromLParam<CGenData>(lParam), wParam != 0) ? 1 : 0;
    case WM_EDITOR_CLOSED:
        m_dataList->EditorClosed(FromLParam<CGenData>(lParam));
        return 1;
    case WM_REMOVE_GENERATOR:
        // Controls are updated only when the list did remove the view.
        if (m_generatorList->RemoveGenerator(FromLParam<CGeneratorView>(lParam)))
            UpdateControls();
        return 1;
    case WM_GENERATOR_BUSY:
        // wParam carries the busy state, and any nonzero value means busy.
        ForwardBusy(FromLParam<CGeneratorView>(lParam), int(wParam));
        return 1;
    default:
        return 0;
    }
}

void CMainWindow::ForwardBusy(CGeneratorView *view, int busy)
{
    // A view that has gone meanwhile gets nothing.
    if (GeneratorViewRegistry::IsListed(view))
        view->SetBusy(busy != 0);
    // Only the visible tools in kBusyOrder are told, with the raw busy value; the image download
    // tool never is.
    for (ToolSlot slot : kBusyOrder) {
        if (IsVisible(slot))
            Tool(slot)->SetBusy(busy);
    }
}

// --- Tool windows -----------------------------------------------------------

bool CMainWindow::IsVisible(ToolSlot slot) const
{
    const CToolWindow *tool = Tool(slot);
    return tool && tool->isVisible();
}

void CMainWindow::DestroyTool(ToolSlot slot)
{
    // A reference, so clearing it below empties the slot itself.
    QPointer<CToolWindow> &tool = m_tools[size_t(slot)];
    if (!tool)
        return;
    // Extraction must drop its link before Restoration is deleted, or it would keep a pointer to a
    // destroyed window.
    if (slot == ToolSlot::Restoration && Tool(ToolSlot::Extraction))
        Tool(ToolSlot::Extraction)->SetRestorationLink(nullptr);
    delete tool.data();
    tool = nullptr;
}

bool CMainWindow::IsBusyOperating(ToolSlot slot) const
{
    const CToolWindow *tool = Tool(slot);
    return tool && tool->IsBusyOperating();
}

bool CMainWindow::IsKept(ToolSlot slot) const
{
    return IsVisible(slot) || IsBusyOperating(slot);
}

void CMainWindow::ReapHiddenTools()
{
    // A hidden tool whose transfer still runs is reaped at a later update.
    for (ToolSlot slot : kReapOrder) {
        // Visible tools and hidden tools still transferring stay; any other tool in a slot is
        // deleted, in kReapOrder.
        if (Tool(slot) && !Tool(slot)->isVisible() && !IsBusyOperating(slot))
            DestroyTool(slot);
    }
}

bool CMainWindow::ShowTool(ToolSlot slot)
{
    const ToolFactory &factory = FindToolFactory(slot);
    // An empty factory means the program has no such tool.
    if (!factory)
        return false;
    if (IsKept(slot)) {
        // A busy hidden tool comes back as it is: its transfer still uses it.
        Tool(slot)->showNormal();
        Tool(slot)->raise();
        Tool(slot)->activateWindow();
        return true;
    }
    // Clears any hidden, idle window left in the slot before the new one takes it.
    DestroyTool(slot);
    CToolWindow *tool = factory(this);
    if (!tool)
        return false;
    m_tools[size_t(slot)] = tool;
    tool->showNormal();
    // A new tool starts with every generator row; generators added later reach it through
    // GeneratorAdded.
    for (int row = 0; row < m_generatorList->GetRowCount(); ++row)
        tool->AddGenerator(m_generatorList->GetRowView(row));
    // Extraction is linked to Restoration only once both are visible, whichever of the two was
    // shown second.
    if ((slot == ToolSlot::Extraction || slot == ToolSlot::Restoration) && IsVisible(ToolSlot::Extraction)
        && IsVisible(ToolSlot::Restoration))
        Tool(ToolSlot::Extraction)->SetRestorationLink(Tool(ToolSlot::Restoration));
    return true;
}

void CMainWindow::GeneratorAdded(CGeneratorView *view)
{
    for (ToolSlot slot : kNoticeOrder) {
        // Hidden tools still transferring are told too, so they are current when shown again.
        if (IsKept(slot))
            Tool(slot)->AddGenerator(view);
    }
    // The editors get 0 after an addition here, and 1 after a removal in GeneratorRemoved.
    m_dataList->NotifyEditors(0);
}

void CMainWindow::GeneratorRemoved(CGeneratorView *view)
{
    for (ToolSlot slot : kNoticeOrder) {
        if (IsKept(slot))
            Tool(slot)->RemoveGenerator(view);
    }
    m_dataList->NotifyEditors(1);
}

// --- Saved baud rate --------------------------------------------------------

int CMainWindow::PersistentBaudRate()
{
    // Example: when nothing is stored the read gives 1, so 2400 is stored and returned. A stored 0
    // shows the read-failed prompt and returns 2400 without rewriting it. A stored 9600 is
    // returned if CGenerator::kBaudRates lists it.
    const int rate = GetProfileInt(kGenerator, kPersistentBaudRate, kBaudRateAbsent);
    if (rate == kBaudRateAbsent) {
        PersistentBaudRate(quint32(kDefaultBaudRate));
        return kDefaultBaudRate;
    }
    if (rate == 0) {
        AfxMessageBox(PromptText(IDS_REGISTRY_GET_FAILED), MB_OK);
        return kDefaultBaudRate;
    }
    // A rate the ports cannot set (a hand-edited profile) would fail every connection.
    if (std::ranges::find(CGenerator::kBaudRates, rate) == CGenerator::kBaudRates.end()) {
        PersistentBaudRate(quint32(kDefaultBaudRate));
        return kDefaultBaudRate;
    }
    return rate;
}

void CMainWindow::PersistentBaudRate(quint32 rate)
{
    // A failed write is reported to the user but not retried.
    if (!WriteProfileInt(kGenerator, kPersistentBaudRate, int(rate)))
        AfxMessageBox(PromptText(IDS_REGISTRY_WRITE_FAILED), MB_OK);
}

// --- Shut-down --------------------------------------------------------------

void CMainWindow::closeEvent(QCloseEvent *event)
{
    // Cancel, a failed save or a tool still transferring keeps the program open.
    if (!CanClose()) {
        // Ignoring the event keeps the window and the program open, and nothing has been destroyed
        // yet.
        event->ignore();
        return;
    }
    DestroyWindow();
    event->accept();
}

bool CMainWindow::CanClose()
{
    // A busy tool refuses the close before any view is asked to stop or any item is offered for
    // saving.
    for (ToolSlot slot : kReapOrder) {
        if (IsBusyOperating(slot))
            return false;
    }
    // A view's window that runs a routine is asked to stop; the close waits for it.
    bool childBusy = false;
    for (CGeneratorView *view : g_generatorViews)
        childBusy = view->StopBusyChildren() || childBusy;
    if (childBusy)
        return false;
    for (int row = 0; row < m_dataList->GetRowCount(); ++row) {
        // The first row whose save is refused or cancelled keeps the window open; rows before it
        // may already have been saved.
        if (!m_dataList->SaveModifiedRow(row))
            return false;
    }
    return true;
}

void CMainWindow::DestroyWindow()
{
    // The destructor calls this again after a close, and the flag turns that call into a no-op.
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The placement is read while the splitter and the data list still exist.
    SavePlacement();
    // Tools are deleted before the generators they were given.
    for (ToolSlot slot : kReapOrder)
        DestroyTool(slot);
    if (m_clearEditorClipboards)
        m_clearEditorClipboards();
    m_generatorList->RemoveAll(); // closes every port
    m_dataList->DeleteAll();      // closeEvent has offered the modified ones for saving
}
