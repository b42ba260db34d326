// The pixel map editor over its working copy: the title and commands, a new
// size and depth, painting with the mouse, the LUT Editing dialog's colour
// and sets, and the copy going back into the map only when it is stored.

#include "CLutEditDlg.h"
#include "CLutEditPane.h"
#include "CLutListBox.h"
#include "CMapEditPane.h"
#include "CMapViewPane.h"
#include "CPixelMap.h"
#include "CPixelMapEditor.h"
#include "PixelMapSource.h"
#include "SourceExportRefusals.h"
#include "ItemEditorFactories.h"

#include "Archive.h"
#include "CSpinButtonCtrl.h"
#include "CValueEdit.h"
#include "DialogUnits.h"
#include "ResourceIds.h"
#include "TestSupport.h"
#include "TypeKeys.h"

#include <QAction>
#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

using Words = std::vector<std::uint32_t>;

// An 8 x 8 map of depth 4 whose pixel (x, y) is (x + 3y) mod 16.
PixelMapData Counting8x8()
{
    // A fresh map's data is 8 x 8 at depth 4, as the title in the first test shows, so this needs
    // no Resize.
    PixelMapData map;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            map.SetPixel(x, y, std::uint32_t(x + 3 * y));
    return map;
}

// Each test opens the fixture's map in an editor and drives it through the command router; Action
// and Execute dereference editor, so they need Open first.
class PixelMapEditorTest : public PlatformTest {
protected:
    CPixelMapEditor *Open()
    {
        // OpenEditor hands back a base editor; the cast relies on a CPixelMap opening a
        // CPixelMapEditor, and the pointer is kept for the helpers.
        editor = static_cast<CPixelMapEditor *>(map.OpenEditor());
        return editor;
    }
    QAction *Action(int id) { return editor->Router().Action(id); }
    // A failed ASSERT here only returns from this helper, so the test body goes on; the id is
    // printed to show which command the router refused.
    void Execute(int id) { ASSERT_TRUE(editor->Router().Execute(id)) << id; }

    // The Icon Definition dialog answered with a size and spin steps.
    void ExpectDefinition(int width, int height, int depthSteps)
    {
        // Registers the answer before Execute opens the dialog: the prompter runs this lambda on
        // the dialog whose caption matches, so no user is needed.
        prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Icon Definition")), [=](QDialog &dialog) {
            FindControl<CValueEdit>(&dialog, IDC_ICON_WIDTH)->SetInt(width);
            FindControl<CValueEdit>(&dialog, IDC_ICON_HEIGHT)->SetInt(height);
            auto *spin = FindControl<CSpinButtonCtrl>(&dialog, IDC_ICON_DEPTH_SPIN);
            // Each step moves the depth one setting along 1, 2, 4, 8; the sign picks the
            // direction, so -1 from 4 gives 2, 3 from 1 gives 8, and 0 keeps it.
            for (int i = 0; i < std::abs(depthSteps); ++i)
                spin->Step(depthSteps > 0 ? 1 : -1);
            FindControl<QPushButton>(&dialog, IDOK)->click();
        });
    }

    // The map as its file would hold it now.
    void Store()
    {
        // The bytes are thrown away; what the tests use is that storing puts the editor's working
        // copy into the map and clears its modified flag.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        CArchive ar(&out, CArchive::store);
        map.Serialize(ar);
    }

    // Declared before map and editor, so it is built first and destroyed last.
    ItemEditorFactories factories;
    CPixelMap map;
    CPixelMapEditor *editor = nullptr;
};

TEST_F(PixelMapEditorTest, OpensOnACopyWithTheTitleAndCommands)
{
    ASSERT_TRUE(Open());
    // Name, then width x height x depth; the two spaces stand where a changed copy shows " * ".
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("pixmap (8x8x4)  <no associated file>"));
    EXPECT_EQ(editor->LutPane()->List()->count(), 16);
    // Table words hold red in the low byte (entry 2, 0x0000FF, reads red 255 below), so 0xFF0000
    // here is blue.
    EXPECT_EQ(editor->LutPane()->List()->Entry(4), 0xFF0000u);
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE})
        EXPECT_FALSE(Action(id)->isEnabled()) << id;
    // The zoom and selector checks reflect the editor's state only after this update.
    editor->UpdateCommands();
    EXPECT_TRUE(Action(ID_MAP_ZOOM_1)->isChecked());
    EXPECT_FALSE(Action(ID_MAP_ZOOM_4)->isChecked());
    EXPECT_FALSE(Action(ID_COLOR_SELECTOR)->isChecked());
    // Zoom 4 takes the check from zoom 1, so the two act as one choice.
    Execute(ID_MAP_ZOOM_4);
    EXPECT_EQ(editor->ViewPane()->Zoom(), 4);
    EXPECT_TRUE(Action(ID_MAP_ZOOM_4)->isChecked());
    EXPECT_FALSE(Action(ID_MAP_ZOOM_1)->isChecked());
}

