// An open editor's title after its item was saved from outside the editor:
// the main window's Save, and Send Data's "save changes?" answered Yes. The
// file is written, the title drops its " * " and names the file, and closing
// the editor asks nothing, for every kind of editor. The data list's row
// shows the same modified state as the title.

#include "CEditorFrame.h"
#include "CFormatEditor.h"
#include "TwoComGenerators.h"

#include "ResourceIds.h"
#include "TestSupport.h"
#include "ShellImages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

namespace editor_title_user_path_sim_test {
namespace {

enum class SavedBy { MainWindowSave, SendDataQuestion };

class EditorTitleUserPathSimTest : public TwoComGenerators {
protected:
    EditorTitleUserPathSimTest() : TwoComGenerators("7.05") {}

    // A change in the editor, as its own edits make one; the editors that
    // mark only their own changes show " * " after one.
    static void ChangeInEditor(int icon, QWidget *editor)
    {
        if (icon == kIconFormat)
            static_cast<CFormatEditor *>(editor)->SetModified(true);
        else
            static_cast<CEditorFrame *>(editor)->SetModified(true);
    }

    // The data list holds a new item of the kind alone, its editor opened
    // by a double click on its row; null when none opened.
    QPointer<QWidget> OpenNew(int icon, CGenData *&item)
    {
        Data().DeleteAll();
        item = Data().NewItem(icon);
        if (item == nullptr)
            return nullptr;
        ClickData(0, true);
        return item->GetEditor();
    }
    void Save(SavedBy by, const QString &path)
    {
        ClickData(0);
        if (by == SavedBy::MainWindowSave) {
            prompter.ExpectFile(PromptMatch::Id(IDS_SAVE_TITLE), {true, {path}, 1});
            ASSERT_TRUE(window->Router().Execute(ID_FILE_SAVE));
            return;
        }
        ClickGenerator(0);
        prompter.ExpectDialog(PromptMatch::Caption("Data Transfer"), [](QDialog &d) { d.accept(); });
        prompter.ExpectMessage(PromptMatch::Id(IDS_SAVE_QUESTION), IDYES);
        prompter.ExpectFile(PromptMatch::Id(IDS_SAVE_TITLE), {true, {path}, 1});
        ASSERT_TRUE(window->Router().Execute(ID_SEND_DATA));
    }
};

TEST_F(EditorTitleUserPathSimTest, ASaveFromOutsideTheEditorClearsItsMark)
{
    const struct {
        int icon;
        const char *name;
        SavedBy by;
    } cases[] = {
        {kIconFont, "font", SavedBy::MainWindowSave},         {kIconPixelMap, "map", SavedBy::MainWindowSave},
        {kIconSequence, "sequence", SavedBy::MainWindowSave}, {kIconKnobList, "knobs", SavedBy::MainWindowSave},
        {kIconImage, "image", SavedBy::MainWindowSave},       {kIconFormat, "format", SavedBy::MainWindowSave},
        {kIconSequence, "sent", SavedBy::SendDataQuestion},   {kIconFormat, "sentfmt", SavedBy::SendDataQuestion},
    };
    Connect(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CGenData *item = nullptr;
        QPointer<QWidget> editor = OpenNew(c.icon, item);
        ASSERT_FALSE(editor.isNull());
        ChangeInEditor(c.icon, editor);
        ASSERT_TRUE(editor->windowTitle().contains(QStringLiteral(" * "))) << editor->windowTitle().toStdString();

        const QString path = TempPath(QString::fromLatin1(c.name) + QStringLiteral(".dat"));
        Save(c.by, path);
        prompter.VerifyAllUsed();
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_FALSE(item->IsModified());
        const QString title = editor->windowTitle();
        EXPECT_FALSE(title.contains(QStringLiteral(" * "))) << title.toStdString();
        EXPECT_TRUE(title.endsWith(QStringLiteral("  ") + path)) << title.toStdString();

        EXPECT_TRUE(editor->close()) << "nothing left to ask about";
        prompter.VerifyAllUsed();
    }
}

// One modified state, in the row's picture and in the editor's title alike:
// a new item is modified in both as its editor opens; saved, the row shows
// the open editor and the title no mark; a change in the editor marks both.
TEST_F(EditorTitleUserPathSimTest, TheRowAndTheTitleShowOneModifiedState)
{
    const struct {
        int icon;
        const char *name;
    } cases[] = {{kIconFormat, "format"}, {kIconPixelMap, "map"}, {kIconFont, "font"},
                 {kIconSequence, "sequence"}, {kIconKnobList, "knobs"}, {kIconImage, "image"}};
    const auto marked = [](const QWidget *editor) { return editor->windowTitle().contains(QStringLiteral(" * ")); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CGenData *item = nullptr;
        QPointer<QWidget> editor = OpenNew(c.icon, item);
        ASSERT_FALSE(editor.isNull());
        QCoreApplication::processEvents();
        EXPECT_EQ(Data().GetRowMark(0), kMarkModified) << "new";
        EXPECT_TRUE(marked(editor)) << editor->windowTitle().toStdString();

        Save(SavedBy::MainWindowSave, TempPath(QString::fromLatin1(c.name) + QStringLiteral(".dat")));
        prompter.VerifyAllUsed();
        QCoreApplication::processEvents();
        EXPECT_EQ(Data().GetRowMark(0), kMarkEditorOpen) << "saved";
        EXPECT_FALSE(marked(editor)) << editor->windowTitle().toStdString();

        ChangeInEditor(c.icon, editor);
        QCoreApplication::processEvents();
        EXPECT_EQ(Data().GetRowMark(0), kMarkModified) << "changed in the editor";
        EXPECT_TRUE(marked(editor)) << editor->windowTitle().toStdString();
        if (c.icon == kIconPixelMap)
            SaveScreenshot(*window, QStringLiteral("data-row-modified-as-its-editor"));
        Data().DeleteAll();
    }
}

} // namespace
} // namespace editor_title_user_path_sim_test
