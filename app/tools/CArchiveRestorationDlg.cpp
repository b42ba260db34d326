/*
 * Keeps a tool window that lists generators, logs each step, and converts a loaded data folder's
 * checked memory files into a second folder. Scanning sets the shared state m_loaded, m_r40,
 * m_revision and m_dataFolder, which IsCompatible, UpdateGenerators and UpdateButtons read. Each
 * generator row carries its view pointer, which ViewOf turns back into a generator. Changes to the
 * generator list, selection, checks or fields lead to UpdateGenerators, UpdateButtons or both, in
 * that order, so a row is marked or deselected before the buttons are judged. SetBusy freezes
 * every control, then hands enabling back to the same rules.
 */
#include "CArchiveRestorationDlg.h"

#include "ArchiveImages.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CProgressDlg.h"
#include "ConvertFolder.h"
#include "FolderRecovery.h"
#include "GeneratorViewHost.h"
#include "ListColumns.h"
#include "MemoryFiles.h"
#include "MessageTarget.h"
#include "Numbers.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StatePictureIcon.h"
#include "StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Column 0 of a generator row holds its view as a long long under this role, which ViewOf reads
// back; its state number is stored under the next role.
constexpr int kRestorationViewRole = Qt::UserRole;
constexpr int kRestorationColumnWidth = 150;
constexpr int kRestorationLogWidth = 1000;
// UpdateGenerators shows state picture state - 1, so a compatible row shows picture 2 and an
// incompatible one picture 1.
constexpr int kRestorationCompatible = 3;
constexpr int kRestorationIncompatible = 2;
constexpr int kRestorationStateRole = Qt::UserRole + 1;
// Data that is not R40 goes to any generator whose firmware is at least this, with a small
// tolerance below it.
constexpr double kRestorationRevision7Firmware = 7.001;
constexpr double kRestorationSameFirmware = 1e-6;
constexpr double kRestorationSameRevision = 1e-7;
// MapRevision results at or above this form one group: IsCompatible and the conversion prompt
// treat them apart from exact revisions.
constexpr int kRestorationLaterBuilds = 3000;

// Trims the text, turns native separators into '/' and adds a trailing '/' unless it is empty, so
// " C:\data " gives "C:/data/" and "" stays "", which callers test with isEmpty.
QString RestorationFolder(const QString& folder)
{
    const QString plain = QDir::fromNativeSeparators(folder.trimmed());
    return plain.isEmpty() || plain.endsWith(QLatin1Char('/')) ? plain : plain + QLatin1Char('/');
}

// Eight decimals for the log, so 7.001 shows as "7.00100000".
QString RestorationRevision8(double revision)
{
    return QString::asprintf("%.8lf", revision);
}

} // namespace

