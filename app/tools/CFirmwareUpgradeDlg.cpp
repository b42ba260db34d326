/*
 * Lets the user choose a firmware file, checks it, and sends it to the generators picked in a
 * list. Each row stands for either a generator view, added and removed through AddGenerator and
 * RemoveGenerator, or a card opened by port from the Direct menu; item data on column 0 records
 * its kind, view or port, state and picture. OnBrowse reads and checks the file and keeps its
 * bytes and check result, then EvaluateRows re-rates every row with EvaluateFirmwareRow and
 * deselects the unsuitable ones. OnFlash asks once, then FlashSelectedRows walks the selected rows
 * in list order, sends the checked bytes to each, and stops at the first failure or cancel. Direct
 * rows go from the list as they are flashed, and the destructor closes the ports of those left.
 */
#include "CFirmwareUpgradeDlg.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CProgressDlg.h"
#include "DialogUnits.h"
#include "FirmwareDownload.h"
#include "FirmwareImage.h"
#include "GeneratorViewHost.h"
#include "GeneratorViewRegistry.h"
#include "GeneratorLink.h"
#include "LinkRoutines.h"
#include "ListColumns.h"
#include "MessageTarget.h"
#include "Numbers.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StalledCardOffer.h"
#include "StringTable.h"
#include "ToolLibrary.h"
#include "ToolResultBoxes.h"
#include "WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// The only file name OnBrowse accepts, compared without case, and the name of the private copy
// written for GPIB transfers.
constexpr char kFirmwareName[] = "firmware.bin";
// Width of the firmware column; showEvent also takes twice this, plus the Browse button's width
// and 60, as the least window width.
constexpr int kColumnWidth = 150;
// Side of every painted picture; a row's icon is two of them side by side.
constexpr int kImageSize = 16;
// The Direct menu always lists ISA slots 0 up to 7.
constexpr int kIsaPorts = 8;
// The row pictures and, at state + 1, the state pictures (bitmap 265).
enum FirmwarePicture : int {
    kImageGenerator = 0,
    kImageCardGenerator = 1,
    kImageUnsuitable = 3,
    kImageWarning = 4,
    kImageSuits = 5,
    kImageDirect = 6,
    // Images() holds indexes 0 to 6; index 2 has no case in PaintImage and comes back transparent,
    // so a state of 1 leaves the left half of the icon blank.
    kImageCount = 7,
};
// Item data of a row: what it stands for.
constexpr int kViewRole = Qt::UserRole;
// The PortId of a direct row, stored as uint; generator rows never set it.
constexpr int kPortRole = Qt::UserRole + 1;
// The RowKind as an int; every row sets it.
constexpr int kKindRole = Qt::UserRole + 2;
// The FirmwareRowState that EvaluateRow last computed; RowState reads 0 for a null row.
constexpr int kStateRole = Qt::UserRole + 3;
// The row picture's index, kept so EvaluateRow can repaint the icon whenever the state changes.
constexpr int kImageRole = Qt::UserRole + 4;
// Ground of the read-only version and checksum fields.
const QColor kYellow(0xFF, 0xFF, 0x80);

