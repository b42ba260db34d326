/*
 * Keeps a tree of generators for extraction, each with its ExtractItem record. AddGenerator builds
 * a root row, info rows and either a line saying why the generator is locked or its folder and
 * file rows. Any row finds its record by climbing to its root (ItemOf), and each box change
 * reaches OnCheckChanged through itemChanged, which copies the state into the record and keeps
 * Archive enabled only while some root is selected. OnArchive checks the folders, asks for
 * confirmation and calls Extract for each chosen generator in tree order, logging every outcome.
 * While it runs, m_operating and SetBusy shut off the tree and the buttons.
 */
#include "CArchiveExtractionDlg.h"

#include "ArchiveImages.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CProgressDlg.h"
#include "DialogControls.h"
#include "GeneratorViewHost.h"
#include "ListColumns.h"
#include "MemoryFiles.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Holds the row's picture index; PictureOf reads it back, and FieldOf and OnDoubleClick switch on
// it, so it doubles as the row kind.
constexpr int kExtractPictureRole = Qt::UserRole;
// The knob row is labelled as knob lists below this firmware version and as directory and path
// memory from it on.
constexpr double kExtractTreeDirectoriesFrom = 2.898;
// An ISA generator below this version whose map is marked beta is locked.
constexpr double kExtractTreeCommandsFrom = 3.0;
// Only firmware above this gets the five optional rows, font through firmware, and all of them
// start unchecked.
constexpr double kExtractObjectFilesAbove = 7.0;
// Above this version, a double click on the format or font row switches it to its "all" file and
// back.
constexpr double kExtractAllFilesAbove = 7.04;
// The opening size, which showEvent turns into the minimum size on the first show.
constexpr int kExtractOpeningWidth = 380;
constexpr int kExtractOpeningHeight = 500;

QString ExtractFolderSeparated(const QString& folder)
{
    // "C:/data" becomes "C:/data/", a path already ending in '/' is kept as it is, and an empty
    // path stays empty, so empty still means no folder.
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

CArchiveExtractionDlg::CArchiveExtractionDlg(CMainWindow* owner)
{
    (void)owner;
    setObjectName(QStringLiteral("ArchiveExtraction"));
    setWindowTitle(LoadString(IDS_EXTRACTION_TITLE));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree%1").arg(IDC_EXTRACT_TREE));
    m_tree->setHeaderHidden(true);
    FitColumnToText(m_tree, 0);
    m_archive = new QPushButton(LoadString(IDS_EXTRACTION_ARCHIVE), this);
    m_archive->setObjectName(QStringLiteral("button%1").arg(IDC_EXTRACT_ARCHIVE));
    m_close = new QPushButton(LoadString(IDS_EXTRACTION_CLOSE), this);
    // Its lines wrap: each names a folder, which may be long.
    m_log = new QListWidget(this);
    m_log->setObjectName(QStringLiteral("log"));
    m_log->setWordWrap(true);
    // Adjust lays the items out again when the list is resized, so wrapped lines re-wrap to the
    // new width.
    m_log->setResizeMode(QListView::Adjust);
    m_log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_log->setSelectionMode(QAbstractItemView::NoSelection);
    SetStaticColours(m_log, Qt::white, Qt::black);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_archive);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    auto* logLabel = new QLabel(LoadString(IDS_EXTRACTION_LOG_LABEL), this);
    logLabel->setBuddy(m_log);
    // Stretch factors: the tree takes three parts of any spare height and the log one part.
    layout->addWidget(m_tree, 3);
    layout->addWidget(logLabel);
    layout->addWidget(m_log, 1);
    layout->addLayout(buttons);
    resize(kExtractOpeningWidth, kExtractOpeningHeight);
    // Stays off until UpdateArchive finds a selected root.
    m_archive->setEnabled(false);
    QObject::connect(m_archive, &QPushButton::clicked, this, [this] { OnArchive(); });
    QObject::connect(m_close, &QPushButton::clicked, this, [this] { hide(); });
    // A box changes by a click on it or by Space on its row; a click
    // elsewhere on a row only selects it, so a double click changes no box.
    QObject::connect(m_tree, &QTreeWidget::itemChanged, this,
                     [this](QTreeWidgetItem* row, int) { OnCheckChanged(row); });
    QObject::connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
                     [this](QTreeWidgetItem* row) { OnDoubleClick(row); });
    // The filter sees key presses on the tree before the tree's own handling does.
    m_tree->installEventFilter(this);
}