// Builds every control and wires it; the tree and both action buttons start disabled until a
// folder has been loaded and rows checked.
CArchiveRestorationDlg::CArchiveRestorationDlg(CMainWindow* owner)
{
    (void)owner;
    setObjectName(QStringLiteral("ArchiveRestoration"));
    setWindowTitle(LoadString(IDS_RESTORATION_TITLE));
    // Each control gets the object name "control<id>" from its resource id.
    auto named = [](QWidget* widget, unsigned id) {
        widget->setObjectName(QStringLiteral("control%1").arg(id));
        return widget;
    };
    m_dataFolderEdit = new QLineEdit(this);
    named(m_dataFolderEdit, IDC_RESTORE_DATA_FOLDER);
    m_dataFolderEdit->setReadOnly(true);
    m_dataBrowse = new QPushButton(LoadString(IDS_RESTORATION_BROWSE), this);
    named(m_dataBrowse, IDC_RESTORE_DATA_BROWSE);
    m_tree = new QTreeWidget(this);
    named(m_tree, IDC_RESTORE_TREE);
    m_tree->setHeaderHidden(true);
    m_generators = new QTreeWidget(this);
    named(m_generators, IDC_RESTORE_GENERATORS);
    m_generators->setRootIsDecorated(false);
    m_generators->setSelectionMode(QAbstractItemView::MultiSelection);
    m_generators->setHeaderLabels({LoadString(IDS_RESTORATION_GENERATOR), LoadString(IDS_RESTORATION_FIRMWARE)});
    m_generators->setColumnWidth(1, kRestorationColumnWidth);
    FitColumnToText(m_generators, 0);
    m_generators->setIconSize(QSize(32, 16));
    m_destinationEdit = new QLineEdit(this);
    named(m_destinationEdit, IDC_RESTORE_DEST_FOLDER);
    m_destinationBrowse = new QPushButton(LoadString(IDS_RESTORATION_BROWSE), this);
    named(m_destinationBrowse, IDC_RESTORE_DEST_BROWSE);
    m_convertTo = new QLineEdit(QStringLiteral("0"), this);
    m_convertTo->setObjectName(QStringLiteral("convertTo"));
    m_convert = new QPushButton(LoadString(IDS_RESTORATION_CONVERT), this);
    named(m_convert, IDC_RESTORE_CONVERT);
    m_restore = new QPushButton(LoadString(IDS_RESTORATION_RESTORE), this);
    named(m_restore, IDC_RESTORE_RESTORE);
    m_close = new QPushButton(LoadString(IDS_RESTORATION_CLOSE), this);
    m_log = new QTreeWidget(this);
    named(m_log, IDC_RESTORE_LOG);
    m_log->setRootIsDecorated(false);
    m_log->setHeaderLabels({LoadString(IDS_RESTORATION_MESSAGE)});
    // A fixed 1000-wide column that does not stretch lets long log lines scroll sideways rather
    // than being cut at the view's edge.
    m_log->header()->setStretchLastSection(false);
    m_log->setColumnWidth(0, kRestorationLogWidth);
    m_log->setStyleSheet(QStringLiteral("QTreeWidget { background: black; color: white; }"));
    m_log->setMinimumWidth(kRestorationColumnWidth);
    AddLog(LoadString(IDS_RESTORATION_OK));

    // Each field and list under its name.
    auto* grid = new QGridLayout;
    // Each label spans both grid columns above its control and is its buddy, so the label's
    // mnemonic moves focus to that control.
    const auto label = [this, grid](unsigned textId, QWidget* control, int row) {
        auto* name = new QLabel(LoadString(textId), this);
        name->setBuddy(control);
        grid->addWidget(name, row, 0, 1, 2);
    };
    label(IDS_RESTORATION_DATA_LOCATION, m_dataFolderEdit, 0);
    grid->addWidget(m_dataFolderEdit, 1, 0);
    grid->addWidget(m_dataBrowse, 1, 1);
    label(IDS_RESTORATION_DATA_SELECTION, m_tree, 2);
    grid->addWidget(m_tree, 3, 0, 1, 2);
    label(IDS_RESTORATION_GENERATOR_SELECTION, m_generators, 4);
    grid->addWidget(m_generators, 5, 0, 1, 2);
    label(IDS_RESTORATION_CONVERT_DESTINATION, m_destinationEdit, 6);
    grid->addWidget(m_destinationEdit, 7, 0);
    grid->addWidget(m_destinationBrowse, 7, 1);
    auto* convertRow = new QHBoxLayout;
    convertRow->addWidget(new QLabel(LoadString(IDS_RESTORATION_CONVERT_TO), this));
    convertRow->addWidget(m_convertTo);
    convertRow->addWidget(m_convert);
    convertRow->addStretch();
    convertRow->addWidget(m_restore);
    convertRow->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    // The grid takes three parts of any extra height, the log one.
    layout->addLayout(grid, 3);
    layout->addLayout(convertRow);
    layout->addWidget(m_log, 1);
    resize(520, 640);

    m_tree->setEnabled(false);
    m_restore->setEnabled(false);
    m_convert->setEnabled(false);

    // Close only hides the window, so the loaded folder, rows and log are still there when it is
    // shown again.
    QObject::connect(m_close, &QPushButton::clicked, this, [this] { hide(); });
    QObject::connect(m_restore, &QPushButton::clicked, this, [this] { OnRestore(); });
    QObject::connect(m_convert, &QPushButton::clicked, this, [this] { OnConvert(); });
    // An empty choice means the browse was cancelled, and the loaded folder stays as it was.
    QObject::connect(m_dataBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen = BrowseForFolder({this, LoadString(IDS_RESTORATION_CHOOSE_FOLDER), m_dataFolder});
        if (!chosen.isEmpty())
            ScanFolder(chosen);
    });
    QObject::connect(m_destinationBrowse, &QPushButton::clicked, this, [this] {
        const QString chosen
            = BrowseForFolder({this, LoadString(IDS_RESTORATION_CHOOSE_FOLDER), m_destinationEdit->text()});
        if (!chosen.isEmpty())
            SetDestination(chosen);
    });
    QObject::connect(m_convertTo, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    QObject::connect(m_destinationEdit, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    // A click on a check box flips it; a corrupted file keeps none.
    QObject::connect(m_tree, &QTreeWidget::itemChanged, this, [this] { UpdateButtons(); });
    QObject::connect(m_generators, &QTreeWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
}

CArchiveRestorationDlg::~CArchiveRestorationDlg() = default;

// On the first show with no minimum set, the size at that moment becomes the minimum; later shows
// leave it alone.
void CArchiveRestorationDlg::showEvent(QShowEvent* event)
{
    CToolWindow::showEvent(event);
    if (minimumSize().isNull())
        setMinimumSize(size());
}

// Each line is a new row at the end, and the view scrolls so the newest line is visible.
void CArchiveRestorationDlg::AddLog(const QString& line)
{
    new QTreeWidgetItem(m_log, {line});
    m_log->scrollToBottom();
}

QStringList CArchiveRestorationDlg::LogLines() const
{
    QStringList lines;
    for (int i = 0; i < m_log->topLevelItemCount(); ++i)
        lines << m_log->topLevelItem(i)->text(0);
    return lines;
}

// A port that carries no memory files: no data can go to its generator.
bool CArchiveRestorationDlg::TakesMemoryFiles(const CGenerator& generator)
{
    const PortType type = generator.GetPortType();
    return type == PortType::Isa || type == PortType::Com;
}

// A null row gives a null view.
CGeneratorView* CArchiveRestorationDlg::ViewOf(const QTreeWidgetItem* row) const
{
    return row ? FromLParam<CGeneratorView>(LPARAM(row->data(0, kRestorationViewRole).toLongLong())) : nullptr;
}

// A view without a generator adds no row; otherwise the row is logged and then every row's
// compatibility and the buttons are worked out again.
void CArchiveRestorationDlg::AddGenerator(CGeneratorView* view)
{
    CGenerator* generator = view ? view->GetGenerator() : nullptr;
    if (!generator)
        return;
    QString model;
    QString firmware;
    QString serial;
    view->GetIdentity(model, firmware, serial);
    auto* row = new QTreeWidgetItem(m_generators);
    row->setText(0, FormatString(IDS_ARCHIVE_GENERATOR_ROW, {model, generator->GetPortName()}));
    row->setText(1, firmware);
    row->setData(0, kRestorationViewRole, qlonglong(ToLParam(view)));
    AddLog(FormatString(IDS_RESTORATION_ADDED, {row->text(0)}));
    // Whatever the data, a generator on such a port never takes it: say so once.
    if (!TakesMemoryFiles(*generator)) {
        const QString reason = FormatString(IDS_RESTORATION_NO_PORT_LOG, {row->text(0)});
        AddLog(reason);
        row->setToolTip(0, reason.trimmed());
    }
    UpdateGenerators();
    UpdateButtons();
}

// Only the first row holding this view is removed; when none holds it, just the buttons are
// recomputed.
void CArchiveRestorationDlg::RemoveGenerator(CGeneratorView* view)
{
    for (int i = 0; i < m_generators->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_generators->topLevelItem(i);
        if (ViewOf(row) == view) {
            AddLog(FormatString(IDS_RESTORATION_REMOVED, {row->text(0)}));
            delete row;
            break;
        }
    }
    UpdateButtons();
}

// Any nonzero busy disables every control. When busy ends, the blanket enable is corrected: the
// tree follows m_loaded and UpdateButtons decides Restore and Convert, which it skips while m_busy
// is still set.
void CArchiveRestorationDlg::SetBusy(int busy)
{
    m_busy = busy != 0;
    for (QWidget* control : std::initializer_list<QWidget*>{m_tree, m_generators, m_dataFolderEdit,
                                                            m_destinationEdit, m_dataBrowse, m_destinationBrowse,
                                                            m_close, m_restore, m_convert})
        control->setEnabled(!m_busy);
    if (!m_busy) {
        m_tree->setEnabled(m_loaded);
        UpdateButtons();
    }
    update();
}

// Both sides are in the normalized form, compared ignoring case; with no folder loaded nothing is
// rescanned.
void CArchiveRestorationDlg::RescanIfFolder(const QString& folder)
{
    if (!m_dataFolder.isEmpty() && RestorationFolder(folder).compare(m_dataFolder, Qt::CaseInsensitive) == 0)
        ScanFolder(m_dataFolder);
}

void CArchiveRestorationDlg::SetDestination(const QString& folder)
{
    m_destinationEdit->setText(QDir::toNativeSeparators(RestorationFolder(folder)));
    UpdateButtons();
}

// QString::number gives up to six significant digits, so 7.001 shows as "7.001".
void CArchiveRestorationDlg::SetConvertTo(double revision)
{
    m_convertTo->setText(QString::number(revision));
}

// Nothing loaded means no generator fits. For R40 data, a firmware in the later-builds group fits
// only when it and the data both map exactly to that group's lowest value; any other firmware must
// equal the data's revision within 1e-6, so data 2.9 fits firmware 2.9 but not 2.91.
bool CArchiveRestorationDlg::IsCompatible(double firmware) const
{
    if (!m_loaded)
        return false;
    if (!m_r40)
        return firmware >= kRestorationRevision7Firmware - 1e-9;
    const int mapped = MapRevision(firmware);
    if (mapped >= kRestorationLaterBuilds)
        return mapped == kRestorationLaterBuilds && MapRevision(m_revision) == kRestorationLaterBuilds;
    return std::fabs(firmware - m_revision) < kRestorationSameFirmware;
}

// Each row says whether its generator may take the data, by its state
// picture (a list row's state n shows picture n - 1: a tick or a cross)
// beside the picture of its port; one that may not is deselected. A
// port that carries no memory files never may.
void CArchiveRestorationDlg::UpdateGenerators()
{
    // Deselecting a row here would raise itemSelectionChanged, run OnSelectionChanged and call
    // this method again; the blocker keeps that from happening while rows change.
    const QSignalBlocker quiet(m_generators);
    for (int i = 0; i < m_generators->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_generators->topLevelItem(i);
        CGeneratorView* view = ViewOf(row);
        CGenerator* generator = view ? view->GetGenerator() : nullptr;
        const bool compatible
            = generator && TakesMemoryFiles(*generator) && IsCompatible(generator->GetFirmwareVersion());
        const int state = compatible ? kRestorationCompatible : kRestorationIncompatible;
        const PortType type = generator ? generator->GetPortType() : PortType::None;
        // ISA and PCI ports show the card picture; every other port, and a row with no generator,
        // shows the COM picture.
        const int picture = type == PortType::Isa || type == PortType::Pci ? kArchiveCardGenerator : kArchiveComGenerator;
        row->setData(0, kRestorationStateRole, state);
        row->setIcon(0, StatePictureIcon(ArchiveImageList(), state - 1, picture));
        // A row that may not take the data is drawn in the placeholder text colour.
        row->setForeground(0, compatible ? palette().text() : palette().placeholderText());
        if (!compatible)
            row->setSelected(false);
    }
}

// Only top-level rows count; a file's name is its row text up to the first space.
QStringList CArchiveRestorationDlg::CheckedFiles() const
{
    QStringList names;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_tree->topLevelItem(i);
        if (row->checkState(0) == Qt::Checked)
            names << row->text(0).section(QLatin1Char(' '), 0, 0);
    }
    return names;
}

// While busy, SetBusy has already disabled both buttons, so nothing is changed here. Restore needs
// loaded data, at least one checked file and at least one selected generator.
void CArchiveRestorationDlg::UpdateButtons()
{
    if (m_busy)
        return;
    const bool checked = !CheckedFiles().isEmpty();
    m_restore->setEnabled(m_loaded && checked && !m_generators->selectedItems().isEmpty());
    const QString destination = RestorationFolder(m_destinationEdit->text());
    // The same folder through a link is the same folder.
    const bool same = !destination.isEmpty()
                      && (destination.compare(m_dataFolder, Qt::CaseInsensitive) == 0
                          || (QFileInfo::exists(destination)
                              && QFileInfo(destination).canonicalFilePath()
                                     == QFileInfo(m_dataFolder).canonicalFilePath()));
    // The same-folder warning is logged once per destination; moving to another folder clears the
    // record, so coming back logs it again.
    if (same && m_loaded && m_r40 && destination != m_sameFolderLogged) {
        AddLog(LoadString(IDS_CONVERT_SAME_FOLDERS));
        m_sameFolderLogged = destination;
    }
    if (!same)
        m_sameFolderLogged.clear();
    // Convert needs R40 data, checked files, a distinct destination and a target that maps
    // strictly above the data's own revision.
    const bool convert = m_loaded && m_r40 && checked && !destination.isEmpty() && !same
                         && MapRevision(m_convertTo->text().toDouble()) > MapRevision(m_revision);
    m_convert->setEnabled(convert);
}

void CArchiveRestorationDlg::OnSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_generators->selectedItems();
    if (!selected.isEmpty()) {
        // The first selected in list order.
        for (int i = 0; i < m_generators->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = m_generators->topLevelItem(i);
            if (row->isSelected()) {
                CGeneratorView* view = ViewOf(row);
                if (view && view->GetGenerator())
                    SetConvertTo(view->GetGenerator()->GetFirmwareVersion());
                break;
            }
        }
    }
    UpdateGenerators();
    UpdateButtons();
}