// Draws one picture on a transparent square; an index with no case comes back empty.
QPixmap PaintImage(int index)
{
    QPixmap picture(kImageSize, kImageSize);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case kImageGenerator: // a stand-alone generator: a box with a screen
        p.setPen(Qt::black);
        p.setBrush(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(1, 3, 13, 10);
        p.setBrush(QColor(0x00, 0x80, 0x80));
        p.drawRect(3, 5, 6, 5);
        break;
    case kImageCardGenerator: // a card: a board with its edge connector
        p.setPen(Qt::black);
        p.setBrush(QColor(0x00, 0x80, 0x00));
        p.drawRect(1, 2, 13, 9);
        p.setBrush(QColor(0xE0, 0xC0, 0x00));
        for (int x = 3; x < 13; x += 3)
            p.drawRect(x, 11, 2, 3);
        break;
    case kImageUnsuitable: // a red cross
        p.setPen(QPen(QColor(0xC0, 0, 0), 2.5));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case kImageWarning: // a yellow triangle with a mark
        p.setPen(Qt::black);
        p.setBrush(QColor(0xFF, 0xD0, 0x00));
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 14), QPointF(1, 14)}));
        p.drawLine(8, 5, 8, 10);
        p.drawPoint(8, 12);
        break;
    case kImageSuits: // a green tick
        p.setPen(QPen(QColor(0, 0xA0, 0), 2.5));
        p.drawLine(2, 8, 6, 12);
        p.drawLine(6, 12, 14, 3);
        break;
    case kImageDirect: // a plug
        p.setPen(Qt::black);
        p.setBrush(QColor(0x40, 0x40, 0xC0));
        p.drawRect(2, 5, 8, 6);
        p.drawLine(10, 6, 14, 6);
        p.drawLine(10, 10, 14, 10);
        break;
    default:
        break;
    }
    return picture;
}

const QList<QPixmap> &Images()
{
    // Paints every picture on the first call and keeps them for the program's life; as with any
    // QPixmap, that first call must come once the application object exists.
    static const QList<QPixmap> images = [] {
        QList<QPixmap> list;
        for (int i = 0; i < kImageCount; ++i)
            list.append(PaintImage(i));
        return list;
    }();
    return images;
}

// The state picture left of the row's picture, as a list shows both.
QIcon RowPicture(int state, int image)
{
    // Two pictures wide, matching the icon size BuildControls sets on the list.
    QPixmap both(2 * kImageSize, kImageSize);
    both.fill(Qt::transparent);
    QPainter p(&both);
    // State 0 leaves the left half empty. State 3, for example, draws Images()[4], the warning
    // triangle, at x 0 to 15, and the row picture at x 16 to 31. An index past the list gives a
    // null pixmap, which draws nothing.
    if (state > 0)
        p.drawPixmap(0, 0, Images().value(state + 1));
    p.drawPixmap(kImageSize, 0, Images().value(image));
    p.end();
    return QIcon(both);
}

} // namespace

CFirmwareUpgradeDlg::CFirmwareUpgradeDlg(GeneratorViewHost *host)
    : m_host(host)
{
    // Close only hides the window, so the host keeps it, together with its rows and chosen file,
    // between showings.
    setAttribute(Qt::WA_DeleteOnClose, false);
    SetControlId(this, IDD_FIRMWARE_UPGRADE);
    setWindowTitle(LoadString(IDS_FIRMWARE_TITLE));
    BuildControls();
}

CFirmwareUpgradeDlg::~CFirmwareUpgradeDlg()
{
    // A direct row holds its card open: a connection of its own closes it,
    // so the card is free for the next program or connection.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = m_list->topLevelItem(i);
        // Generator rows belong to their views and are left alone; each other row gets a
        // CGenerator made and dropped at once on its stored port.
        if (RowKind(row->data(0, kKindRole).toInt()) != RowKind::Generator)
            CGenerator(nullptr, PortId(row->data(0, kPortRole).toUInt()));
    }
}

// Searches the selected items for this row.
bool CFirmwareUpgradeDlg::RowSelected(const QTreeWidgetItem *row) const
{
    // The list's selection, not the item's flag: a row deselected while its
    // selection is being made keeps the flag set.
    return m_list->selectedItems().contains(const_cast<QTreeWidgetItem *>(row));
}

