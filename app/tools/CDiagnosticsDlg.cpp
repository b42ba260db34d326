/*
 * A window that runs a generator's demonstration routines through LinkRoutines, times each one
 * with the installed diagnostics timer, and shows the remote-call context, the "canvas", as a
 * tree. It also offers PCI DMA benchmarks from its menu. The first run loads the canvas by
 * preparing a remote call with flag 1. Each method then prepares with 0, checks the canvas against
 * size limits and runs the routine. All live windows share one list, and m_runDepth in any of them
 * disables starting in every window. BeginRun and EndRun refresh all windows only when a run
 * starts from zero or falls back to zero. A Stop sets m_stopRequested as well as m_stop, because
 * each routine starts with its stop cleared and must have it requested again.
 */
#include "CDiagnosticsDlg.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CProgressDlg.h"
#include "CanvasTreeRows.h"
#include "DemonstrationRun.h"
#include "DiagnosticsImages.h"
#include "DiagnosticsTimer.h"
#include "DialogControls.h"
#include "GeneratorViewHost.h"
#include "LinkRoutines.h"
#include "PciDmaTests.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "ToolLibrary.h"
#include "ToolResultBoxes.h"
#include "UserAction.h"
#include "WaitCursor.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The canvas is usable only when its width and height are each between 1 and 8192 and its aspect
// is a positive finite number.
constexpr int kMaxCanvasSide = 8192;
// The code box takes at most 50 characters, but ParseHex accepts no more than 8 hex digits, the
// most a 32-bit value holds.
constexpr int kMaxCodeCharacters = 50;
constexpr int kMaxHexDigits = 8;
// A code of 0x11 runs the endian test and 0x22 the SRAM tests. Any other valid hex value is the
// pattern for the video write test.
constexpr uint32_t kEndianCode = 0x11;
constexpr uint32_t kSramCode = 0x22;

// The methods the windows list, where a test has installed its own. A
// global: the program has one method table.
std::span<const DemonstrationRow> g_installedMethods;

// Every live window, for the program-wide run rule: the program has one
// direct-call binding, so one window at a time runs.
QList<CDiagnosticsDlg *> &Windows()
{
    // A function-local static, built on first use, so the list exists before any window adds
    // itself.
    static QList<CDiagnosticsDlg *> g_diagnosticsWindows;
    return g_diagnosticsWindows;
}

} // namespace

// The order matters. m_canRun must be set before ShowPortControls and UpdateControls read it. The
// window must be in the list before UpdateControls asks AnyRunning. The initial sizes are captured
// after the build, for OnSize. m_initialised comes last, so resizes during construction do no
// layout.
CDiagnosticsDlg::CDiagnosticsDlg(CGeneratorView *view, CGenerator *generator)
    : CGeneratorViewChild(view), m_view(view), m_generator(generator), m_router(this)
{
    setObjectName(ControlName(IDD_DIAGNOSTICS));
    setWindowFlag(Qt::Window);
    setWindowTitle(LoadString(IDS_DIAG_CAPTION));
    // The installed table replaces the default only when it is non-empty. It is read here, so it
    // affects only windows built after it is installed.
    m_methods = g_installedMethods.empty() ? DiagnosticsMethods() : g_installedMethods;
    BuildControls();
    BuildMenu();
    FillMethodList();
    const PortType type = m_generator->GetPortType();
    // Only ISA and PCI ports can run methods. Other port types get the notice that
    // ShowPortControls sets up.
    m_canRun = type == PortType::Isa || type == PortType::Pci;
    ShowPortControls(type);
    Windows().append(this);
    UpdateControls();
    m_initialSize = size();
    setMinimumSize(m_initialSize);
    m_initialList = m_list->geometry();
    m_initialTree = m_tree->geometry();
    CheckTimer();
    m_initialised = true;
}

CDiagnosticsDlg::~CDiagnosticsDlg()
{
    // Removing the window keeps AnyRunning and UpdateAllWindows from reaching a destroyed window.
    Windows().removeAll(this);
}

