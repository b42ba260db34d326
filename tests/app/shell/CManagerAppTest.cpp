/*
 * Tests CManagerApp startup and CAboutDlg. The splash shows the library version, closes itself on
 * its timer as if cancelled, and only then does the main window appear. OK closes the splash
 * early. A failed platform step shows its one message and no splash. The About commands open a box
 * that stays open. A prompter expectation registered before InitInstance or DoModal runs its
 * handler while the dialog is up, so each handler's checks happen mid-startup.
 */
#include "CAboutDlg.h"
#include "CMainWindow.h"
#include "CManagerApp.h"
#include "DialogUnits.h"
#include "ShellTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QElapsedTimer>
#include <QTest>
#include <QTimerEvent>

namespace {

class StartupTest : public ShellTest {
protected:
    void TearDown() override
    {
        // Puts the interval back to 0 so a short interval set by one test does not carry into the
        // next.
        CAboutDlg::SetSplashInterval(0);
        ShellTest::TearDown();
    }
};

// The platform step of a desktop without what the program needs.
class FailingApp : public CManagerApp {
protected:
    // Failing this step makes InitInstance return false before any splash is shown.
    bool InitPlatform() override { return false; }
};

QString VersionLine(QDialog &dialog)
{
    return FindControl<QLabel>(&dialog, IDC_LIBRARY_VERSION)->text();
}

// Lets the splash run until it closes itself; false when it is still open
// after limitMs.
bool WaitForSelfClose(QDialog &dialog, int limitMs)
{
    return QTest::qWaitFor([&] { return !dialog.isVisible(); }, limitMs);
}

TEST_F(StartupTest, SplashShowsVersionClosesByItselfThenTheMainWindowComes)
{
    CAboutDlg::SetSplashInterval(20);
    CManagerApp app;
    bool splashRan = false;
    // The handler runs inside InitInstance while the splash is modal, which is why MainWindow()
    // must still be null here.
    prompter.ExpectDialog(PromptMatch::Caption("About ZOT"), [&](QDialog &dialog) {
        auto &about = static_cast<CAboutDlg &>(dialog);
        splashRan = true;
        EXPECT_EQ(app.MainWindow(), nullptr) << "the main window comes after the splash";
        EXPECT_EQ(VersionLine(about), "DLL Vers 3.530");
        EXPECT_EQ(about.TimerInterval(), 20);
        // The 10 s limit is generous for a 20 ms timer, so only a splash that never closes fails
        // this on a slow machine.
        EXPECT_TRUE(WaitForSelfClose(about, 10000)) << "the splash's timer closes it";
        EXPECT_EQ(about.TimerId(), 0) << "its timer is gone";
        EXPECT_EQ(about.result(), QDialog::Rejected) << "like Cancel";
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(splashRan);
    ASSERT_NE(app.MainWindow(), nullptr);
    EXPECT_TRUE(app.MainWindow()->isVisible());
    EXPECT_EQ(app.MainWindow()->windowTitle(), "Zotware");
    EXPECT_EQ(app.HelpFilePath(), "VERSION 3 HELP.hlp");
    EXPECT_EQ(QCoreApplication::organizationName(), "Veltrane");
}

// Times a widget from its show event to its hide event, as they happen, so a
// busy machine's late callbacks do not shorten what is measured.
class ShownFor : public QObject {
public:
    // Stays -1 unless a Hide follows a Show, so a splash that was never shown fails the 2850
    // check.
    qint64 ms = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A Hide without an earlier Show is ignored because the clock is still invalid.
        if (event->type() == QEvent::Show)
            m_clock.start();
        else if (event->type() == QEvent::Hide && m_clock.isValid())
            ms = m_clock.elapsed();
        // Events are only observed, never consumed, so the dialog still handles its own show and
        // hide.
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
};

// The one test that waits the real three seconds.
TEST_F(StartupTest, SplashStaysItsFullThreeSeconds)
{
    CAboutDlg splash;
    // No SetSplashInterval call comes first, so the handler expects the full 3000 ms interval.
    splash.autoClose = true;
    ShownFor shown;
    splash.installEventFilter(&shown);
    prompter.ExpectDialog(PromptMatch::Caption("About ZOT"), [&](QDialog &dialog) {
        EXPECT_EQ(static_cast<CAboutDlg &>(dialog).TimerInterval(), 3000);
        EXPECT_TRUE(WaitForSelfClose(dialog, 30000));
    });
    DoModal(splash);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(shown.ms, 2850);
}

TEST_F(StartupTest, OkClosesTheSplashAtOnce)
{
    CManagerApp app;
    prompter.ExpectDialog(PromptMatch::Caption("About ZOT"), [](QDialog &dialog) {
        FindControl<QPushButton>(&dialog, IDOK)->click();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_NE(app.MainWindow(), nullptr);
}

TEST_F(StartupTest, FailedPlatformStepEndsStartupWithItsMessageOnly)
{
    FailingApp app;
    prompter.ExpectMessage(PromptMatch::Text("Ole Initialization Failed"), IDOK, MB_OK);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.MainWindow(), nullptr);
    // The single record is the failure message, so startup stopped before the splash was prompted.
    EXPECT_EQ(prompter.Records().size(), 1u) << "no splash after the failure";
}

TEST_F(StartupTest, AboutFromHelpMenuAndSystemMenuStaysOpen)
{
    // A 10 ms timer would close the box well within the 200 ms wait, so staying open proves these
    // commands start no timer.
    CAboutDlg::SetSplashInterval(10); // a splash would be gone long before the wait ends
    MakeWindow();
    for (int id : {int(ID_APP_ABOUT), int(IDM_ABOUTBOX)}) {
        prompter.ExpectDialog(PromptMatch::Caption("About ZOT"), [id](QDialog &dialog) {
            auto &about = static_cast<CAboutDlg &>(dialog);
            EXPECT_EQ(about.TimerId(), 0) << id;
            EXPECT_EQ(VersionLine(about), "DLL Vers 3.530") << id;
            EXPECT_FALSE(WaitForSelfClose(about, 200)) << id << ": closed by itself";
            about.accept();
        });
        EXPECT_TRUE(window->Router().Execute(id)) << id;
    }
}

TEST_F(StartupTest, TimerThatIsNotTheSplashsReportsAndKeepsTheDialogOpen)
{
    CAboutDlg about;
    about.autoClose = true;
    about.show();
    prompter.ExpectMessage(PromptMatch::Text("CAboutDlg::OnTimer: KillTimer failed."), IDOK, MB_OK);
    // An id 1000 past the dialog's own cannot match it, so the failure message is shown and the
    // dialog stays. Its own id then closes it.
    about.OnTimer(about.TimerId() + 1000);
    EXPECT_TRUE(about.isVisible());
    about.OnTimer(about.TimerId());
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutVersionText, AlwaysThreeDecimals)
{
    const struct {
        double version;
        const char *text;
    } cases[] = {{3.53, "DLL Vers 3.530"}, {3.5, "DLL Vers 3.500"}, {10.0, "DLL Vers 10.000"}, {3.5304, "DLL Vers 3.530"}};
    for (const auto &c : cases)
        EXPECT_EQ(CAboutDlg::LibraryVersionText(c.version), c.text) << c.version;
}

} // namespace