void CFirmwareUpgradeDlg::BuildControls()
{
    m_pathField = new QLineEdit(this);
    SetControlId(m_pathField, IDC_FIRMWARE_PATH);
    m_pathField->setReadOnly(true);
    m_browse = new QPushButton(LoadString(IDS_FIRMWARE_BROWSE), this);
    SetControlId(m_browse, IDC_FIRMWARE_BROWSE);

    // Makes a read-only field with a yellow ground and black text, so the file's version and
    // checksum read the same under any style.
    auto yellowField = [this](int id) {
        auto *field = new QLineEdit(this);
        SetControlId(field, id);
        field->setReadOnly(true);
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, kYellow);
        palette.setColor(QPalette::Text, Qt::black);
        field->setPalette(palette);
        return field;
    };
    m_version = yellowField(IDC_FIRMWARE_VERSION);
    m_checksum = yellowField(IDC_FIRMWARE_CHECKSUM);

    auto *group = new QGroupBox(LoadString(IDS_FIRMWARE_SELECTION), this);
    m_list = new QTreeWidget(group);
    SetControlId(m_list, IDC_FIRMWARE_LIST);
    // Column 0 names the generator or card; column 1 shows its firmware version text.
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({LoadString(IDS_GENERATOR), LoadString(IDS_FIRMWARE)});
    FitColumnToText(m_list, 0);
    m_list->setColumnWidth(1, kColumnWidth);
    m_list->setRootIsDecorated(false);
    // Several rows can be selected and flashed in one go.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setIconSize(QSize(2 * kImageSize, kImageSize));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_list);

    m_flash = new QPushButton(LoadString(IDS_FIRMWARE_FLASH), this);
    SetControlId(m_flash, IDC_FIRMWARE_FLASH);
    // Flash stays off until a file is accepted and some row is selected; UpdateFlashButton keeps
    // this rule.
    m_flash->setEnabled(false);
    m_direct = new QPushButton(LoadString(IDS_FIRMWARE_DIRECT), this);
    SetControlId(m_direct, IDC_FIRMWARE_DIRECT);
    m_close = new QPushButton(LoadString(IDS_FIRMWARE_CLOSE), this);
    SetControlId(m_close, IDCANCEL);

    // The path field and the list stretch; the buttons keep to the right
    // and bottom edges.
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_pathField, 0, 0, 1, 4);
    layout->addWidget(m_browse, 0, 4);
    layout->addWidget(new QLabel(LoadString(IDS_FIRMWARE_VERSION_LABEL), this), 1, 0);
    layout->addWidget(m_version, 1, 1);
    layout->addWidget(new QLabel(LoadString(IDS_FIRMWARE_CHECKSUM_LABEL), this), 1, 2);
    layout->addWidget(m_checksum, 1, 3);
    layout->addWidget(group, 2, 0, 1, 4);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_flash);
    buttons->addWidget(m_direct);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons, 2, 4);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(2, 1);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_flash, &QPushButton::clicked, this, [this] { OnFlash(); });
    connect(m_direct, &QPushButton::clicked, this, [this] { OnDirectConnect(); });
    // Hides rather than closes: the window is not deleted, and its rows stay for the next showing.
    connect(m_close, &QPushButton::clicked, this, [this] { hide(); });
    // Each selection change re-rates all rows, which may deselect unsuitable ones, and then
    // refreshes Flash.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        EvaluateRows();
        UpdateFlashButton();
    });
}

void CFirmwareUpgradeDlg::showEvent(QShowEvent *event)
{
    CToolWindow::showEvent(event);
    // The first size is the least it may shrink to.
    if (!m_sized) {
        m_sized = true;
        adjustSize();
        // With a Browse button 80 pixels wide, for example, the window is at least 2*150+80+60 =
        // 440 pixels wide.
        resize(std::max(width(), 2 * kColumnWidth + m_browse->sizeHint().width() + 60), height());
        setMinimumSize(size());
    }
}

// --- Rows ------------------------------------------------------------------------

QTreeWidgetItem *CFirmwareUpgradeDlg::AddRow(const QString &text, const QString &firmware, int image, RowKind kind)
{
    // Builds direct rows; generator rows are built in AddGenerator, because their view pointer
    // must be stored before EvaluateRow reads it.
    auto *row = new QTreeWidgetItem(m_list, {text, firmware});
    row->setData(0, kKindRole, int(kind));
    row->setData(0, kImageRole, image);
    // Rated at once, so a new row shows its state under the file already chosen.
    EvaluateRow(row);
    return row;
}