void CDiagnosticsDlg::InstallMethods(std::span<const DemonstrationRow> methods)
{
    // A span does not own its rows, so the caller's table must outlive every window that lists it.
    g_installedMethods = methods;
}

// --- Building ------------------------------------------------------------------------

void CDiagnosticsDlg::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_menuBar = new QMenuBar(this);
    layout->setMenuBar(m_menuBar);
    m_client = new QWidget(this);
    layout->addWidget(m_client);
    const QFont font = this->font();
    // The client area has a minimum size of 278 × 174 dialog units, converted to pixels with the
    // window's font.
    m_client->setMinimumSize(DialogUnitsToPixelsX(font, 278), DialogUnitsToPixelsY(font, 174));

    m_executeSelected = AddControl<QPushButton>(m_client, IDC_EXECUTE_SELECTED, 2, 6, 66, 14,
                                                LoadString(IDS_DIAG_EXECUTE_SELECTED));
    m_executeAll = AddControl<QPushButton>(m_client, IDC_EXECUTE_ALL, 72, 6, 44, 14, LoadString(IDS_DIAG_EXECUTE_ALL));
    m_reload = AddControl<QPushButton>(m_client, IDC_RELOAD_CANVAS, 119, 6, 60, 14, LoadString(IDS_DIAG_RELOAD));
    m_stopButton = AddControl<QPushButton>(m_client, IDC_STOP, 182, 6, 40, 14, LoadString(IDS_DIAG_STOP));
    m_close = AddControl<QPushButton>(m_client, IDCANCEL, 226, 6, 50, 14, LoadString(IDS_DIAG_CLOSE));
    m_code = AddControl<QLineEdit>(m_client, IDC_DMA_CODE, 2, 26, 40, 14);
    m_code->setMaxLength(kMaxCodeCharacters);
    m_codeLabel = AddControl<QLabel>(m_client, kNoControlId, 46, 26, 230, 32, LoadString(IDS_DIAG_CODE_LABEL));
    m_codeLabel->setBuddy(m_code);
    m_cardNotice = AddControl<QLabel>(m_client, kNoControlId, 2, 26, 274, 32);
    for (QLabel *label : {m_codeLabel, m_cardNotice}) {
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    m_listLabel = AddControl<QLabel>(m_client, IDC_METHOD_LABEL, 2, 60, 137, 8, LoadString(IDS_DIAG_METHOD_LABEL));
    m_treeLabel = AddControl<QLabel>(m_client, IDC_CANVAS_LABEL, 140, 60, 136, 8, LoadString(IDS_DIAG_CANVAS_LABEL));
    for (QLabel *label : {m_listLabel, m_treeLabel}) {
        label->adjustSize();
        label->setAlignment(Qt::AlignCenter);
    }
    m_list = AddControl<QTreeWidget>(m_client, IDC_METHOD_LIST, 2, 71, 137, 101);
    m_tree = AddControl<QTreeWidget>(m_client, IDC_CANVAS_TREE, 140, 71, 136, 101);
    // Only Execute Selected stays the default button, so Enter runs the selected method.
    for (QPushButton *button : {m_executeAll, m_reload, m_stopButton, m_close})
        button->setAutoDefault(false);
    m_executeSelected->setDefault(true);

    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({LoadString(IDS_DIAG_COLUMN_METHOD), LoadString(IDS_DIAG_COLUMN_TIME)});
    m_list->setColumnWidth(0, 150);
    m_list->setColumnWidth(1, 100);
    // The icon size is the first size the idle function icon offers, or 34 × 16 if it offers none.
    m_list->setIconSize(DiagnosticsRowIcon(kImageIdle, kImageFunction).availableSizes().value(0, QSize(34, 16)));
    m_tree->setHeaderHidden(true);

    m_stop.AddButton(m_stopButton);
    connect(m_executeSelected, &QPushButton::clicked, this, [this] { OnExecuteSelected(); });
    connect(m_executeAll, &QPushButton::clicked, this, [this] { OnExecuteAll(); });
    connect(m_reload, &QPushButton::clicked, this, [this] { OnReloadCanvas(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblclkMethodList(); });
    adjustSize();
}

// The code box serves the PCI benchmarks only; where nothing can run, the
// window says why instead.
void CDiagnosticsDlg::ShowPortControls(PortType type)
{
    const bool pci = type == PortType::Pci;
    m_code->setVisible(pci);
    m_codeLabel->setVisible(pci);
    // Where the port cannot run methods, the notice names the port.
    m_cardNotice->setVisible(!m_canRun);
    if (!m_canRun)
        m_cardNotice->setText(FormatString(IDS_DIAG_NEEDS_CARD, {m_generator->GetPortName()}));
}

void CDiagnosticsDlg::BuildMenu()
{
    m_router.SetActionOwner(this);
    m_router.Add(ID_DMA_BENCHMARK, LoadString(IDS_DIAG_MENU_DMA), LoadString(ID_DMA_BENCHMARK));
    m_router.SetHandler(ID_DMA_BENCHMARK, [this] { OnDmaBenchmark(); });
    // The benchmark entry is enabled only for a PCI port while no window is running.
    m_router.SetEnableRule(ID_DMA_BENCHMARK, [this] { return OnUpdateDmaBenchmark(); });
    QMenu *test = m_menuBar->addMenu(LoadString(IDS_DIAG_MENU_TEST));
    m_router.FillMenu(test, {ID_DMA_BENCHMARK});
}

void CDiagnosticsDlg::FillMethodList()
{
    for (size_t i = 0; i < m_methods.size(); ++i) {
        const DemonstrationRow &method = m_methods[i];
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(0, QString::fromLatin1(method.name));
        // Animated rows are never timed, so their time column says so from the start.
        if (method.animated)
            item->setText(1, LoadString(IDS_NOT_APPLICABLE));
        SetRowState(int(i), kImageIdle);
    }
}

void CDiagnosticsDlg::CheckTimer()
{
    // A frequency of zero means there is no timer. Methods still run but get no time, and a
    // runnable window warns once.
    m_hasTimer = InstalledDiagnosticsTimer().Frequency() > 0;
    if (m_canRun && !m_hasTimer)
        MessageBox(this, PromptText(IDS_DIAG_NO_TIMERS), PromptText(IDS_DIAG_TIMING_ERROR), MB_OK | MB_ICONWARNING);
}

// --- The run rule --------------------------------------------------------------------

bool CDiagnosticsDlg::AnyRunning()
{
    const QList<CDiagnosticsDlg *> &windows = Windows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const CDiagnosticsDlg *window) { return window->m_runDepth > 0; });
}