CArchiveExtractionDlg::~CArchiveExtractionDlg() = default;

// The window never gets smaller than it first showed.
void CArchiveExtractionDlg::showEvent(QShowEvent* event)
{
    CToolWindow::showEvent(event);
    // The minimum size is null only before the first show, so later shows leave it as it is.
    if (minimumSize().isNull())
        setMinimumSize(size());
    // Repeated here because FitWidthToRows does nothing while the window is hidden.
    FitWidthToRows();
}

// Return in the tree acts on its row, as a double click does, rather than
// pressing "&Archive"; so does Space on a row that has no box to flip.
bool CArchiveExtractionDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_tree || event->type() != QEvent::KeyPress)
        return CToolWindow::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    QTreeWidgetItem* row = m_tree->currentItem();
    // The keypad modifier counts as plain, so Enter on the keypad acts the same as Return.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Space is taken only on rows with no check state; on a box row the event goes on to the tree,
    // which flips the box.
    const bool space = key->key() == Qt::Key_Space && row && !row->data(0, Qt::CheckStateRole).isValid();
    if (!plain || !(enter || space))
        return CToolWindow::eventFilter(watched, event);
    if (row)
        OnDoubleClick(row);
    // The key is consumed even when there is no current row, so it never reaches the window's
    // default handling.
    return true;
}

void CArchiveExtractionDlg::FitWidthToRows()
{
    // The rows' width, a vertical scroll bar's and the frame's; what the
    // window holds beside the tree is its layout's margins.
    const int rows = static_cast<const QAbstractItemView*>(m_tree)->sizeHintForColumn(0);
    // Returns 0 for an empty tree. A hidden window is left alone; showEvent calls this again once
    // it shows.
    if (rows <= 0 || !isVisible())
        return;
    const QMargins margins = layout()->contentsMargins();
    const int wanted = margins.left() + rows + 2 * m_tree->frameWidth()
                       + m_tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_tree)
                       + margins.right();
    const QScreen* screen = this->screen();
    // Available screen width minus what the window frame adds outside width(). For example, a
    // 1920-pixel screen and a 16-pixel frame allow at most 1904; with no screen, the wanted width
    // is used as it is.
    const int most = screen ? screen->availableGeometry().width() - (frameGeometry().width() - width()) : wanted;
    const int width = std::min(wanted, most);
    // The window only grows, so a width the user chose is never narrowed.
    if (width > this->width())
        resize(width, height());
}

void CArchiveExtractionDlg::AddLog(const QString& line)
{
    m_log->addItem(line);
    // Keeps the newest line in view.
    m_log->scrollToBottom();
}

QStringList CArchiveExtractionDlg::LogLines() const
{
    QStringList lines;
    for (int row = 0; row < m_log->count(); ++row)
        lines << m_log->item(row)->text();
    return lines;
}

int CArchiveExtractionDlg::PictureOf(const QTreeWidgetItem* row)
{
    // A null row gives -1, which matches no picture, so FieldOf returns null and OnDoubleClick
    // does nothing.
    return row ? row->data(0, kExtractPictureRole).toInt() : -1;
}

QTreeWidgetItem* CArchiveExtractionDlg::AddRow(QTreeWidgetItem* parent, const QString& text, int picture)
{
    auto* row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    row->setText(0, text);
    row->setData(0, kExtractPictureRole, picture);
    // value() returns a null icon for any index outside the list.
    row->setIcon(0, ArchiveImageList().value(picture));
    return row;
}

QTreeWidgetItem* CArchiveExtractionDlg::AddCheckRow(QTreeWidgetItem* parent, unsigned textId, int picture,
                                                    bool checked)
{
    QTreeWidgetItem* row = AddRow(parent, LoadString(textId), picture);
    // Setting a state gives the row a box and a valid CheckStateRole, which OnCheckChanged and
    // eventFilter use to tell box rows from the others.
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return row;
}

