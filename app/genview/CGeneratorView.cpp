/*
 * Builds and runs the window of one generator connection. The constructor reads the identity and
 * starts watching the link; CreateFrame then builds the panes, commands, menus and bars in a fixed
 * order and sizes the window; showEvent finishes the splitter's division once the splitter has
 * real width. The panes call back through the view for flags, refreshes, sends and drag sources,
 * and Flags() combines the view's own busy, playing and selection flags with answers from the data
 * pane and the connection. Tool windows are held by QPointer, so one deleted elsewhere reads as
 * null. Closing only hides the view, and DestroyWindow is what deletes it.
 */
#include "CGeneratorView.h"

#include "CGenData.h"
#include "CGenerator.h"
#include "CGeneratorDataPane.h"
#include "CGeneratorDialogBar.h"
#include "CGeneratorStatusPane.h"
#include "CGeneratorViewChild.h"
#include "GeneratorViewRegistry.h"
#include "CSpinButtonCtrl.h"
#include "CStateButton.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "ResourceIds.h"
#include "ScreenPlacement.h"
#include "StringTable.h"

#include <QCloseEvent>
#include <QSplitter>
#include <QToolBar>

#include <algorithm>

using namespace ProfileKeys;

namespace {
// Starting pane sizes: they set the splitter's first division and, when no size is saved, the
// window's size.
constexpr QSize kStatusPaneSize(200, 300);
constexpr QSize kDataPaneSize(300, 300);
constexpr int kMinimumSavedWidth = 20; // a saved width up to this is no size

} // namespace

CGeneratorView::CGeneratorView(CGenerator *connection, GeneratorViewHost *host)
    : QMainWindow(nullptr), m_host(host), m_connection(connection), m_state(connection)
{
    // The identity is read before any frame exists because CreateFrame puts m_state.model into the
    // title.
    m_state.ReadIdentity();
    WatchLink();
}

CGeneratorView::~CGeneratorView()
{
    // The view leaves the registry first, so OtherDragSource in another view stops accepting this
    // one as a source while it is torn down.
    GeneratorViewRegistry::Forget(this);
    // SaveSize reads the splitter, which exists only once CreateFrame has run.
    if (m_frameCreated)
        SaveSize();
    // The children use the panes and the connection, and the player puts the
    // generator back as it leaves: they go while both still exist.
    CloseChild(m_terminal);
    CloseChild(m_diagnostics);
    CloseChild(m_player);
    delete m_statusPane;
    m_statusPane = nullptr;
    delete m_dataPane;
    m_dataPane = nullptr;
    // The state record drops its generator pointer before the connection it points to is deleted.
    m_state.generator = nullptr;
    m_connection.reset(); // closes the port; the generator is no longer current
}

void CGeneratorView::DestroyWindow()
{
    delete this;
}

// --- Frame ------------------------------------------------------------------

bool CGeneratorView::CreateFrame()
{
    // A second call builds nothing again and still reports success.
    if (m_frameCreated)
        return true;
    setObjectName(QStringLiteral("CGeneratorView"));
    setWindowTitle(LoadString(IDS_GENERATOR_VIEW_TITLE));
    m_router.SetActionOwner(this);
    OnCreateClient();
    BuildCommands();
    WireCommands();
    BuildMenus();
    BuildToolBar();
    BuildDialogBar();
    const QString model = m_state.model;
    // Replaces the plain title with model and port; without a connection the port part is empty.
    setWindowTitle(FormatString(IDS_GENERATOR_ON_PORT, {model, m_connection ? m_connection->GetPortName() : QString()}));
    // From here on, the destructor saves the size and SetBusy repaints.
    m_frameCreated = true;
    m_statusPane->RefreshValues();
    m_statusPane->RefreshMemory();
    // Runs after the toolbar and dialog bar are built, because it measures their height as the
    // frame's size hint minus the splitter's.
    ApplySavedSize();
    // The commands take their first enabled states from the flags as they now stand.
    m_router.Update();
    return true;
}