bool CDiagnosticsDlg::IsBusyOperating() const
{
    return m_runDepth > 0;
}

void CDiagnosticsDlg::RequestStop()
{
    m_stopRequested = true;
    m_stop.Request();
}

void CDiagnosticsDlg::UpdateControls()
{
    // Start controls follow every window's state, not only this one's. Stop is enabled only in the
    // window that is running, and only while m_stopEnabled is set.
    const bool idle = !AnyRunning();
    const bool canStart = m_canRun && idle;
    m_list->setEnabled(canStart);
    for (QPushButton *button : {m_executeSelected, m_reload, m_executeAll})
        button->setEnabled(canStart);
    m_stopButton->setEnabled(m_runDepth > 0 && m_stopEnabled);
    m_router.Update();
}

void CDiagnosticsDlg::UpdateAllWindows()
{
    for (CDiagnosticsDlg *window : Windows())
        window->UpdateControls();
}

void CDiagnosticsDlg::BeginRun()
{
    // Runs nest: OnExecuteAll, then RunMethod, then LoadCanvas. For example, depths of 1, 2, 3, 2
    // and 1 cause no refresh, and only the steps from 0 to 1 and from 1 to 0 refresh all windows.
    if (m_runDepth++ == 0)
        UpdateAllWindows();
}

