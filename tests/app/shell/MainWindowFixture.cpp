/*
 * Shows the program's main window for user-path tests and finds where the parts of a tree row lie,
 * using the tree's own style, so that clicks land where a user's would. The fixture registers the
 * data kinds and tools in SetUp and removes them in TearDown, after the window is gone.
 */
#include "MainWindowFixture.h"

#include "DataKindRegistry.h"
#include "ProgramTools.h"

#include <QCoreApplication>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

std::unique_ptr<CMainWindow> ShowMainWindow(QSize size)
{
    auto window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    if (size.isValid())
        window->resize(size);
    window->show();
    // Lets the first paint and any posted events run before the test touches the window.
    QCoreApplication::processEvents();
    return window;
}

QRect CheckBoxCell(QTreeWidget &tree, QTreeWidgetItem &row)
{
    QStyleOptionViewItem option;
    option.initFrom(tree.viewport());
    option.rect = tree.visualItemRect(&row);
    option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                      | QStyleOptionViewItem::HasDecoration;
    // With no icon size set on the tree, a 16 by 16 box stands in for the picture, which moves the
    // check box.
    option.decorationSize = tree.iconSize().isValid() ? tree.iconSize() : QSize(16, 16);
    option.text = row.text(0);
    option.icon = row.icon(0);
    option.checkState = row.checkState(0);
    return tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
}

QRect TextBounds(QTreeWidget &tree, QTreeWidgetItem &row)
{
    QStyleOptionViewItem option;
    option.initFrom(tree.viewport());
    option.rect = tree.visualItemRect(&row);
    // Uses a font set on the row when there is one, so a bold row is measured as bold.
    option.font = row.data(0, Qt::FontRole).isValid() ? row.font(0) : tree.font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = row.text(0);
    option.features = QStyleOptionViewItem::HasDisplay;
    const int small = tree.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &tree);
    option.decorationSize = tree.iconSize().isValid() ? tree.iconSize() : QSize(small, small);
    if (!row.icon(0).isNull()) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.icon = row.icon(0);
    }
    if (row.data(0, Qt::CheckStateRole).isValid()) {
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = row.checkState(0);
    }
    const QRect cell = tree.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &tree);
    // The style insets the text by its focus-frame margin plus one pixel. The width comes from the
    // text itself, not from the cell.
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    const QRect text = option.fontMetrics.boundingRect(option.text);
    return QRect(cell.left() + margin, cell.top(), text.width(), text.height());
}

QRect TextCell(QTreeWidget &tree, QTreeWidgetItem &row)
{
    const QRect rect = tree.visualItemRect(&row);
    // An 8-pixel strip at the row's right edge. A row whose right edge is 300 gives x 292 to 299.
    return QRect(rect.right() - 8, rect.top(), 8, rect.height());
}

void ProgramWindowTest::SetUp()
{
    PlatformTest::SetUp();
    RegisterProgramDataKinds();
    RegisterProgramTools();
}

void ProgramWindowTest::TearDown()
{
    // Destroys the window before the registrations, in the reverse of SetUp's order.
    window.reset();
    UnregisterProgramTools();
    UnregisterProgramDataKinds();
    PlatformTest::TearDown();
}

void Click(QAbstractItemView &view, const QRect &cell, bool twice)
{
    // ASSERT returns at once on an invalid cell, so nothing is clicked.
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    if (twice)
        QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QCoreApplication::processEvents();
}