void CGeneratorView::OnCreateClient()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_statusPane = new CGeneratorStatusPane(m_splitter);
    m_dataPane = new CGeneratorDataPane(m_splitter);
    m_statusPane->resize(kStatusPaneSize);
    m_dataPane->resize(kDataPaneSize);
    m_splitter->addWidget(m_statusPane);
    m_splitter->addWidget(m_dataPane);
    m_splitter->setSizes({kStatusPaneSize.width(), kDataPaneSize.width()});
    // A wider view gives the room to the data pane's names, not to the status rows.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    // The central widget is a wrapper holding the lost-link bar above the splitter, not the
    // splitter itself.
    setCentralWidget(WithLinkLostBar(m_splitter));
    m_statusPane->SetView(this, m_connection.get());
    m_dataPane->SetView(this, m_connection.get());
    // Drops onto the data pane are registered with the host program around the view.
    m_dataPane->RegisterDropTarget(m_host);
}

void CGeneratorView::ApplySavedSize()
{
    // The default of -1 means no width was saved, and any width of 20 or less counts as no saved
    // size.
    const int width = GetProfileInt(kWindow, kGenViewW, -1);
    if (width <= kMinimumSavedWidth) {
        // No saved size: room for both panes, the status pane showing its
        // rows and columns whole, rather than the bars alone.
        const QSize status = kStatusPaneSize.expandedTo(m_statusPane->sizeHint());
        const QSize frame = sizeHint();
        // For example, a frame hint 400 high and a splitter hint 300 high give bars of 100. The
        // status and data panes, both 300 high, then give a window 400 high, and a 200 + 5 handle
        // + 300 = 505 width when the frame hint is narrower than that.
        const int bars = frame.height() - std::max(0, m_splitter->sizeHint().height());
        const int panes = status.width() + m_splitter->handleWidth() + kDataPaneSize.width();
        resize(QSize(std::max(frame.width(), panes), bars + std::max(status.height(), kDataPaneSize.height())));
        // On first show, the status pane gets its whole needed width and the data pane takes the
        // rest.
        m_pendingSplit = status.width();
        return;
    }
    resize(width, GetProfileInt(kWindow, kGenViewH, 100)); // the screen bounds it as it shows
    // A splitter divides only the width it has: wait until it has its own.
    m_pendingSplit = std::max(0, GetProfileInt(kWindow, kGenViewSP, 100));
}

void CGeneratorView::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window is placed after the base class has shown it, so its final size is known.
    PlaceOnScreen(*this);
    if (m_pendingSplit >= 0) {
        // For example, a 600-wide splitter with a 6-wide handle and a pending 200 leaves 394 for
        // the data pane. The value is kept at least 1 when a saved split is wider than the
        // splitter.
        const int rest = m_splitter->width() - m_splitter->handleWidth() - m_pendingSplit;
        m_splitter->setSizes({m_pendingSplit, std::max(1, rest)});
        // Cleared, so later shows keep whatever division the user has made.
        m_pendingSplit = -1;
    }
}

void CGeneratorView::SaveSize()
{
    // The size that resize() restores: the window manager's frame around it
    // is unknown until the window shows, so saving it would grow every view.
    WriteProfileInt(kWindow, kGenViewW, width());
    WriteProfileInt(kWindow, kGenViewH, height());
    // If the window was never shown, the pending value holds the intended split, whereas the
    // splitter's sizes would still be its defaults.
    WriteProfileInt(kWindow, kGenViewSP, m_pendingSplit >= 0 ? m_pendingSplit : m_splitter->sizes().value(0));
}

void CGeneratorView::closeEvent(QCloseEvent *event)
{
    // Closing only hides: the connection and the children stay.
    event->ignore();
    hide();
}

// --- Identity and the current generator --------------------------------------

CGenerator *CGeneratorView::SetCurrentGenerator(CGenerator *generator)
{
    // Returns its argument so that callers can make a generator current and use it in one
    // expression.
    CGenerator::MakeCurrent(generator);
    return generator;
}

CGenerator *CGeneratorView::GetGenerator()
{
    // Each call makes this view's connection the current generator again before handing it out.
    return SetCurrentGenerator(m_connection.get());
}

void CGeneratorView::GetIdentity(QString &model, QString &firmware, QString &serial) const
{
    model = m_state.model;
    firmware = m_state.firmwareVersion;
    serial = m_state.serialNumber;
}

void CGeneratorView::SetIdentity(const QString &model, const QString &firmware, const QString &serial)
{
    m_state.model = model;
    m_state.firmwareVersion = firmware;
    m_state.serialNumber = serial;
}

// --- Busy, flags and refreshing -----------------------------------------------