TEST_F(PixelMapEditorTest, ANewSizeAndDepthKeepThePixelsCutToTheDepth)
{
    map.SetData(Counting8x8());
    ASSERT_TRUE(Open());
    ExpectDefinition(4, 4, -1); // depth 4 -> 2
    Execute(ID_MAP_DEFINITION);
    const PixelMapData &working = editor->Working();
    // A row of 4 pixels at 2 bits is 8 bits, one 32-bit word, so pitch32 is 1.
    EXPECT_EQ((std::vector<int>{working.width, working.height, working.depth, working.pitch32}),
              (std::vector<int>{4, 4, 2, 1}));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(working.Pixel(x, y), std::uint32_t(x + 3 * y) & 3) << x << "," << y;
    // The table shrinks to its first 2^2 = 4 entries, the default black, white, red and green.
    EXPECT_EQ(working.lut, (Words{0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00}));
    EXPECT_EQ(editor->LutPane()->List()->count(), 4);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("pixmap (4x4x2) * <no associated file>"));
    EXPECT_EQ(map.Data(), Counting8x8()) << "the map changes only when it is stored";
    Store();
    EXPECT_EQ(map.Data(), working);
    EXPECT_FALSE(map.IsModified());

    // The same size and depth again: nothing changes.
    ExpectDefinition(4, 4, 0);
    // A definition equal to the current one leaves the map unmodified after the store above.
    Execute(ID_MAP_DEFINITION);
    EXPECT_FALSE(map.IsModified());
}

TEST_F(PixelMapEditorTest, GrowingDepthOneToEightAddsBlackEntries)
{
    PixelMapData mono;
    ASSERT_TRUE(mono.Resize(8, 8, 1));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            mono.SetPixel(x, y, std::uint32_t(x + y) & 1);
    map.SetData(mono);
    ASSERT_TRUE(Open());
    ExpectDefinition(8, 8, 3); // 1 -> 2 -> 4 -> 8
    Execute(ID_MAP_DEFINITION);
    const PixelMapData &working = editor->Working();
    ASSERT_EQ(working.depth, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(working.Pixel(x, y), std::uint32_t(x + y) & 1);
    // Depth 8 needs 2^8 = 256 entries: the 2 old ones, then 254 added as black (0).
    ASSERT_EQ(working.lut.size(), 256u);
    EXPECT_EQ(Words(working.lut.begin(), working.lut.begin() + 2), (Words{0x000000, 0xFFFFFF}));
    EXPECT_EQ(std::count(working.lut.begin() + 2, working.lut.end(), 0u), 254);
}

TEST_F(PixelMapEditorTest, DraggingPaintsEveryCellPassedWithTheCurrentEntry)
{
    ASSERT_TRUE(Open());
    // The pane must be shown and exposed so CellRect maps cells to real viewport pixels.
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    editor->LutPane()->SelectEntry(3);
    CMapEditPane *pane = editor->EditPane();
    QWidget *grid = pane->viewport();
    // CellRect takes (x, y); the press paints the start cell (1, 1) with entry 3.
    QTest::mousePress(grid, Qt::LeftButton, {}, pane->CellRect(1, 1).center());
    // One move across five cells, then one down three.
    QMouseEvent across(QEvent::MouseMove, pane->CellRect(6, 1).center(), grid->mapToGlobal(pane->CellRect(6, 1).center()),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    // Built by hand so the move carries the held left button; the jump from (1, 1) to (6, 1)
    // arrives as one event, so the editor must fill the cells between.
    QApplication::sendEvent(grid, &across);
    QMouseEvent down(QEvent::MouseMove, pane->CellRect(6, 4).center(), grid->mapToGlobal(pane->CellRect(6, 4).center()),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &down);
    QTest::mouseRelease(grid, Qt::LeftButton, {}, pane->CellRect(6, 4).center());
    const PixelMapData &working = editor->Working();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Six cells along row 1 plus three down column 6, nine in all, hold 3; every other
            // cell stays 0.
            const bool passed = (y == 1 && x >= 1 && x <= 6) || (x == 6 && y >= 1 && y <= 4);
            EXPECT_EQ(working.Pixel(x, y), passed ? 3u : 0u) << x << "," << y;
        }
    }
    EXPECT_EQ(editor->ViewPane()->Picture().pixelIndex(6, 4), 3);
    EXPECT_TRUE(editor->windowTitle().contains(QStringLiteral(" * ")));
    // A move without the button paints nothing.
    QTest::mouseMove(grid, pane->CellRect(0, 7).center());
    EXPECT_EQ(working.Pixel(0, 7), 0u);
}