void CDiagnosticsDlg::EndRun()
{
    if (--m_runDepth == 0)
        UpdateAllWindows();
}

bool CDiagnosticsDlg::RunRoutine(const std::function<void(ToolLibrary &)> &body, QString &refusal)
{
    // The generator's removal waits until the routine has returned.
    const HostOperation operation(m_view ? m_view->Host() : nullptr);
    // Returns false when LinkRoutines does not run the body, and refusal then holds its reason.
    return LinkRoutines::Run(
        *m_generator, m_stop,
        [&](ToolLibrary &lib) {
            // Requesting again inside the routine lets a Stop pressed before it, or between batch
            // rows, still reach it.
            if (m_stopRequested)
                m_stop.Request(); // a routine starts with its stop cleared
            body(lib);
        },
        &refusal);
}

// --- Running a method ----------------------------------------------------------------

namespace {

QString LibraryFailure(ToolLibrary &lib)
{
    const QString text = lib.ErrorText().trimmed();
    // If the library gives no text, its numeric error code is shown instead.
    return text.isEmpty() ? FormatString(IDS_DIAG_ERROR_CODE, {QString::number(lib.Error())}) : text;
}

} // namespace

bool CDiagnosticsDlg::LoadCanvas(QString &failure)
{
    bool loaded = false;
    BeginRun();
    const bool ran = RunRoutine(
        [&](ToolLibrary &lib) {
            // Flag 1 loads the canvas into m_context.
            loaded = lib.XR_PortPrepareRemoteCall(lib.Port(), &m_context, 1) != 0;
            if (!loaded)
                failure = LibraryFailure(lib);
        },
        failure);
    EndRun();
    if (!ran || !loaded)
        return false;
    // Once loaded, the canvas is reused by every later run until Reload loads it again.
    m_canvasLoaded = true;
    FillCanvasTree();
    return true;
}

bool CDiagnosticsDlg::CanvasUsable(QString &why) const
{
    // The words are read as signed values, so a width with the high bit set is negative and fails
    // the check.
    const int width = int32_t(m_context.words[RCC_WIDTH]);
    const int height = int32_t(m_context.words[RCC_HEIGHT]);
    const double aspect = CanvasTreeRows::DoubleAt(m_context, RCC_ASPECTSIZE);
    if (width >= 1 && width <= kMaxCanvasSide && height >= 1 && height <= kMaxCanvasSide && std::isfinite(aspect) &&
        aspect > 0.0)
        return true;
    why = FormatString(IDS_DIAG_BAD_CANVAS, {QString::number(width), QString::number(height), QString::number(aspect)});
    return false;
}

bool CDiagnosticsDlg::ReadyToRun(int row)
{
    QString failure;
    // The canvas is loaded only before the first run. A load failure, like an unusable canvas, is
    // shown in the row's time cell and the method does not run.
    if (!m_canvasLoaded && !LoadCanvas(failure)) {
        SetTimeCell(row, FormatString(IDS_TOOL_FAILURE, {failure}));
        return false;
    }
    if (!CanvasUsable(failure)) {
        SetTimeCell(row, failure);
        return false;
    }
    return true;
}

void CDiagnosticsDlg::OnExecuteSelected()
{
    const int row = SelectedRow();
    // These checks are repeated because the default button and a double-click also lead here.
    if (!m_canRun || AnyRunning() || row < 0)
        return;
    const UserAction action;
    // Clears any earlier Stop, so that it does not end this run.
    m_stopRequested = false;
    if (ReadyToRun(row))
        RunMethod(row);
}

void CDiagnosticsDlg::OnDblclkMethodList()
{
    if (m_canRun)
        OnExecuteSelected();
}

