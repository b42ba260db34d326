// The boxes and dialogs an editor opens, with the main window shown beside
// it: each opens over the editor, and once it closes the editor has the
// keyboard again, so the user's next Ctrl+S saves the editor's item.

#include "CDataListView.h"
#include "CGenData.h"
#include "MainWindowFixture.h"
#include "ResourceIds.h"
#include "ShellImages.h"
#include "StringTable.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWindow>

namespace {

class EditorDialogsTest : public ProgramWindowTest {
protected:
    void SetUp() override
    {
        ProgramWindowTest::SetUp();
        window = ShowMainWindow();
    }

    // The editor's own command, as its menu or key runs it.
    static void Run(QWidget &editor, int id)
    {
        QAction *action = editor.findChild<QAction *>(QStringLiteral("cmd%1").arg(id));
        ASSERT_NE(action, nullptr) << id;
        action->trigger();
    }
};

TEST_F(EditorDialogsTest, AnEditorsDialogOpensOverItAndGivesItTheKeyboardBack)
{
    const struct {
        const char *what;
        int icon;
        int command;
        unsigned title; // a dialog's title, or the text of a box
        bool box;
    } cases[] = {
        {"Edit Sequence Name", kIconSequence, ID_EDIT_SEQUENCE_NAME, IDS_NAME_TITLE, false},
        {"a knob list's New Name", kIconKnobList, ID_NEW_NAME, IDS_NAME_TITLE, false},
        {"a pixel map's definition", kIconPixelMap, ID_MAP_DEFINITION, IDS_ICON_DEFINITION_TITLE, false},
        {"a font's definition", kIconFont, ID_FONT_DEFINITION, IDS_FONT_DEFINITION_TITLE, false},
        {"an image's snap grid", kIconImage, ID_SET_GRID_SIZE, IDS_SNAP_GRID_TITLE, false},
        {"a format's check without a generator", kIconFormat, ID_CHECK_FORMAT, IDS_SELECT_GENERATOR_FIRST, true},
    };
    CDataListView &data = *window->GetDataListView();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CGenData *item = data.NewItem(c.icon);
        ASSERT_NE(item, nullptr);
        QWidget *editor = item->OpenEditor();
        ASSERT_NE(editor, nullptr);
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor));

        QWidget *over = nullptr;
        if (c.box) {
            prompter.ExpectMessage(PromptMatch::Id(c.title), IDOK);
        } else {
            prompter.ExpectDialog(PromptMatch::Caption(LoadString(c.title)), [&over, &c](QDialog &dialog) {
                over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
                // Up for a moment, as a dialog the user answers is: it has the keyboard.
                EXPECT_TRUE(QTest::qWaitFor([&dialog] { return QApplication::activeWindow() == &dialog; }, 2000));
                if (c.icon == kIconSequence)
                    SaveScreenshot(dialog, QStringLiteral("name-dialog-from-the-sequence-editor"));
                dialog.reject();
            });
        }
        Run(*editor, c.command);
        prompter.VerifyAllUsed();
        if (c.box)
            over = prompter.Messages().back().parent;
        EXPECT_EQ(over, editor) << "opened over the editor, not the main window";
        EXPECT_TRUE(QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor; }, 2000))
            << "the editor has the keyboard again";

        // The next key goes to the editor: Ctrl+S asks where to save its item.
        prompter.ExpectFile(PromptMatch::Id(IDS_SAVE_TITLE), {});
        if (QWindow *keyboard = QGuiApplication::focusWindow())
            QTest::keyClick(keyboard, Qt::Key_S, Qt::ControlModifier);
        prompter.VerifyAllUsed();
        data.DeleteAll();
    }
}

} // namespace
