/*
 * Shows a font in a tree with two folders. The definition folder has six fixed children that
 * ShowDefinition rewrites. The characters folder holds one node per character, each with three
 * property children. A character's code is stored as item data under kFontCodeRole, and CharNode
 * and CurrentCode read it back. Selection changes and double clicks are forwarded to the two
 * callbacks given to the constructor. ListCharacters rebuilds the character nodes wholesale, while
 * UpdateChar and ShowDefinition only rewrite the texts of nodes that already exist.
 */
#include "CFontDataPane.h"

#include "CFontChar.h"
#include "FontEditHost.h"

#include "DialogControls.h"
#include "ListColumns.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QPainter>
#include <QScrollBar>

namespace {

// A character node keeps its code in this role of column 0; every lookup by code reads it from
// there.
constexpr int kFontCodeRole = Qt::UserRole;
constexpr int kFontImageFolder = 1;
constexpr int kFontImageChar = 2;

// The tree's pictures by index: 1 a folder of values, 2 a character.
QIcon FontTreeImage(int index)
{
    // The pictures are drawn at run time into a transparent 16×16 pixmap. Any index other than the
    // folder gets the character picture.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (index == kFontImageFolder) {
        painter.setPen(QColor(0x80, 0x60, 0x00));
        painter.setBrush(QColor(0xF0, 0xD0, 0x60));
        painter.drawRect(1, 4, 13, 9);
        painter.drawRect(1, 2, 5, 2);
    } else {
        painter.setPen(Qt::black);
        painter.setBrush(Qt::white);
        painter.drawRect(2, 1, 11, 13);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(QRect(2, 1, 12, 14), Qt::AlignCenter, QStringLiteral("A")); // resource-rule-ok: a picture
    }
    return QIcon(pixmap);
}

QString FontValueText(int value, unsigned labelId)
{
    // The value is right-aligned in a field three wide, so 7 becomes "  7" and 120 stays "120",
    // keeping the labels in line.
    return FormatString(IDS_FONT_TREE_VALUE, {QStringLiteral("%1").arg(value, 3), LoadString(labelId)});
}

} // namespace

CFontDataPane::CFontDataPane(std::function<void(int code)> selected, std::function<void(int code)> activated,
                             QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(ControlName(IDC_FONT_TREE));
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    FitColumnToText(this, 0);
    m_definition = new QTreeWidgetItem(this, {LoadString(IDS_FONT_TREE_DEFINITION)});
    m_definition->setIcon(0, FontTreeImage(kFontImageFolder));
    // Exactly six empty children are made once; ShowDefinition fills them by index, from 0 to 5.
    for (int i = 0; i < 6; ++i)
        new QTreeWidgetItem(m_definition, {QString()});
    m_characters = new QTreeWidgetItem(this, {LoadString(IDS_FONT_TREE_CHARACTERS)});
    m_characters->setIcon(0, FontTreeImage(kFontImageFolder));
    m_definition->setExpanded(true);
    m_characters->setExpanded(true);
    // The callbacks are moved into the lambdas. selected gets CurrentCode, so picking a property
    // row reports the code of its character.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this, selected = std::move(selected)] {
        selected(CurrentCode());
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this, activated = std::move(activated)](QTreeWidgetItem *item, int) {
                // Only direct children of the characters folder trigger activated; a double click
                // on a property row, a definition row or a folder does nothing.
                if (item && item->parent() == m_characters)
                    activated(item->data(0, kFontCodeRole).toInt());
            });
}

int CFontDataPane::WidthForTexts() const
{
    // The column's text width, plus both frame edges, plus room for a vertical scroll bar, so the
    // bar cannot cover text once it appears.
    return sizeHintForColumn(0) + 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
}

void CFontDataPane::ShowDefinition(const std::array<int, 6> &values)
{
    // The labels are consecutive string ids, so value i uses IDS_FONT_LABEL_FIRST + i.
    for (int i = 0; i < 6; ++i)
        m_definition->child(i)->setText(0, FontValueText(values[std::size_t(i)], IDS_FONT_LABEL_FIRST + unsigned(i)));
}

void CFontDataPane::FillCharNode(QTreeWidgetItem *node, const CFontChar &c)
{
    // Expects the three children that ListCharacters creates. Values and labels run in step: image
    // width, text width, text offset.
    node->setText(0, FormatString(IDS_FONT_TREE_CODE, {QString::number(c.code)}));
    node->setData(0, kFontCodeRole, c.code);
    const int values[] = {c.imageWidth, c.textWidth, c.textOffset};
    for (int i = 0; i < 3; ++i)
        node->child(i)->setText(0, FontValueText(values[i], IDS_FONT_CHAR_LABEL_FIRST + unsigned(i)));
}

void CFontDataPane::ListCharacters(const std::vector<std::unique_ptr<CFontChar>> &chars)
{
    // Blocks signals while rebuilding. Deleting a selected node would otherwise emit
    // itemSelectionChanged partway through, and selected would run against a half-built list.
    const QSignalBlocker quiet(this);
    // takeChildren detaches the old character nodes and qDeleteAll frees them.
    qDeleteAll(m_characters->takeChildren());
    // One icon is drawn and shared by every character node.
    const QIcon image = FontTreeImage(kFontImageChar);
    for (const auto &c : chars) {
        auto *node = new QTreeWidgetItem(m_characters);
        node->setIcon(0, image);
        for (int i = 0; i < 3; ++i)
            new QTreeWidgetItem(node);
        FillCharNode(node, *c);
    }
}

void CFontDataPane::UpdateChar(const CFontChar &character)
{
    // A code with no node is ignored.
    if (QTreeWidgetItem *node = CharNode(character.code))
        FillCharNode(node, character);
}

QTreeWidgetItem *CFontDataPane::CharNode(int code) const
{
    // A linear search over the character nodes, comparing the stored code.
    for (int i = 0; i < m_characters->childCount(); ++i) {
        QTreeWidgetItem *node = m_characters->child(i);
        if (node->data(0, kFontCodeRole).toInt() == code)
            return node;
    }
    return nullptr;
}

int CFontDataPane::CurrentCode() const
{
    const QList<QTreeWidgetItem *> chosen = selectedItems();
    if (chosen.isEmpty())
        return FontEditHost::kNoChar;
    const QTreeWidgetItem *item = chosen.first();
    // A property row gives way to its character node. For example, selecting "text width" under
    // "Code: 65" returns 65, while a definition row or either folder returns kNoChar.
    if (item->parent() && item->parent()->parent() == m_characters)
        item = item->parent();
    return item->parent() == m_characters ? item->data(0, kFontCodeRole).toInt() : FontEditHost::kNoChar;
}