// Every row that ends by itself, in order, each timed; Stop ends the run
// after the row under way.
void CDiagnosticsDlg::OnExecuteAll()
{
    if (!m_canRun || AnyRunning() || m_methods.empty())
        return;
    const UserAction action;
    m_stopRequested = false;
    m_stopEnabled = true;
    BeginRun();
    // Stop is checked before each row, and animated rows are skipped. The batch ends on a canvas
    // failure or when LinkRoutines does not run a routine. A routine that reports a library error
    // has still run, so the batch goes on to the next row.
    for (size_t row = 0; row < m_methods.size() && !m_stopRequested; ++row) {
        if (m_methods[row].animated)
            continue;
        if (!ReadyToRun(int(row)) || !RunMethod(int(row)))
            break;
    }
    m_stopEnabled = false;
    EndRun();
}

bool CDiagnosticsDlg::RunMethod(int row)
{
    const DemonstrationRow &method = m_methods[size_t(row)];
    // Tracks whether the window still exists when the routine returns.
    const QPointer<CDiagnosticsDlg> self(this);
    SetRowState(row, kImageRunning);
    // Draws the running icon now, before the routine runs.
    m_list->repaint();
    // Inside OnExecuteAll the depth is already above zero. The batch then owns m_stopEnabled, and
    // this method leaves it set.
    const bool batch = m_runDepth > 0;
    if (method.animated)
        m_stopEnabled = true;
    BeginRun();
    const DiagnosticsTimer &timer = InstalledDiagnosticsTimer();
    int64_t start = 0;
    int64_t end = 0;
    QString failure;
    const bool ran = RunRoutine(
        [&](ToolLibrary &lib) {
            // Flag 0 prepares the call for this method. If preparing fails, the routine does not
            // run and no time is taken.
            if (!lib.XR_PortPrepareRemoteCall(lib.Port(), &m_context, 0)) {
                failure = LibraryFailure(lib);
                return;
            }
            // Only the routine itself lies between the two timer counts.
            start = timer.Count();
            // Only an animated row polls the Stop.
            if (method.routine != nullptr)
                method.routine(DemonstrationRun(lib, m_context, method.animated ? &m_stop : nullptr));
            end = timer.Count();
            if (lib.Error() != 0)
                failure = LibraryFailure(lib);
        },
        failure);
    if (!batch)
        m_stopEnabled = false;
    EndRun();
    if (!self)
        return false;
    SetRowState(row, kImageIdle);
    // The cell shows the failure, "not applicable" for an animated row, or the time in
    // milliseconds. For example, 3,000,000 counts at 1,000,000 per second show "3000.000". Without
    // a timer the cell is left as it was.
    if (!ran || !failure.isEmpty())
        SetTimeCell(row, FormatString(IDS_TOOL_FAILURE, {failure}));
    else if (method.animated)
        SetTimeCell(row, LoadString(IDS_NOT_APPLICABLE));
    else if (m_hasTimer)
        SetTimeCell(row, QString::number(double(end - start) / double(timer.Frequency()) * 1000.0, 'f', 3));
    // Returns whether the routine ran, not whether it succeeded.
    return ran;
}

void CDiagnosticsDlg::OnStop()
{
    m_stopRequested = true;
    m_stop.Request();
}

void CDiagnosticsDlg::reject()
{
    // Closing the window first asks any running routine to stop.
    RequestStop();
    CGeneratorViewChild::reject();
}

void CDiagnosticsDlg::SetRowState(int row, int state)
{
    QTreeWidgetItem *item = m_list->topLevelItem(row);
    if (!item)
        return;
    const DemonstrationRow &method = m_methods[size_t(row)];
    // Row 0 always has the colour-bars image. Other rows have the camera image if animated and the
    // function image if not.
    const int image = row == 0 ? kImageColourBars : method.animated ? kImageCamera : kImageFunction;
    item->setIcon(0, DiagnosticsRowIcon(state, image));
    item->setData(0, Qt::UserRole, state);
}

void CDiagnosticsDlg::SetTimeCell(int row, const QString &text)
{
    if (QTreeWidgetItem *item = m_list->topLevelItem(row))
        item->setText(1, text);
}

int CDiagnosticsDlg::SelectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_list->selectedItems();
    // Returns -1 when nothing is selected.
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.first());
}

