// Where the program's windows open: wholly on the screen, frame and status
// bar included, whether they remember a place or a size from a larger
// screen or open beside a main window that stands low on this one.

#include "CDataListView.h"
#include "CGenData.h"
#include "CGeneratorListView.h"
#include "MainWindowFixture.h"
#include "Profile.h"
#include "ProfileKeys.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

using namespace ProfileKeys;

class WindowPlacementTest : public ProgramWindowTest {
protected:
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The main window shown, low and to the right on the screen, active.
    void ShowMainWindowLow()
    {
        window = ShowMainWindow(QSize(400, 300));
        window->move(Screen().bottomRight() - QPoint(420, 320));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QuietPort port;
};

TEST_F(WindowPlacementTest, EveryWindowOpensWhollyOnTheScreen)
{
    const QRect screen = Screen();
    const struct {
        const char *what;
        std::function<QWidget *()> open;
    } cases[] = {
        {"the main window at a place remembered partly below the screen",
         [&] {
             WriteProfileInt(kWindow, kMainX1, screen.left() + 100);
             WriteProfileInt(kWindow, kMainY1, screen.bottom() - 100);
             WriteProfileInt(kWindow, kMainX2, screen.left() + 700);
             WriteProfileInt(kWindow, kMainY2, screen.bottom() + 300);
             window = ShowMainWindow(QSize());
             return static_cast<QWidget *>(window.get());
         }},
        {"a generator window opened from a main window low on the screen",
         [&] {
             ShowMainWindowLow();
             auto *view = new TestGeneratorView(0x00020001, window.get());
             view->CreateFrame(); // as a connect makes it, hidden until the double click
             window->GetGeneratorListView()->AppendRow(view, {"VG-7000", "Com-1", "7.041", "100001", "2400"});
             window->GetGeneratorListView()->SelectRow(0, true);
             window->GetGeneratorListView()->OnDblclkList();
             return static_cast<QWidget *>(view);
         }},
        {"a knob list editor of a size remembered taller than the screen",
         [&] {
             WriteProfileInt(kWindow, kKnobListW, 500);
             WriteProfileInt(kWindow, kKnobListH, screen.height() + 40);
             ShowMainWindowLow();
             window->GetDataListView()->NewItem(kIconKnobList);
             window->GetDataListView()->EditSelected();
             return window->GetDataListView()->GetRowItem(0)->GetEditor();
         }},
        {"a format editor opened from a main window low on the screen",
         [&] {
             ShowMainWindowLow();
             CGenData *item = window->GetDataListView()->NewItem(kIconFormat);
             return item->OpenEditor();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget *opened = c.open();
        ASSERT_NE(opened, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened));
        EXPECT_TRUE(opened->testAttribute(Qt::WA_Moved)) << "a place of its own, not the window manager's";
        EXPECT_TRUE(screen.contains(opened->frameGeometry()))
            << opened->frameGeometry().x() << "," << opened->frameGeometry().y() << " "
            << opened->frameGeometry().width() << "x" << opened->frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
        if (opened != window.get())
            SaveScreenshot(*opened, QStringLiteral("placed-on-screen-%1").arg(&c - cases));
        window.reset();
    }
}

// The screen as the windows stand on it, drawn back to front, for a person to look at.
void SaveDesktopScreenshot(const QList<QWidget *> &windows, const QString &name)
{
    QImage desktop(QGuiApplication::primaryScreen()->geometry().size(), QImage::Format_RGB32);
    desktop.fill(Qt::darkGray);
    QPainter painter(&desktop);
    for (QWidget *window : windows) {
        painter.fillRect(window->frameGeometry(), Qt::darkBlue);
        painter.setPen(Qt::white);
        painter.drawText(window->frameGeometry().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         window->windowTitle());
        painter.drawPixmap(window->geometry().topLeft(), window->grab());
    }
    painter.end();
    SaveScreenshot(desktop, name);
}

// A window opened while another of the program stands where it would open
// goes one title bar further down the cascade: a second editor or generator
// window opened from the main window never covers the first exactly.
TEST_F(WindowPlacementTest, ASecondWindowOpensDownTheCascade)
{
    const struct {
        const char *what;
        std::function<QWidget *(int)> open;
    } cases[] = {
        {"image editors from the data list",
         [&](int) {
             CDataListView &list = *window->GetDataListView();
             list.DeselectAll();
             list.NewItem(kIconImage);
             list.EditSelected();
             return list.GetRowItem(list.GetRowCount() - 1)->GetEditor();
         }},
        {"format editors",
         [&](int) { return window->GetDataListView()->NewItem(kIconFormat)->OpenEditor(); }},
        {"generator windows",
         [&](int i) {
             auto *view = new TestGeneratorView(0x00020001 + i, window.get());
             view->CreateFrame();
             CGeneratorListView &list = *window->GetGeneratorListView();
             list.AppendRow(view, {"VG-7000", QStringLiteral("Com-%1").arg(i + 1), "7.041", "100001", "2400"});
             list.SelectRow(list.GetRowCount() - 1, true);
             list.OnDblclkList();
             return static_cast<QWidget *>(view);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        window = ShowMainWindow(QSize(400, 300));
        window->move(Screen().topLeft() + QPoint(40, 40));
        QList<QWidget *> opened;
        for (int i = 0; i < 3; ++i) {
            // The user goes back to the main window for each.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
            QWidget *next = c.open(i);
            ASSERT_NE(next, nullptr);
            next->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(next));
            opened.append(next);
        }
        // A title bar, at least as tall as the style draws one.
        const int step = std::max(opened[0]->geometry().top() - opened[0]->frameGeometry().top(),
                                  opened[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        ASSERT_GT(step, 0);
        for (int i = 1; i < opened.size(); ++i)
            EXPECT_EQ(opened[i]->frameGeometry().topLeft(), opened[i - 1]->frameGeometry().topLeft() + QPoint(step, step))
                << i;
        SaveDesktopScreenshot(QList<QWidget *>{window.get()} + opened,
                              QStringLiteral("cascade-%1").arg(&c - cases));
        window.reset();
    }
}

} // namespace