void CFirmwareUpgradeDlg::AddGenerator(CGeneratorView *view)
{
    // A view without a connection gets no row.
    if (!view || !view->Connection())
        return;
    QString model, firmware, serial;
    view->GetIdentity(model, firmware, serial);
    CGenerator *generator = view->Connection();
    const PortType type = generator->GetPortType();
    // ISA and PCI generators show the card picture; any other port type shows the stand-alone box.
    const int image = type == PortType::Isa || type == PortType::Pci ? kImageCardGenerator : kImageGenerator;
    const QString text = FormatString(IDS_GENERATOR_ON_PORT, {model, generator->GetPortName()});
    QTreeWidgetItem *row = new QTreeWidgetItem({text, firmware});
    // The view is stored as a raw pointer; EvaluateRow, CopyNeeded and FlashRow ask
    // GeneratorViewRegistry::IsListed before they use it, and RemoveGenerator only compares it.
    row->setData(0, kViewRole, QVariant::fromValue<void *>(view));
    row->setData(0, kKindRole, int(RowKind::Generator));
    row->setData(0, kImageRole, image);
    m_list->addTopLevelItem(row);
    EvaluateRow(row);
}

void CFirmwareUpgradeDlg::RemoveGenerator(CGeneratorView *view)
{
    // Walks backwards, so taking a row does not move the rows still to be checked; every row of
    // that view goes.
    for (int i = m_list->topLevelItemCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *row = m_list->topLevelItem(i);
        if (row->data(0, kKindRole).toInt() == int(RowKind::Generator)
            && row->data(0, kViewRole).value<void *>() == view)
            delete m_list->takeTopLevelItem(i);
    }
    // The removed row may have been the only selected one.
    UpdateFlashButton();
}

int CFirmwareUpgradeDlg::RowState(const QTreeWidgetItem *row)
{
    return row ? row->data(0, kStateRole).toInt() : 0;
}

void CFirmwareUpgradeDlg::EvaluateRow(QTreeWidgetItem *row)
{
    const auto kind = RowKind(row->data(0, kKindRole).toInt());
    // Direct rows, and generators whose view is no longer listed or connected, are rated with
    // version 0.
    double generatorVersion = 0;
    if (kind == RowKind::Generator) {
        auto *view = static_cast<CGeneratorView *>(row->data(0, kViewRole).value<void *>());
        if (GeneratorViewRegistry::IsListed(view) && view->Connection())
            generatorVersion = view->Connection()->GetFirmwareVersion();
    }
    const FirmwareRowKind ruleKind = kind == RowKind::IsaDirect   ? FirmwareRowKind::IsaDirect
                                     : kind == RowKind::PciDirect ? FirmwareRowKind::PciDirect
                                                                  : FirmwareRowKind::Generator;
    // Before any file is accepted, m_fileChosen is false and m_check keeps its first value; the
    // rule combines these with the row's kind and the generator's version.
    const FirmwareRowState state = EvaluateFirmwareRow(m_fileChosen, m_check.version, ruleKind, generatorVersion);
    row->setData(0, kStateRole, int(state));
    row->setIcon(0, RowPicture(state, row->data(0, kImageRole).toInt()));
    // A row rated unsuitable cannot stay selected, and Flash never reaches it.
    if (state == kFirmwareRowUnsuitable && RowSelected(row))
        row->setSelected(false);
}

void CFirmwareUpgradeDlg::EvaluateRows()
{
    const QSignalBlocker block(m_list); // deselecting re-enters the selection handler
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        EvaluateRow(m_list->topLevelItem(i));
}

void CFirmwareUpgradeDlg::UpdateFlashButton()
{
    // Needs both an accepted file and at least one selected row.
    m_flash->setEnabled(m_fileChosen && !m_list->selectedItems().isEmpty());
}