// --- The canvas tree -----------------------------------------------------------------

void CDiagnosticsDlg::OnReloadCanvas()
{
    if (!m_canRun || AnyRunning())
        return;
    const UserAction action;
    QString failure;
    if (!LoadCanvas(failure))
        MessageBox(this, PromptText(IDS_DIAG_RELOAD_FAILED, {failure}), PromptText(IDS_DIAG_CAPTION),
                   MB_OK | MB_ICONWARNING);
}

QTreeWidgetItem *CDiagnosticsDlg::AddTreeRow(QTreeWidgetItem *parent, const QString &text, int image)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, text);
    item->setIcon(0, QIcon(DiagnosticsPixmap(image)));
    return item;
}

void CDiagnosticsDlg::FillCanvasTree()
{
    // A reload keeps the root row and rebuilds only its children.
    if (m_canvasRoot)
        qDeleteAll(m_canvasRoot->takeChildren());
    else
        m_canvasRoot = AddTreeRow(nullptr, LoadString(IDS_DIAG_CANVAS), kImageDocument);
    QTreeWidgetItem *colours = AddTreeRow(m_canvasRoot, LoadString(IDS_DIAG_COLORS), kImageDocument);
    for (const QString &row : CanvasTreeRows::Colours(m_context))
        AddTreeRow(colours, row, kImageIdle);
    QTreeWidgetItem *parameters = AddTreeRow(m_canvasRoot, LoadString(IDS_DIAG_PARAMETERS), kImageDocument);
    for (const QString &row : CanvasTreeRows::Parameters(m_context))
        AddTreeRow(parameters, row, kImageIdle);
}

// --- The PCI benchmarks --------------------------------------------------------------

bool CDiagnosticsDlg::OnUpdateDmaBenchmark() const
{
    return m_generator->GetPortType() == PortType::Pci && !AnyRunning();
}

// Accepts 0 to 8 hex digits in either case, ASCII only, so the value cannot overflow 32 bits. For
// example, "1f" gives 31. Empty text gives 0 and succeeds. Any other character fails and leaves
// value unchanged.
bool CDiagnosticsDlg::ParseHex(const QString &text, uint32_t &value)
{
    if (text.size() > kMaxHexDigits)
        return false;
    uint32_t sum = 0;
    for (QChar c : text) {
        const int digit = c.isDigit() && c.unicode() < 0x80 ? c.unicode() - '0'
                          : (c.toUpper().unicode() >= 'A' && c.toUpper().unicode() <= 'F') ? c.toUpper().unicode() - 55
                                                                                        : -1;
        if (digit < 0)
            return false;
        sum = sum * 16 + uint32_t(digit);
    }
    value = sum;
    return true;
}