void CGeneratorView::SetBusy(bool busy)
{
    m_busy = busy;
    // Controls are reported as enabled exactly when the view is not busy.
    m_controlsEnabled = !busy;
    // When a tool starts transferring, a visible player holding a playing sequence unloads it.
    if (busy && m_playing && m_player && m_player->isVisible())
        m_player->Unload();
    if (m_dataPane)
        m_dataPane->setEnabled(!busy);
    m_router.Update();
    // Before the frame exists there is nothing to paint. Afterwards the repaint happens at once
    // instead of being queued.
    if (m_frameCreated)
        repaint();
}

void CGeneratorView::SetPlaying(bool playing)
{
    m_playing = playing;
    // The data pane's selection update writes the selection flags back through SetSelectionFlags
    // before the commands refresh.
    if (m_dataPane)
        m_dataPane->UpdateSelectionState();
    m_router.Update();
}

void CGeneratorView::SetSelectionFlags(bool deletable, bool recallable, bool usable)
{
    // The flags are only stored here; commands reflect them at the next router update.
    m_deletable = deletable;
    m_recallable = recallable;
    m_usable = usable;
}

GeneratorViewFlags CGeneratorView::Flags() const
{
    GeneratorViewFlags f;
    f.busy = m_busy;
    f.playing = m_playing;
    f.controlsEnabled = m_controlsEnabled;
    f.deletable = m_deletable;
    f.recallable = m_recallable;
    f.usable = m_usable;
    f.knobListMode = m_knobListMode;
    // Without a data pane or a connection, those flags keep GeneratorViewFlags' defaults.
    if (m_dataPane) {
        f.detailedMode = m_dataPane->IsDetailedMode();
        f.detailedListFilled = m_dataPane->IsDetailedListFilled();
        f.selectionRecallable = m_dataPane->SelectionRecallable();
        f.currentListRows = m_dataPane->CurrentListRowCount();
    }
    if (m_connection) {
        f.fontsSupported = m_connection->FontsSupported();
        f.pixelMapsSupported = m_connection->PixelMapsSupported();
    }
    return f;
}

void CGeneratorView::RefreshStatus(int what)
{
    // Only the status pane is checked, yet kRefreshAll also uses the data pane; OnCreateClient
    // creates both together.
    if (!m_statusPane)
        return;
    switch (what) {
    case kRefreshAll:
        m_dataPane->UpdateSelectionState();
        m_statusPane->RefreshValues();
        m_statusPane->RefreshMemory();
        break;
    case kRefreshValues: m_statusPane->RefreshValues(); break;
    case kRefreshMemory: m_statusPane->RefreshMemory(); break;
    // An unknown value returns before the router update, so nothing changes.
    default: return;
    }
    m_router.Update();
}

void CGeneratorView::LockDataPane(bool lock)
{
    if (m_dataPane)
        m_dataPane->EnableLists(!lock);
}

void CGeneratorView::ShowSignalState()
{
    if (!m_dialogBar)
        return;
    // Pairs each dialog-bar button id with the state-record value it displays.
    const std::pair<int, int32_t> states[] = {
        {IDC_RED, m_state.red},   {IDC_GREEN, m_state.green},
        {IDC_BLUE, m_state.blue}, {IDC_OUTPUT, m_state.output},
        {IDC_ACS, m_state.acs},   {IDC_DCS, m_state.dcs},
        {IDC_DSS, m_state.dss},
    };
    for (const auto &[id, state] : states)
        Toggle(id)->SetState(state);
    // Only the low 16 bits of the stored image version reach the spin.
    m_dialogBar->Spin()->SetPos(m_state.imageVersion & 0xFFFF);
}

void CGeneratorView::ShowImageVersion(int version)
{
    if (m_dialogBar)
        m_dialogBar->Spin()->SetPos(version);
}

void CGeneratorView::SetDragSource(bool dragging)
{
    // Passing nullptr clears the registry's drag source when this pane's drag ends.
    GeneratorViewRegistry::SetDragSource(dragging ? this : nullptr);
}

GeneratorViewPaneLink *CGeneratorView::OtherDragSource()
{
    CGeneratorView *source = g_pDragSourceView;
    // Returns null when no drag is running, when this view is the source, or when the source view
    // is no longer listed in the registry.
    if (!source || source == this || !GeneratorViewRegistry::IsListed(source))
        return nullptr;
    return source;
}

CStateButton *CGeneratorView::Toggle(int id) const
{
    return m_dialogBar ? m_dialogBar->Toggle(id) : nullptr;
}