// The header lines are always logged; then the checks run in order: the same revision within 1e-7,
// an older target, a target MapRevision does not know (0), and last the user's answer. Data at
// 7.001 with target 7.001 stops at the first.
void CArchiveRestorationDlg::OnConvert()
{
    const double target = m_convertTo->text().toDouble();
    const QString destination = RestorationFolder(m_destinationEdit->text());
    AddLog(FormatString(IDS_RESTORATION_ATTEMPTING, {RestorationRevision8(m_revision), RestorationRevision8(target)}));
    AddLog(FormatString(IDS_RESTORATION_SOURCE, {QDir::toNativeSeparators(m_dataFolder)}));
    AddLog(FormatString(IDS_RESTORATION_DESTINATION, {QDir::toNativeSeparators(destination)}));
    AddLog(LoadString(IDS_RESTORATION_RULE));
    if (std::fabs(m_revision - target) <= kRestorationSameRevision) {
        AddLog(LoadString(IDS_CONVERT_NOTHING_TO_DO));
        return;
    }
    if (m_revision > target) {
        AddLog(LoadString(IDS_CONVERT_OLDER));
        return;
    }
    const int mapped = MapRevision(target);
    if (mapped == 0) {
        AddLog(FormatString(IDS_CONVERT_TO_UNKNOWN, {RestorationRevision8(target)}));
        return;
    }
    // The prompt shows the mapped value divided by 1000, with '+' for the later-builds group, so
    // 3000 shows as 3 plus '+'.
    QString shownTarget = FormatVersion(mapped * 0.001);
    if (mapped >= kRestorationLaterBuilds)
        shownTarget += QLatin1Char('+');
    if (MessageBox(this,
                   PromptText(IDS_RESTORATION_ASK_CONVERT, {FormatVersion(m_revision), shownTarget}),
                   PromptText(IDS_RESTORATION_CONVERSION), MB_YESNO | MB_ICONQUESTION)
        != IDYES) {
        AddLog(LoadString(IDS_RESTORATION_DECLINED));
        return;
    }
    // A typed destination that does not exist yet is made; what a killed
    // extraction or conversion left there is mended first, the user told once.
    QDir().mkpath(destination);
    QString notMended;
    if (!RecoverFolder(this, destination, &notMended)) {
        AddLog(FormatString(IDS_CONVERT_NOT_PLACED, {notMended}));
        AddLog(LoadString(IDS_RESTORATION_CONVERT_FAILED));
        return;
    }
    // Only the checked files go, each line ConvertFolder reports goes into the log, and the last
    // line says whether the folder was converted.
    const bool converted = ConvertFolder(m_dataFolder, destination, CheckedFiles(), target,
                                         [this](const QString& line) { AddLog(line); });
    AddLog(converted ? FormatString(IDS_RESTORATION_CONVERTED, {RestorationRevision8(target)})
                     : LoadString(IDS_RESTORATION_CONVERT_FAILED));
}