void CDiagnosticsDlg::OnDmaBenchmark()
{
    if (!OnUpdateDmaBenchmark())
        return;
    const QString text = m_code->text().left(kMaxCodeCharacters);
    uint32_t code = 0;
    if (!ParseHex(text, code)) {
        MessageBox(this, PromptText(IDS_DIAG_BAD_CODE, {text}), PromptText(IDS_DIAG_CAPTION), MB_OK | MB_ICONWARNING);
        return;
    }
    const UserAction action;
    // Each benchmark adds a new top row, so earlier results stay in the tree.
    QTreeWidgetItem *top = AddTreeRow(nullptr, LoadString(IDS_DMA_BENCHMARKS), kImageDocument);
    const QPointer<CDiagnosticsDlg> self(this);
    // Each test's boxes: its memory window's address before its loop, and
    // after it what went wrong.
    const auto test = [&](int region, int kind, uint32_t pattern) {
        CProgressDlg progress(m_generator->GetOwner(), true);
        const DmaTestReport report =
            m_generator->DmaTests(progress, region, kind, pattern, ShowingNotice(this), m_dmaRegionOneWords);
        progress.DestroyWindow();
        ShowToolResult(self, report);
        return report;
    };
    // Adds the result line under the given row. It returns false after a failure or a cancel,
    // which keeps the SRAM word test from running.
    const auto result = [&](QTreeWidgetItem *under, unsigned id, int decimals, const DmaTestReport &report) {
        if (!report.failure.isEmpty()) {
            AddTreeRow(under, FormatString(IDS_TOOL_FAILURE, {report.failure}), kImageIdle);
            return false;
        }
        QString line = FormatString(id, {QString::number(report.figure, 'f', decimals)});
        const bool cancelled = report.outcome == ToolResult::Outcome::Cancelled;
        if (cancelled)
            line = FormatString(IDS_DMA_CANCELLED, {line});
        AddTreeRow(under, line, kImageIdle);
        return !cancelled;
    };
    const HostOperation operation(m_view ? m_view->Host() : nullptr);
    BeginRun();
    if (code == kEndianCode) {
        QTreeWidgetItem *endian = AddTreeRow(top, LoadString(IDS_DMA_ENDIAN), kImageDocument);
        // Region 2, kind 5. Only a failure adds a row.
        const DmaTestReport report = test(2, 5, kEndianCode);
        if (!report.failure.isEmpty())
            AddTreeRow(endian, FormatString(IDS_TOOL_FAILURE, {report.failure}), kImageIdle);
    } else if (code == kSramCode) {
        QTreeWidgetItem *sram = AddTreeRow(top, LoadString(IDS_DMA_SRAM), kImageDocument);
        // Region 2 runs the byte test with kind 6 and then the word test with kind 7. Figures show
        // two decimals.
        if (result(sram, IDS_DMA_BYTE_FAIL, 2, test(2, 6, kSramCode)))
            result(sram, IDS_DMA_WORD_FAIL, 2, test(2, 7, kSramCode));
    } else {
        QTreeWidgetItem *video = AddTreeRow(top, LoadString(IDS_DMA_VIDEO), kImageDocument);
        // Region 1, kind 3, with the typed code as the pattern. The figure shows no decimals.
        result(video, IDS_DMA_WR_FAIL, 0, test(1, 3, code));
    }
    if (!self)
        return;
    EndRun();
    // The new results are expanded and scrolled into view.
    top->setExpanded(true);
    for (int i = 0; i < top->childCount(); ++i)
        top->child(i)->setExpanded(true);
    m_tree->scrollToItem(top);
}

// --- Layout --------------------------------------------------------------------------

void CDiagnosticsDlg::resizeEvent(QResizeEvent *event)
{
    CGeneratorViewChild::resizeEvent(event);
    // No layout is done before the constructor has recorded the initial sizes, or while the window
    // is minimized.
    if (m_initialised && !(windowState() & Qt::WindowMinimized))
        OnSize();
}

// Keeps the left margin m on every side. The Close button stays at the right edge, and the list
// and tree share any change in width equally. For example, widening the client from 500 to 600
// pixels moves the list's right edge and the tree's left edge 50 pixels each. Both fill down to
// the bottom margin.
void CDiagnosticsDlg::OnSize()
{
    const int m = m_initialList.x();
    const int w = m_client->width();
    const int h = m_client->height();
    const int change = w - m_initialSize.width();
    m_close->move(w - m - m_close->width(), m_close->y());
    const int listRight = m_initialList.right() + change / 2;
    const int treeLeft = m_initialTree.left() + change / 2;
    m_list->setGeometry(QRect(QPoint(m_initialList.left(), m_initialList.top()), QPoint(listRight, h - m - 1)));
    m_tree->setGeometry(QRect(QPoint(treeLeft, m_initialTree.top()), QPoint(w - m - 1, h - m - 1)));
    // The labels stay centred over their columns.
    m_listLabel->move(m_list->x() + (m_list->width() - m_listLabel->width()) / 2, m_listLabel->y());
    m_treeLabel->move(m_tree->x() + (m_tree->width() - m_treeLabel->width()) / 2, m_treeLabel->y());
}