// --- The data pane's operations --------------------------------------------------

bool CGeneratorView::SendItem(CGenData *item, CProgressDlg *progress)
{
    // Called for its effect alone: the connection becomes current before anything is sent.
    GetGenerator();
    if (m_dataPane)
        return m_dataPane->SendItem(item, progress);
    // Without a data pane, the item sends itself; a null item or connection gives false, which
    // stops the caller's loop.
    return item && m_connection && item->SendToGenerator(m_connection.get(), progress);
}

CGeneratorDataPane *CGeneratorView::GetDraggingDataPane() const
{
    return m_dataPane && m_dataPane->IsDragging() ? m_dataPane : nullptr;
}

int CGeneratorView::ScanGenerator()
{
    return m_dataPane ? m_dataPane->ScanGenerator() : 0;
}

int CGeneratorView::IsScanned() const
{
    // Reported as 1 or 0.
    return m_dataPane && m_dataPane->IsScanned() ? 1 : 0;
}

// --- Children ------------------------------------------------------------------

template <class Child>
void CGeneratorView::CloseChild(QPointer<Child> &child)
{
    // A QPointer whose window is already gone yields null here, and deleting null does nothing.
    delete child.data();
    child = nullptr;
}

bool CGeneratorView::RaiseIfVisible(CGeneratorViewChild *child)
{
    if (!child || !child->isVisible())
        return false;
    child->raise();
    child->activateWindow();
    return true;
}

CGeneratorViewChild *CGeneratorView::OpenChild(QPointer<CGeneratorViewChild> &child, int kind, unsigned titleId)
{
    // A visible window is only brought to the front and returned.
    if (RaiseIfVisible(child))
        return child;
    // A window whose routine still runs stays: it shows again as it is.
    if (child && child->IsBusyOperating()) {
        child->showNormal();
        child->raise();
        return child;
    }
    // A window the user closed is made anew, not shown again.
    CloseChild(child);
    const ViewChildFactory &factory = FindViewChildFactory(ViewChildKind(kind));
    // With no factory for this kind, or no connection, nothing opens and the slot stays null.
    if (!factory || !m_connection)
        return nullptr;
    child = factory(this, m_connection.get());
    if (!child)
        return nullptr;
    child->showNormal();
    QString model, version, serial;
    // The generator is asked for its identity again, though only the model goes into the title
    // beside the port name.
    m_connection->QueryIdn(model, version, serial);
    child->setWindowTitle(FormatString(titleId, {model, m_connection->GetPortName()}));
    return child;
}

bool CGeneratorView::StopBusyChildren()
{
    bool busy = false;
    // The player is cast to the base class so that all three pointers fit one initializer list.
    for (CGeneratorViewChild *child : {m_terminal.data(), m_diagnostics.data(), static_cast<CGeneratorViewChild *>(m_player.data())}) {
        if (child && child->IsBusyOperating()) {
            child->RequestStop();
            // Stopping is only requested, not waited for, so true means at least one child was
            // still running when asked.
            busy = true;
        }
    }
    return busy;
}

void CGeneratorView::OpenCmdTerminal()
{
    OpenChild(m_terminal, int(ViewChildKind::CmdTerminal), IDS_TERMINAL_TITLE);
}

void CGeneratorView::OpenDiagnostics()
{
    OpenChild(m_diagnostics, int(ViewChildKind::Diagnostics), IDS_DIAGNOSTICS_TITLE);
}

void CGeneratorView::OpenSequencePlayer(const QString &sequence, bool attach)
{
    // A visible player is reused; otherwise any hidden one is deleted and a new one is made.
    if (!RaiseIfVisible(m_player)) {
        CloseChild(m_player);
        const ViewChildFactory &factory = FindViewChildFactory(ViewChildKind::SequencePlayer);
        if (!factory || !m_connection)
            return;
        CGeneratorViewChild *child = factory(this, m_connection.get());
        // The factory's window must be a CSequencePlayerWindow; any other result is deleted and no
        // player opens.
        m_player = dynamic_cast<CSequencePlayerWindow *>(child);
        if (!m_player) {
            delete child;
            return;
        }
        m_player->showNormal();
    }
    // Either attaches the player to what is already running or loads the named sequence into it.
    if (attach)
        m_player->Attach();
    else
        m_player->Load(sequence);
}