ExtractItem* CArchiveExtractionDlg::ItemOf(QTreeWidgetItem* row) const
{
    // Climbs to the top-level row, then searches the records one by one for the record whose root
    // pointer matches.
    while (row && row->parent())
        row = row->parent();
    for (const auto& item : m_items)
        if (item->root == row)
            return item.get();
    return nullptr;
}

void CArchiveExtractionDlg::AddGenerator(CGeneratorView* view)
{
    CGenerator* generator = view ? view->GetGenerator() : nullptr;
    if (!generator)
        return;
    // The boxes start as the record's defaults; the record follows them from here on.
    const QSignalBlocker quiet(m_tree);
    auto item = std::make_unique<ExtractItem>();
    item->view = view;
    // Each new generator starts in the folder last saved under this key, which a folder choice in
    // OnDoubleClick writes.
    item->folder = GetProfileString(QLatin1String(ProfileKeys::kFolders), QLatin1String(ProfileKeys::kExtract));
    QString model;
    QString firmware;
    QString serial;
    view->GetIdentity(model, firmware, serial);
    const PortType type = generator->GetPortType();
    // ISA and PCI generators get the card picture; every other port type gets the COM picture.
    const bool card = type == PortType::Isa || type == PortType::Pci;
    QTreeWidgetItem* root
        = AddRow(nullptr, FormatString(IDS_ARCHIVE_GENERATOR_ROW, {model, generator->GetPortName()}),
                 card ? kCardRow : kComRow);
    root->setCheckState(0, Qt::Unchecked);
    item->root = root;
    AddRow(root, FormatString(IDS_ARCHIVE_FIRMWARE_VERSION, {firmware}), kInfoRow);
    AddRow(root, FormatString(IDS_ARCHIVE_SERIAL_NUMBER, {serial}), kInfoRow);

    const double version = generator->GetFirmwareVersion();
    const IsaMemoryMap& map = generator->GetIsaMemoryMap();
    // Only the first matching case applies. For example, an ISA generator at version 2.5 with a
    // beta map gets the beta line even when its imageData is 0.
    if (type == PortType::Isa && version < kExtractTreeCommandsFrom && map.beta) {
        item->locked = true;
        AddRow(root, LoadString(IDS_EXTRACTION_BETA), kUnknownRow);
    } else if (type == PortType::Isa && map.imageData == 0) {
        // No row of the map: every table would be read at address 0.
        item->locked = true;
        AddRow(root, FormatString(IDS_EXTRACTION_NO_LAYOUT, {firmware}), kUnknownRow);
    } else if (type == PortType::Gpib || type == PortType::Pci) {
        item->locked = true;
        AddRow(root, FormatString(IDS_EXTRACTION_NO_PORT_TYPE, {generator->GetPortName()}), kUnknownRow);
    }
    if (item->locked) {
        // The box still shows, unchecked, but without this flag the mouse and Space cannot flip it
        // and OnClick returns at once.
        root->setFlags(root->flags() & ~Qt::ItemIsUserCheckable);
    } else {
        QTreeWidgetItem* destination = AddRow(root, LoadString(IDS_EXTRACTION_DESTINATION), kInfoRow);
        QFont bold = destination->font(0);
        bold.setBold(true);
        destination->setFont(0, bold);
        AddRow(destination, QDir::toNativeSeparators(item->folder), kFolderRow);
        destination->setExpanded(true);
        QTreeWidgetItem* files = AddRow(root, LoadString(IDS_EXTRACTION_FILES), kInfoRow);
        files->setFont(0, bold);
        AddCheckRow(files, IDS_ARCHIVE_FORMAT_MEMORY, kFormatRow, true);
        AddCheckRow(files, IDS_ARCHIVE_IMAGE_MEMORY, kImageRow, true);
        AddCheckRow(files, IDS_ARCHIVE_SEQUENCE_MEMORY, kSequenceRow, true);
        // Version 2.5 gets the knob lists label and 2.898 or above the directory and path label;
        // both use kKnobRow and the knobs field.
        AddCheckRow(files, version < kExtractTreeDirectoriesFrom ? IDS_ARCHIVE_KNOB_LISTS : IDS_ARCHIVE_DIR_PATH_MEMORY,
                    kKnobRow, true);
        if (version > kExtractObjectFilesAbove) {
            AddCheckRow(files, IDS_ARCHIVE_FONT_MEMORY, kFontRow, false);
            AddCheckRow(files, IDS_ARCHIVE_LUT_MEMORY, kLutRow, false);
            AddCheckRow(files, IDS_ARCHIVE_BITMAP_MEMORY, kBitmapRow, false);
            AddCheckRow(files, IDS_ARCHIVE_ALIAS_MEMORY, kAliasRow, false);
            AddCheckRow(files, IDS_ARCHIVE_FIRMWARE_MEMORY, kFirmwareRow, false);
        }
        files->setExpanded(true);
    }
    root->setExpanded(true);
    m_items.push_back(std::move(item));
    // The new rows may be wider than the window.
    FitWidthToRows();
}

