/*
 * Tests of CommandRouter, each on a fresh router. Add makes a QAction named "cmd" plus the id,
 * with the prompt as both status and tool tip. A command is enabled only once it has a handler and
 * its enable rule allows it. The enable, check and text rules are applied when set, after every
 * command (even one that throws), and when a watched menu is about to show. A handler that throws
 * ends in a single stop box naming the command and the cause.
 */
#include "Archive.h"
#include "CommandRouter.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <functional>
#include <new>
#include <stdexcept>

namespace {

class CommandRouterTest : public PlatformTest {
protected:
    CommandRouter router;
};

TEST_F(CommandRouterTest, ActionCarriesIdTextAndPrompt)
{
    QAction *action = router.Add(10028, "&New...", "Create a new data file");
    EXPECT_EQ(action->objectName(), "cmd10028");
    EXPECT_EQ(action->text(), "&New...");
    EXPECT_EQ(action->statusTip(), "Create a new data file");
    EXPECT_EQ(action->toolTip(), "Create a new data file");
    EXPECT_EQ(router.Action(10028), action);
    // An id that was never added gives nullptr; Action does not create one.
    EXPECT_EQ(router.Action(1), nullptr);
}

TEST_F(CommandRouterTest, CommandWithoutHandlerIsDisabledAndDoesNothing)
{
    QAction *action = router.Add(10026, "E&xit");
    EXPECT_FALSE(action->isEnabled());
    // With no handler, Execute refuses and returns false; SetHandler then enables the action.
    EXPECT_FALSE(router.Execute(10026));
    int runs = 0;
    router.SetHandler(10026, [&] { ++runs; });
    EXPECT_TRUE(action->isEnabled());
    action->trigger();
    EXPECT_EQ(runs, 1);
}

TEST_F(CommandRouterTest, RulesAreReevaluatedAfterEveryCommandAndWhenAMenuOpens)
{
    bool selected = false;
    QAction *save = router.Add(10031, "&Save");
    router.SetHandler(10031, [] {});
    // The rule wins over the handler: save has one but stays disabled while the rule returns
    // false.
    router.SetEnableRule(10031, [&] { return selected; });
    QAction *select = router.Add(1, "Select");
    router.SetHandler(1, [&] { selected = true; });
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(router.Execute(10031)) << "a disabled command does not run";

    // Running select sets the flag, and the re-evaluation after that command enables save with no
    // further call.
    select->trigger();
    EXPECT_TRUE(save->isEnabled()) << "updated after the command";

    selected = false;
    QMenu menu;
    menu.addAction(save);
    router.Watch(&menu);
    // Clearing the flag changes nothing yet; only the watched menu's aboutToShow applies the rule
    // again.
    EXPECT_TRUE(save->isEnabled());
    emit menu.aboutToShow();
    EXPECT_FALSE(save->isEnabled()) << "updated when the menu opens";
}

TEST_F(CommandRouterTest, CheckAndTextRulesFollowState)
{
    bool on = false;
    QAction *item = router.Add(32, "Debug New Connections");
    router.SetHandler(32, [&] { on = !on; });
    router.SetCheckRule(32, [&] { return on; });
    router.SetTextRule(32, [&] { return on ? QStringLiteral("On") : QStringLiteral("Off"); });
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    // The text rule is applied as soon as it is set, so the text from Add is already replaced.
    EXPECT_EQ(item->text(), "Off");
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(item->text(), "On");
    item->trigger();
    // Qt would toggle a checkable action on trigger; the result must match the check rule on both
    // presses.
    EXPECT_FALSE(item->isChecked()) << "the rule, not Qt's toggle, decides";
}

} // namespace