void CFirmwareUpgradeDlg::SetBusy(int busy)
{
    // While busy, the list, Close and Browse are off, and Flash is forced off too; when not busy,
    // Flash follows its usual rule.
    for (QWidget *control : {static_cast<QWidget *>(m_list), static_cast<QWidget *>(m_close),
                             static_cast<QWidget *>(m_browse)})
        control->setEnabled(!busy);
    if (busy)
        m_flash->setEnabled(false);
    else
        UpdateFlashButton();
    // Paints now rather than on the next pass of the event loop, so the change shows before any
    // blocking work that follows.
    repaint();
}

// --- Browse ----------------------------------------------------------------------

void CFirmwareUpgradeDlg::OnBrowse()
{
    FileRequest request;
    request.parent = this;
    request.filter = LoadString(IDS_FIRMWARE_FILTER) + QLatin1Char('|');
    request.fileName = QStringLiteral("Firmware.bin");
    request.titleId = IDS_FIRMWARE_SELECT_TITLE;
    request.title = LoadString(IDS_FIRMWARE_SELECT_TITLE);
    // Starts in the folder last saved in the profile.
    request.folder = GetProfileString(QLatin1String(ProfileKeys::kFolders), QLatin1String(ProfileKeys::kFirmware));
    const FileResult result = PromptForFile(request);
    if (!result.accepted || result.paths.isEmpty())
        return;
    const QString path = result.paths.first();
    const QFileInfo info(path);
    // Any other name is refused before the file is read; "FIRMWARE.BIN" passes because case is
    // ignored.
    if (info.fileName().compare(QLatin1String(kFirmwareName), Qt::CaseInsensitive) != 0) {
        MessageBox(this, PromptText(IDS_FIRMWARE_BAD_NAME), PromptText(IDS_FIRMWARE_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    WaitCursor wait;
    QByteArray bytes;
    QString why;
    // Read fills bytes and, on a failure with a reason, why; the result carries acceptance, the
    // failure text id, the version and the checksum.
    const FirmwareFileCheck check = FirmwareFile::Read(path, bytes, why);
    if (!check.accepted) {
        // Not read whole: the tool's text, then the reader's reason.
        const PromptText text = why.isEmpty()
                                    ? PromptText(check.failureId)
                                    : PromptText(IDS_FILE_CAUSE_WHY,
                                                 {FormatString(check.failureId, {QDir::toNativeSeparators(path)}), why});
        MessageBox(this, text, PromptText(IDS_FIRMWARE_ERROR), MB_OK | MB_ICONWARNING);
        return;
    }
    // Only an accepted file becomes the choice and the folder to start from.
    WriteProfileString(QLatin1String(ProfileKeys::kFolders), QLatin1String(ProfileKeys::kFirmware),
                       info.absolutePath());
    // A refused file returns before this point, so the earlier choice, its bytes and its fields
    // stay as they were.
    m_fileChosen = true;
    m_check = check;
    m_path = info.absoluteFilePath();
    m_bytes = bytes;
    m_pathField->setText(QDir::toNativeSeparators(m_path));
    // A negative version means the file's version could not be identified; ConfirmFlash then asks
    // a different question.
    m_version->setText(check.version >= 0 ? FormatVersion(check.version) : LoadString(IDS_FIRMWARE_UNKNOWN));
    m_checksum->setText(check.checksumKnown ? check.checksum : LoadString(IDS_FIRMWARE_NO_CHECKSUM));
    // A new file can change every row's state, so all rows are re-rated.
    EvaluateRows();
    UpdateFlashButton();
}

// --- Direct ports ---------------------------------------------------------------

QMenu *CFirmwareUpgradeDlg::BuildDirectMenu()
{
    // One submenu: ISA slots 0 to 7 always, then a separator and PCI cards numbered from 1, shown
    // only when CountPciCards finds any.
    auto *popup = new QMenu(this);
    QMenu *ports = popup->addMenu(LoadString(IDS_FIRMWARE_DIRECT_CONNECT_TO));
    SetControlId(ports, IDR_FIRMWARE_DIRECT_MENU);
    for (int n = 0; n < kIsaPorts; ++n) {
        // The handler subtracts the first id again: ISA slot 3 gets
        // ID_FIRMWARE_ISA_DIRECT_FIRST+3, and OnIsaDirect passes slot 3.
        const int command = ID_FIRMWARE_ISA_DIRECT_FIRST + n;
        QAction *action = ports->addAction(FormatString(IDS_FIRMWARE_ISA_MENU, {QString::number(n)}));
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { OnIsaDirect(command); });
    }
    const int cards = CGenerator::CountPciCards();
    if (cards > 0) {
        ports->addSeparator();
        for (int n = 1; n <= cards; ++n) {
            // PCI entry n, counted from 1, gets FIRST+n-1, so entry 1 opens slot 0.
            const int command = ID_FIRMWARE_PCI_DIRECT_FIRST + n - 1;
            QAction *action = ports->addAction(FormatString(IDS_FIRMWARE_PCI_MENU, {QString::number(n)}));
            action->setData(command);
            connect(action, &QAction::triggered, this, [this, command] { OnPciDirect(command); });
        }
    }
    return popup;
}

void CFirmwareUpgradeDlg::OnDirectConnect()
{
    // exec blocks until a choice is made or the menu is dismissed; unique_ptr then deletes the
    // menu with its actions.
    std::unique_ptr<QMenu> popup(BuildDirectMenu());
    popup->exec(m_direct->mapToGlobal(QPoint(0, 0)));
}

void CFirmwareUpgradeDlg::AddDirectRow(const PortAddress &card)
{
    const bool isa = card.Kind() == PortType::Isa;
    const QByteArray spec = card.Spec().toLatin1();
    PortId port = 0;
    int error = 0;
    // Opens the card through LinkRoutines::Run and keeps the returned port and the library's
    // error; it may run a second time.
    const auto open = [&] {
        LinkRoutines::Run(PortId(0), [&](ToolLibrary &lib) {
            port = isa ? lib.IsaOpen(spec.constData()) : lib.PciOpen(spec.constData());
            error = lib.Error();
        });
    };
    open();
    // A port of 0 means the open failed. OfferForcedInit judges the error: NotStalled goes on to
    // the error box, LeftAlone gives up with no box, and Forced opens once more.
    if (port == 0) {
        switch (OfferForcedInit(this, error, card)) {
        case StalledCard::NotStalled: break;
        case StalledCard::LeftAlone: return;
        case StalledCard::Forced: open(); break;
        }
    }
    // Still not open, either the first time or after the forced retry.
    if (port == 0) {
        MessageBox(this, GeneratorLink::LibraryErrorText(error, card.Kind()), QString(), MB_OK);
        return;
    }
    const QString text = FormatString(isa ? IDS_FIRMWARE_ISA_DIRECT_ROW : IDS_FIRMWARE_PCI_DIRECT_ROW,
                                      {QString::number(card.Number())});
    // No version is read from a directly opened card, so the firmware column says unknown.
    QTreeWidgetItem *row = AddRow(text, LoadString(IDS_FIRMWARE_UNKNOWN), kImageDirect,
                                  isa ? RowKind::IsaDirect : RowKind::PciDirect);
    // Set after AddRow; from now on the row keeps its port open until the row is flashed or the
    // window is destroyed.
    row->setData(0, kPortRole, uint(port));
}

void CFirmwareUpgradeDlg::OnIsaDirect(int command)
{
    AddDirectRow(PortAddress::OfSlot(PortType::Isa, command - ID_FIRMWARE_ISA_DIRECT_FIRST));
}

void CFirmwareUpgradeDlg::OnPciDirect(int command)
{
    AddDirectRow(PortAddress::OfSlot(PortType::Pci, command - ID_FIRMWARE_PCI_DIRECT_FIRST));
}

// --- Flash -----------------------------------------------------------------------

bool CFirmwareUpgradeDlg::CopyNeeded() const
{
    // True when any selected generator row with a listed, connected view is on GPIB; direct rows
    // and vanished views are skipped.
    for (const QTreeWidgetItem *row : m_list->selectedItems()) {
        if (RowKind(row->data(0, kKindRole).toInt()) != RowKind::Generator)
            continue;
        auto *view = static_cast<CGeneratorView *>(row->data(0, kViewRole).value<void *>());
        if (!GeneratorViewRegistry::IsListed(view) || !view->Connection())
            continue;
        if (view->Connection()->GetPortType() == PortType::Gpib)
            return true;
    }
    return false;
}

bool CFirmwareUpgradeDlg::PrepareCopy(QTemporaryDir &folder, FirmwareImage &image)
{
    QString reason;
    // Writes the bytes as firmware.bin in the temporary folder and records its path in image.copy;
    // a folder that cannot be made, or a failed write, gives the reason for the box.
    if (!folder.isValid()) {
        reason = folder.errorString();
    } else {
        const QString copy = folder.filePath(QLatin1String(kFirmwareName));
        int error = 0;
        if (SafeFile::WriteWhole(copy, image.bytes, nullptr, &error))
            image.copy = copy;
        else
            reason = SafeFile::SystemReason(error);
    }
    if (image.copy.isEmpty())
        MessageBox(this, PromptText(IDS_FIRMWARE_TEMP_FAILED, {reason}), PromptText(IDS_FIRMWARE_ERROR),
                   MB_OK | MB_ICONWARNING);
    // Relies on image.copy being empty on entry, as FlashSelectedRows passes it.
    return !image.copy.isEmpty();
}

void CFirmwareUpgradeDlg::OnFlash()
{
    // m_operating keeps a second Flash out while boxes or the progress window run nested event
    // loops.
    if (!m_fileChosen || m_operating)
        return;
    // Held for the whole of OnFlash, the question included.
    HostOperation operation(m_host);
    m_operating = true;
    if (ConfirmFlash())
        FlashSelectedRows();
    m_operating = false;
    UpdateFlashButton();
}

// The question stands alone: the progress box comes once the user said yes.
bool CFirmwareUpgradeDlg::ConfirmFlash()
{
    const bool known = m_check.version >= 0;
    return MessageBox(this, PromptText(known ? IDS_FIRMWARE_CONFIRM : IDS_FIRMWARE_UNIDENTIFIED),
                      PromptText(IDS_FIRMWARE_WARNING), MB_YESNO | MB_ICONEXCLAMATION)
           == IDYES;
}

void CFirmwareUpgradeDlg::FlashSelectedRows()
{
    CProgressDlg progress(this, true);
    progress.SetStatus(IDC_STATUS1, LoadString(IDS_FIRMWARE_WORKING));
    // What goes is the bytes that were checked; the transfer that takes a
    // path (GPIB's) gets a private copy of them.
    FirmwareImage image{m_path, m_bytes, QString()};
    // Made only when a GPIB target is selected; the QTemporaryDir removes the folder and the copy
    // when this function returns.
    std::optional<QTemporaryDir> folder;
    if (CopyNeeded())
        folder.emplace();
    int flashed = 0;
    // If no copy can be made, nothing is flashed.
    if (!folder || PrepareCopy(*folder, image)) {
        QTreeWidgetItem *row = nullptr;
        // The first selected row in list order.
        for (int i = 0; i < m_list->topLevelItemCount() && !row; ++i)
            row = RowSelected(m_list->topLevelItem(i)) ? m_list->topLevelItem(i) : nullptr;
        while (row) {
            // The next selected row is found first: this one may go.
            QTreeWidgetItem *next = nullptr;
            for (int i = m_list->indexOfTopLevelItem(row) + 1; i < m_list->topLevelItemCount() && !next; ++i)
                next = RowSelected(m_list->topLevelItem(i)) ? m_list->topLevelItem(i) : nullptr;
            // A failure or a cancel stops the walk; later rows are not tried and stay selected.
            if (!FlashRow(row, image, progress, flashed))
                break;
            row = next;
        }
    }
    // Shown once for the whole walk, and only when at least one row was flashed.
    if (flashed > 0)
        MessageBox(this, PromptText(IDS_FIRMWARE_FLASH_NOTICE), PromptText(IDS_FIRMWARE_FLASH_CAPTION),
                   MB_OK | MB_ICONINFORMATION);
    progress.DestroyWindow();
}

bool CFirmwareUpgradeDlg::ShowDownloadResult(const CGenerator &generator, const QString &name, FirmwareResult result)
{
    // With outputs off, the result's box text is resolved first, then wrapped in a text that also
    // names the row.
    if (result.outputsOff && result.box)
        result.box->text = PromptText(IDS_EXTRACTION_OUTPUTS_OFF, {result.box->text.Resolve(), name});
    ShowToolResult(this, result);
    // A card left dead gets a second box naming its port and slot number.
    if (result.leftDead)
        MessageBox(this,
                   PromptText(IDS_FIRMWARE_ISA_DEAD,
                              {generator.GetPortName(), QString::number(generator.GetPortAddress().Number())}),
                   PromptText(IDS_FIRMWARE_ERROR), MB_OK | MB_ICONWARNING);
    // The caller stops the walk when this is false.
    return result.Done();
}

bool CFirmwareUpgradeDlg::FlashRow(QTreeWidgetItem *row, const FirmwareImage &image, CProgressDlg &progress,
                                   int &flashed)
{
    const auto kind = RowKind(row->data(0, kKindRole).toInt());
    const double fileVersion = m_check.version;
    // A direct row is flashed through a connection on its stored port, made for this call only.
    if (kind != RowKind::Generator) {
        // The temporary connection closes the port when it goes.
        CGenerator generator(nullptr, PortId(row->data(0, kPortRole).toUInt()));
        const QString name = row->text(0);
        // The row goes before the download, so a direct row leaves the list whether its flash
        // succeeds or fails; its port closes when generator leaves scope.
        delete row;
        if (!ShowDownloadResult(generator, name, generator.DownloadFirmware(image, &progress, true, ShowingNotice(this))))
            return false;
        ++flashed;
        return true;
    }
    auto *view = static_cast<CGeneratorView *>(row->data(0, kViewRole).value<void *>());
    // A view that has gone since its row was added is skipped, and the walk goes on.
    if (!GeneratorViewRegistry::IsListed(view))
        return true;
    CGenerator *generator = view->GetGenerator(); // the current generator now
    const QString text = row->text(0);
    const double generatorVersion = generator->GetFirmwareVersion();
    progress.SetStatus(IDC_STATUS2, FormatString(IDS_FIRMWARE_SENDING, {FormatVersion(fileVersion), text,
                                                                        FormatVersion(generatorVersion)}));
    // Asked only for a downgrade, such as a file of 2.1 on a generator at 2.3. Yes goes on, No
    // deselects and skips only this row, and any other answer stops the walk.
    if (fileVersion < generatorVersion) {
        const int answer = MessageBox(this, PromptText(IDS_FIRMWARE_DOWNGRADE, {text}), PromptText(IDS_FIRMWARE_WARNING),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDNO) {
            row->setSelected(false);
            return true;
        }
        if (answer != IDYES)
            return false;
    }
    // With a message window, the host hears that the view is busy before the download and free
    // again after it.
    QObject *main = m_host ? m_host->MessageWindow() : nullptr;
    if (main)
        SendMessage(main, WM_GENERATOR_BUSY, 1, ToLParam(view));
    const FirmwareResult result = generator->DownloadFirmware(image, &progress, false, ShowingNotice(this));
    // Its boxes while the generator is still marked busy.
    const bool ok = ShowDownloadResult(*generator, text, result);
    if (main) {
        SendMessage(main, WM_GENERATOR_BUSY, 0, ToLParam(view));
        // A flashed generator restarts; one whose flash failed half-way holds
        // its card and cannot start: either way its connection goes.
        if (ok || result.leftDead)
            SendMessage(main, WM_REMOVE_GENERATOR, 0, ToLParam(view));
    }
    // Returning false stops FlashSelectedRows; the generator's view has already been removed if
    // the flash left it dead.
    if (!ok)
        return false;
    ++flashed;
    return true;
}