void CArchiveExtractionDlg::RemoveGenerator(CGeneratorView* view)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->view == view) {
            // Deleting the root takes it and all its child rows out of the tree before the record
            // is dropped.
            delete (*it)->root;
            m_items.erase(it);
            break;
        }
    }
    // The removed generator may have been the only one selected.
    UpdateArchive();
}

void CArchiveExtractionDlg::SetBusy(int busy)
{
    // A disabled tree lets no box change during a run.
    m_tree->setEnabled(!busy);
    m_close->setEnabled(!busy);
    if (busy)
        m_archive->setEnabled(false);
    else
        UpdateArchive();
    update();
}

void CArchiveExtractionDlg::UpdateArchive()
{
    bool any = false;
    for (const auto& item : m_items)
        any = any || item->selected;
    m_archive->setEnabled(any && !m_operating);
}

void CArchiveExtractionDlg::OnClick(QTreeWidgetItem* row)
{
    // Skips rows without the user-checkable flag, such as locked roots, info rows and folder rows,
    // and rows with no record. The flip raises itemChanged, which runs OnCheckChanged.
    if (!row || m_operating || !(row->flags() & Qt::ItemIsUserCheckable) || !ItemOf(row))
        return;
    row->setCheckState(0, row->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

bool* CArchiveExtractionDlg::FieldOf(ExtractItem& item, const QTreeWidgetItem* row)
{
    // Maps a file row's picture to its field in the record; root, info and folder rows get null.
    switch (PictureOf(row)) {
    case kFormatRow: return &item.formats;
    case kImageRow: return &item.images;
    case kSequenceRow: return &item.sequences;
    case kKnobRow: return &item.knobs;
    case kFontRow: return &item.fonts;
    case kLutRow: return &item.luts;
    case kBitmapRow: return &item.bitmaps;
    case kAliasRow: return &item.aliases;
    case kFirmwareRow: return &item.firmware;
    default: return nullptr;
    }
}

// Every way a box changes ends here: the record takes the box's state, and
// a locked generator's box goes back to not selected.
void CArchiveExtractionDlg::OnCheckChanged(QTreeWidgetItem* row)
{
    ExtractItem* item = ItemOf(row);
    // itemChanged fires for any data change, such as a new text, so rows without a box are
    // skipped. On a box row, a text change writes the same state back into the field.
    if (!item || !row->data(0, Qt::CheckStateRole).isValid())
        return;
    const bool checked = row->checkState(0) == Qt::Checked;
    if (row == item->root) {
        // A locked root's state is put back to unchecked with signals blocked, so the reset does
        // not come back here.
        item->selected = checked && !item->locked;
        if (item->selected != checked) {
            const QSignalBlocker quiet(m_tree);
            row->setCheckState(0, Qt::Unchecked);
        }
        UpdateArchive();
    } else if (bool* field = FieldOf(*item, row)) {
        *field = checked;
    }
}

void CArchiveExtractionDlg::OnDoubleClick(QTreeWidgetItem* row)
{
    ExtractItem* item = ItemOf(row);
    if (!item || m_operating || !item->view)
        return;
    // "Destination Path" stands for the folder under it.
    if (row->childCount() == 1 && PictureOf(row->child(0)) == kFolderRow)
        row = row->child(0);
    const double version = item->view->GetGenerator()->GetFirmwareVersion();
    switch (PictureOf(row)) {
    case kFolderRow: {
        const QString chosen = BrowseForFolder({this, LoadString(IDS_EXTRACTION_CHOOSE_FOLDER), item->folder});
        // An empty result means the browse was cancelled, and the folder stays as it was.
        if (chosen.isEmpty())
            return;
        item->folder = ExtractFolderSeparated(QDir::fromNativeSeparators(chosen));
        row->setText(0, QDir::toNativeSeparators(item->folder));
        // Saved so the next generator added starts in this folder.
        WriteProfileString(QLatin1String(ProfileKeys::kFolders), QLatin1String(ProfileKeys::kExtract), item->folder);
        FitWidthToRows();
        return;
    }
    case kFormatRow:
        // At 7.04 or below, a double click on this row does nothing.
        if (version > kExtractAllFilesAbove) {
            // Only the label and allFormats change; the row's box keeps its state.
            item->allFormats = !item->allFormats;
            row->setText(0, LoadString(item->allFormats ? IDS_ARCHIVE_ALL_FORMAT_MEMORY : IDS_ARCHIVE_FORMAT_MEMORY));
        }
        return;
    case kFontRow:
        if (version > kExtractAllFilesAbove) {
            item->allFonts = !item->allFonts;
            row->setText(0, LoadString(item->allFonts ? IDS_ARCHIVE_ALL_FONT_MEMORY : IDS_ARCHIVE_FONT_MEMORY));
        }
        return;
    default:
        return;
    }
}

// Each chosen generator needs a folder that exists, and one of its own.
bool CArchiveExtractionDlg::CheckFolders(const std::vector<ExtractItem*>& chosen)
{
    for (size_t i = 0; i < chosen.size(); ++i) {
        const ExtractItem& item = *chosen[i];
        // The first folder that fails stops the check with a single message.
        if (item.folder.isEmpty() || !QFileInfo(item.folder).isDir()) {
            MessageBox(this, PromptText(IDS_EXTRACTION_NO_FOLDER, {item.root->text(0)}),
                       PromptText(IDS_EXTRACT_ERROR), MB_OK | MB_ICONSTOP);
            return false;
        }
        // Canonical paths resolve "..", "." and symbolic links, so "D:/a/" and "D:/a/../a/" match.
        // Each folder is compared only with the folders of earlier items, so each pair is checked
        // once.
        const QString canonical = QFileInfo(item.folder).canonicalFilePath();
        for (size_t j = 0; j < i; ++j) {
            if (QFileInfo(chosen[j]->folder).canonicalFilePath() == canonical) {
                MessageBox(this,
                           PromptText(IDS_EXTRACTION_SAME_FOLDER, {chosen[j]->root->text(0), item.root->text(0),
                                                                   QDir::toNativeSeparators(item.folder)}),
                           PromptText(IDS_EXTRACT_ERROR), MB_OK | MB_ICONSTOP);
                return false;
            }
        }
    }
    return true;
}

void CArchiveExtractionDlg::OnArchive()
{
    std::vector<ExtractItem*> chosen;
    // Walking the top-level rows gives the tree's order.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        ExtractItem* item = ItemOf(m_tree->topLevelItem(i));
        // The view is a QPointer, so it is null once its generator view is gone.
        if (item && item->selected && !item->locked && item->view)
            chosen.push_back(item);
    }
    if (chosen.empty() || !CheckFolders(chosen))
        return;
    // Any answer but Yes cancels before anything has been made busy.
    if (MessageBox(this, PromptText(IDS_EXTRACTION_WARNING), PromptText(IDS_EXTRACTION_WARNING_CAPTION),
                   MB_YESNO | MB_ICONQUESTION)
        != IDYES)
        return;

    // Set before SetBusy so UpdateArchive keeps Archive off, and OnClick and OnDoubleClick ignore
    // input during the run.
    m_operating = true;
    SetBusy(1);
    // Declared outside the loop so that after a break it marks the generator the run ended at;
    // when the loop finishes, it equals chosen.size().
    size_t i = 0;
    for (; i < chosen.size(); ++i) {
        ExtractItem& item = *chosen[i];
        // A generator whose view went away during an earlier extraction is skipped without a log
        // line.
        if (!item.view)
            continue;
        // Copied before Extract, so the log and the messages use the row text and folder as they
        // were when this extraction began.
        const QString rowText = item.root->text(0);
        const QString folder = item.folder;
        // A dialog for each: a generator that stops answering stops its
        // dialog, and must not stop the next one.
        CProgressDlg progress(this, true);
        progress.SetStatus(IDC_STATUS1, FormatString(IDS_EXTRACTION_FROM, {rowText}));
        QString why;
        const Outcome outcome = Extract(item, progress, &why);
        LogExtraction(rowText, folder, outcome, why);
        // The restoration tool shows this folder: it changed.
        if (m_restoration && (outcome == Outcome::Done || outcome == Outcome::Changed))
            m_restoration->RescanIfFolder(folder);
        if (outcome == Outcome::Done)
            continue;
        if (outcome == Outcome::Stopped)
            break; // the user's own stop needs no box
        // One box for the fault: what failed, and what became of the folder.
        const QString failed
            = outcome == Outcome::Kept
                  ? FormatString(IDS_EXTRACTION_FAILED_KEPT, {rowText, why})
                  : FormatString(IDS_FILE_CAUSE_WHY,
                                 {FormatString(IDS_EXTRACTION_FAILED, {rowText, QDir::toNativeSeparators(folder)}), why});
        bool later = false;
        // Looks for any later chosen generator that still has a view and is still selected; when
        // there is none, a plain error box replaces the question whether to go on.
        for (size_t j = i + 1; j < chosen.size(); ++j)
            later = later || (chosen[j]->view && chosen[j]->selected);
        if (!later) {
            MessageBox(this, failed, PromptText(IDS_EXTRACT_ERROR), MB_OK | MB_ICONSTOP);
            break;
        }
        if (MessageBox(this, PromptText(IDS_EXTRACTION_CONTINUE, {failed}), PromptText(IDS_EXTRACT_ERROR),
                       MB_YESNO | MB_ICONSTOP)
            != IDYES)
            break;
    }
    // The generators after the one the run ended at.
    for (size_t j = i + 1; j < chosen.size(); ++j)
        if (chosen[j]->view)
            AddLog(FormatString(IDS_EXTRACTION_LOG_NOT_REACHED, {chosen[j]->root->text(0)}));
    m_operating = false;
    // m_operating is cleared first so that the UpdateArchive call inside SetBusy can enable
    // Archive.
    SetBusy(0);
}

void CArchiveExtractionDlg::LogExtraction(const QString& rowText, const QString& folder, Outcome outcome,
                                          const QString& why)
{
    const QString shown = QDir::toNativeSeparators(folder);
    switch (outcome) {
    case Outcome::Done: {
        // What the extraction left is every memory file the folder holds now.
        QStringList files;
        // The folder ends with a separator, so appending a name forms the file's path; the names
        // are sorted afterwards so the line keeps a fixed order.
        for (const char* name : MemoryFileNames)
            if (QFileInfo(folder + QLatin1String(name)).isFile())
                files << QLatin1String(name);
        files.sort();
        AddLog(files.isEmpty()
                   ? FormatString(IDS_EXTRACTION_LOG_EMPTY, {rowText, shown})
                   : FormatString(IDS_EXTRACTION_LOG_DONE, {files.join(QLatin1String(", ")), rowText, shown}));
        return;
    }
    case Outcome::Stopped:
        AddLog(FormatString(IDS_EXTRACTION_LOG_CANCELLED, {rowText, shown}));
        return;
    case Outcome::Kept:
    case Outcome::Changed:
        // simplified() turns line breaks and runs of whitespace into single spaces, so the reason
        // fits on one log line.
        AddLog(FormatString(IDS_EXTRACTION_LOG_FAILED, {rowText, why.simplified()}));
        return;
    }
}