namespace {

TEST_F(CommandRouterTest, ThrowingHandlerEndsWithOneBoxAndTheProgramGoesOn)
{
    // Each row holds a failure and the cause expected in the box: an archive error's own text,
    // fixed text for bad_alloc, and what() for any other std exception.
    const struct {
        const char *name;
        std::function<void()> fails;
        const char *cause;
    } cases[] = {
        {"a file error",
         [] { throw CArchiveException(CArchiveException::generic, "\"/x.cmd\" could not be written: No space left"); },
         "\"/x.cmd\" could not be written: No space left"},
        {"no memory", [] { throw std::bad_alloc(); }, "There is not enough memory."},
        {"any other", [] { throw std::length_error("vector too long"); }, "vector too long"},
    };
    bool selected = false;
    QAction *save = router.Add(10031, "&Save");
    router.SetHandler(10031, [] {});
    router.SetEnableRule(10031, [&] { return selected; });
    QAction *write = router.Add(10173, "Write CMD File...");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        selected = false;
        router.SetHandler(10173, [&] {
            selected = true; // done before the failure; the rules still see it
            c.fails();
        });
        // The box names the command by its text without the trailing "..." and expects exactly one
        // OK-only stop box per failure.
        prompter.ExpectMessage(
            PromptMatch::Text(QStringLiteral("The command \"Write CMD File\" was not completed:\n") + c.cause)
                .AndCaption("Zotware"),
            IDOK, MB_OK | MB_ICONSTOP);
        write->trigger();
        prompter.VerifyAllUsed();
        EXPECT_TRUE(save->isEnabled()) << "the rules were updated after the failed command";
    }
    // A plain handler for the same id must run again, so a failure leaves the command registered
    // and usable.
    router.SetHandler(10173, [] {});
    EXPECT_TRUE(router.Execute(10173)) << "the command runs again";
}


// Keys typed into an open watched menu: a letter without a mnemonic picks the
// item whose text begins with it, as the menus of the program always have.
TEST_F(CommandRouterTest, ALetterPicksTheItemItBeginsWhenNoMnemonicHasIt)
{
    struct Case {
        const char *what;
        Qt::Key key;
        QString ran;    // the commands run, in order
        int activeId;   // the item left selected in the open menu; 0: the menu closed
    };
    // activeId -1 means the menu stays open with no item selected. With P, Print and Paste both
    // begin alike, so the first press selects Print (3) and the second moves to Paste (4).
    const Case cases[] = {
        {"the only item beginning with the letter runs", Qt::Key_W, "W", 0},
        {"a mnemonic keeps its item", Qt::Key_A, "A", 0},
        {"two items beginning alike are stepped to, none run", Qt::Key_P, "", 3},
        {"a disabled item is passed over", Qt::Key_E, "", -1},
        {"a letter nothing begins with does nothing", Qt::Key_Z, "", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CommandRouter menuRouter;
        QString ran;
        QMenu menu;
        const struct {
            int id;
            const char *text;
            QChar mark;
        } items[] = {{1, "&Save", u'S'}, {2, "Save &As...", u'A'}, {3, "Print", u'P'}, {4, "Paste", u'p'},
                     {5, "Write CMD File", u'W'}, {6, "Export", u'E'}};
        for (const auto &item : items) {
            menu.addAction(menuRouter.Add(item.id, QString::fromLatin1(item.text)));
            // Export (id 6) gets no handler, so it stays disabled and the E case must skip it.
            if (item.id != 6)
                menuRouter.SetHandler(item.id, [&ran, mark = item.mark] { ran += mark; });
        }
        menuRouter.FillMenu(&menu, {});
        menu.popup(QPoint(0, 0));
        // The menu has to be shown and exposed before it receives key events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, c.key);
        // Processing events lets the picked action run and the menu close before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(ran, c.ran);
        if (c.activeId == 0) {
            EXPECT_FALSE(menu.isVisible());
        } else {
            EXPECT_TRUE(menu.isVisible());
            EXPECT_EQ(menu.activeAction(), c.activeId > 0 ? menuRouter.Action(c.activeId) : nullptr);
            // The second press steps on to the next item beginning alike.
            if (c.activeId > 0) {
                QTest::keyClick(&menu, c.key);
                EXPECT_EQ(menu.activeAction(), menuRouter.Action(4));
            }
            menu.close();
        }
    }
}

} // namespace