TEST_F(PixelMapEditorTest, TheColourSelectorShowsTheEntryAndAppliesAColour)
{
    ASSERT_TRUE(Open());
    editor->show();
    editor->LutPane()->SelectEntry(2);
    Execute(ID_COLOR_SELECTOR);
    CLutEditDlg *dialog = editor->LutDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(Action(ID_COLOR_SELECTOR)->isChecked());
    // The dialog loads the current entry's colour when it opens.
    EXPECT_EQ(FindControl<CValueEdit>(dialog, IDC_LUT_RED)->text(), QStringLiteral("255")) << "entry 2 is red";
    EXPECT_EQ(dialog->CheckedSets(), PixelMapData::kDefaultSetMask);
    FindControl<CValueEdit>(dialog, IDC_LUT_GREEN)->SetInt(128);
    dialog->OnApplyColour();
    // Green 128 goes to the middle byte: 0x0000FF becomes 0x0080FF, which the picture shows as
    // qRgb(255, 128, 0), red first.
    EXPECT_EQ(editor->Working().lut[2], 0x0080FFu);
    EXPECT_EQ(editor->LutPane()->List()->Entry(2), 0x0080FFu);
    EXPECT_EQ(editor->ViewPane()->Picture().color(2), qRgb(255, 128, 0));
    // NEXT, PREV and their ends.
    QTest::mouseClick(FindControl<QPushButton>(dialog, IDC_LUT_NEXT), Qt::LeftButton);
    EXPECT_EQ(editor->CurrentEntry(), 3);
    EXPECT_EQ(FindControl<QLabel>(dialog, IDC_LUT_ENTRY)->text(), QStringLiteral("3"));
    editor->LutPane()->SelectEntry(15);
    // At 15, the last of 16 entries, Next stays put; at 0, Prev stays put.
    editor->StepEntry(true);
    EXPECT_EQ(editor->CurrentEntry(), 15);
    editor->LutPane()->SelectEntry(0);
    editor->StepEntry(false);
    EXPECT_EQ(editor->CurrentEntry(), 0);
    // The command again: the visible dialog goes.
    QPointer<CLutEditDlg> shown = dialog;
    Execute(ID_COLOR_SELECTOR);
    EXPECT_TRUE(shown.isNull());
    EXPECT_FALSE(Action(ID_COLOR_SELECTOR)->isChecked());
}

