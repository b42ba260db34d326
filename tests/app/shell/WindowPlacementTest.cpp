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

#include <QGuiApplication>
#include <QScreen>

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

} // namespace