TEST_F(PixelMapEditorTest, ApplyLutBuildsTheTableFromTheCheckedSets)
{
    ASSERT_TRUE(Open());
    editor->show();
    Execute(ID_COLOR_SELECTOR);
    CLutEditDlg *dialog = editor->LutDialog();
    ASSERT_TRUE(dialog);
    // Two set bits; the table becomes black then six colours, padded with zeros to the 16 entries
    // depth 4 needs.
    dialog->SetSetChecks(0x10000 | 0x20000);
    QTest::mouseClick(FindControl<QPushButton>(dialog, IDC_LUT_APPLY_LUT), Qt::LeftButton);
    Words expected = {0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
    expected.resize(16, 0u);
    EXPECT_EQ(editor->Working().lut, expected);
    EXPECT_EQ(editor->Working().lutSetMask, 0x30000u);
    EXPECT_EQ(editor->LutPane()->List()->Entry(6), 0x00FFFFu);
    EXPECT_EQ(editor->CurrentEntry(), 0);
    dialog->SetSetChecks(0);
    // No sets checked: every entry becomes black and the mask 0.
    dialog->OnApplyLut();
    EXPECT_EQ(editor->Working().lut, Words(16, 0u));
    EXPECT_EQ(editor->Working().lutSetMask, 0u);
}

// Apply Lut keeps the current entry: the pane, the dialog and the editor go
// on at entry 5, the dialog shows its new colour, and Apply Color after it
// recolours entry 5 and no other.
TEST_F(PixelMapEditorTest, ApplyLutKeepsTheEntryThatApplyColourRecolours)
{
    ASSERT_TRUE(Open());
    editor->show();
    editor->LutPane()->SelectEntry(5);
    Execute(ID_COLOR_SELECTOR);
    CLutEditDlg *dialog = editor->LutDialog();
    ASSERT_TRUE(dialog);
    dialog->SetSetChecks(0x10000 | 0x20000); // entry 5 becomes magenta
    QTest::mouseClick(FindControl<QPushButton>(dialog, IDC_LUT_APPLY_LUT), Qt::LeftButton);
    EXPECT_EQ(editor->CurrentEntry(), 5);
    EXPECT_EQ(editor->LutPane()->List()->currentRow(), 5);
    EXPECT_EQ(FindControl<QLabel>(dialog, IDC_LUT_ENTRY)->text(), QStringLiteral("5"));
    // The swatch and the three edits show entry 5's new colour, magenta.
    EXPECT_EQ(FindControl<QLabel>(dialog, IDC_LUT_SWATCH)->palette().color(QPalette::Window), QColor(255, 0, 255));
    EXPECT_EQ(FindControl<CValueEdit>(dialog, IDC_LUT_RED)->GetInt(), 255);
    EXPECT_EQ(FindControl<CValueEdit>(dialog, IDC_LUT_GREEN)->GetInt(), 0);
    EXPECT_EQ(FindControl<CValueEdit>(dialog, IDC_LUT_BLUE)->GetInt(), 255);
    // Pictures of both windows are saved; the test checks nothing from them.
    SaveScreenshot(*editor, QStringLiteral("pixel_map_after_apply_lut"));
    SaveScreenshot(*dialog, QStringLiteral("lut_dialog_after_apply_lut"));

    FindControl<CValueEdit>(dialog, IDC_LUT_GREEN)->SetInt(128);
    // Green 128 on entry 5 turns 0xFF00FF into 0xFF80FF; the other 15 entries stay as Apply Lut
    // left them.
    QTest::mouseClick(FindControl<QPushButton>(dialog, IDC_LUT_APPLY_COLOR), Qt::LeftButton);
    Words expected = {0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF80FF, 0x00FFFF};
    expected.resize(16, 0u);
    EXPECT_EQ(editor->Working().lut, expected);
}

TEST_F(PixelMapEditorTest, ARecallReplacesTheCopyAndItsEdits)
{
    ASSERT_TRUE(Open());
    // An edit to the working copy that the reload must throw away.
    editor->PaintPixel(2, 2);
    PixelMapData recalled;
    ASSERT_TRUE(recalled.Resize(3, 2, 8));
    map.SetData(recalled);
    // The map changed underneath the editor; ItemReloaded makes it replace the copy whole, title
    // and table included.
    editor->ItemReloaded();
    EXPECT_EQ(editor->Working(), recalled);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("pixmap (3x2x8)  <no associated file>"));
    EXPECT_EQ(editor->LutPane()->List()->count(), 256);
}

TEST_F(PixelMapEditorTest, GenerateSourceWritesTheWorkingCopyOrSaysItFailed)
{
    map.SetName(QStringLiteral("Logo"));
    map.SetFilePath(TempPath(QStringLiteral("Logo.pmp")));
    ASSERT_TRUE(Open());
    // Painting changes only the working copy, so the file must match Working(), not the map's
    // data.
    editor->PaintPixel(7, 7); // the working copy, not the map, is written
    const QString path = TempPath(QStringLiteral("Logo.cc"));
    prompter.ExpectFile(PromptMatch::Caption(QStringLiteral("Generate Source File...")), FileResult{true, {path}, 1});
    Execute(ID_MAP_GENERATE_SOURCE);
    const FileRequest &asked = prompter.FileRequests().back();
    EXPECT_TRUE(asked.save);
    EXPECT_EQ(asked.fileName, QStringLiteral("Logo"));
    EXPECT_EQ(asked.defaultExtension, QStringLiteral("cc"));
    EXPECT_EQ(asked.filter, QStringLiteral("Diab C++ (*.cc)|*.cc||"));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The expected text is built from the working copy, the file's own name and today's date as
    // MM/dd/yy.
    EXPECT_EQ(written.readAll(), PixelMapSource::Text(editor->Working(), QStringLiteral("Logo.cc"),
                                                      QDate::currentDate().toString(QStringLiteral("MM/dd/yy"))));
    written.close();

    // A file that cannot be written: the box, and the old file as it was.
    ExpectSourceExportRefused(prompter, TempPath(QStringLiteral(".")), QStringLiteral(".cc"),
                              [this] { Execute(ID_MAP_GENERATE_SOURCE); });
}

} // namespace
