// The font editor over its characters: a character's image and its box,
// the missing glyph, the range and heights of the Font Definition dialog,
// the Character Properties dialog and its steps, painting with the mouse,
// and the characters going back into the font only when it is stored.

#include "CCharPropertiesDlg.h"
#include "CFontChar.h"
#include "CFontData.h"
#include "CFontDataPane.h"
#include "CFontEditPane.h"
#include "CFontEditor.h"
#include "CFontViewPane.h"
#include "ItemEditorFactories.h"

#include "Archive.h"
#include "CValueEdit.h"
#include "DialogUnits.h"
#include "ResourceIds.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace font_editor_test {
namespace {

using Words = std::vector<std::uint32_t>;

// A character of rows rows whose words are given.
CFontChar Character(int imageWidth, int rows, Words bits)
{
    // Builds the fields directly so each test controls the exact words, with pitch32 the row
    // length rounded up to whole 32-bit words: width 33 gives (33 + 31) / 32 = 2, width 32 gives
    // 1, width 0 gives 0.
    CFontChar c;
    c.imageWidth = imageWidth;
    c.pitch32 = (imageWidth + 31) / 32;
    c.SetHeight(rows);
    // The words are assigned after SetHeight, so the character holds exactly the given words
    // whatever SetHeight did to them.
    c.bits = std::move(bits);
    return c;
}

TEST(FontChar, ImageWidthsRepackEveryRow)
{
    CFontChar c = Character(32, 2, {0xFFFFFFFF, 0x80000001});
    c.textWidth = 32;
    c.textOffset = -3;
    // Widening from 32 to 33 pixels needs a second word per row, so each row gets a zero word
    // after its own: {FFFFFFFF, 0, 80000001, 0}.
    c.SetImageWidth(33);
    EXPECT_EQ(c.pitch32, 2);
    EXPECT_EQ(c.bits, (Words{0xFFFFFFFF, 0, 0x80000001, 0}));
    // Pixel 32 of row 1 is the top bit of that row's second word, index 1 * 2 + 1 = 3, so pixels
    // run from the most significant bit down.
    c.SetPixel(32, 1, true);
    EXPECT_EQ(c.bits[3], 0x80000000u);
    // Width 0 clears the text width, the offset and every word, but the row count survives with
    // nothing to hold it.
    c.SetImageWidth(0);
    EXPECT_EQ((std::vector<int>{c.imageWidth, c.pitch32, c.textWidth, c.textOffset}), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_TRUE(c.bits.empty());
    EXPECT_EQ(c.Rows(), 2) << "the height stays with no words";
    // Here a one-pixel, one-word character is given two rows; whatever SetHeight does to the
    // single word, widening to 8 still fits in one word per row and yields one zero word for each
    // of the two rows.
    c.imageWidth = 1;
    c.pitch32 = 1;
    c.bits.assign(1, 0u);
    c.SetHeight(2);
    c.SetImageWidth(8);
    EXPECT_EQ(c.pitch32, 1);
    EXPECT_EQ(c.bits, (Words{0, 0}));
    CFontChar cut = Character(32, 1, {0xFFFFFFFF});
    // Narrowing from 32 to 8 keeps only the top 8 bits, so a full row 0xFFFFFFFF becomes
    // 0xFF000000.
    cut.SetImageWidth(8);
    EXPECT_EQ(cut.bits, (Words{0xFF000000})) << "the bits beyond the width go";
}

TEST(FontChar, ABoxIsItsOutline)
{
    // Each case expects full top and bottom rows and only the first and last pixel set between
    // them; at width 33 the last pixel is the top bit of each row's second word, and at width 1
    // the single pixel is both ends.
    const struct {
        int width, rows;
        Words box;
    } cases[] = {
        {8, 1, {0xFF000000}},
        {8, 2, {0xFF000000, 0xFF000000}},
        {8, 3, {0xFF000000, 0x81000000, 0xFF000000}},
        {1, 3, {0x80000000, 0x80000000, 0x80000000}},
        {33, 3, {0xFFFFFFFF, 0x80000000, 0x80000000, 0x80000000, 0xFFFFFFFF, 0x80000000}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.rows);
        // Every word starts as 0x12345678, so MakeBox must overwrite each word rather than only
        // set the outline bits.
        CFontChar ch = Character(c.width, c.rows, Words(std::size_t(c.rows * ((c.width + 31) / 32)), 0x12345678u));
        ch.MakeBox();
        EXPECT_EQ(ch.bits, c.box);
    }
}

class FontEditorTest : public PlatformTest {
protected:
    CFontEditor *Open()
    {
        // OpenEditor returns a general editor; the tests need the font editor's own accessors.
        editor = static_cast<CFontEditor *>(font.OpenEditor());
        return editor;
    }
    QAction *Action(int id) { return editor->Router().Action(id); }
    void Execute(int id) { ASSERT_TRUE(editor->Router().Execute(id)) << id; }

    // The Font Definition dialog answered with six values (first, last,
    // height, ascent, descent, leading).
    void ExpectDefinition(const CFontEditor::DefinitionValues &values)
    {
        // The handler runs when a dialog with this caption opens and types the six values in the
        // order first, last, height, ascent, descent, leading.
        prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Font Definition")), [=](QDialog &dialog) {
            const int ids[] = {IDC_FONT_FIELD_1273, IDC_FONT_FIELD_1274, IDC_FONT_FIELD_1275,
                               IDC_FONT_ASCENT,     IDC_FONT_DESCENT,    IDC_FONT_LEADING};
            for (std::size_t i = 0; i < 6; ++i)
                FindControl<CValueEdit>(&dialog, ids[i])->SetInt(values[i]);
            FindControl<QPushButton>(&dialog, IDOK)->click();
            // When a check refuses the values, OK leaves the dialog open after its message box, so
            // Cancel closes it and lets Execute return.
            if (dialog.result() != QDialog::Accepted)
                FindControl<QPushButton>(&dialog, IDCANCEL)->click();
        });
    }

    QByteArray Store()
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // Storing is what pulls the editor's characters back into the font, so the tests call it
        // both for the bytes and for the packed tables.
        CArchive ar(&out, CArchive::store);
        font.Serialize(ar);
        // Flush before reading the buffer so everything written reaches it.
        ar.Flush();
        return out.data();
    }

    // A mouse event on the edit pane's viewport at the cell's centre.
    void Mouse(QEvent::Type type, QPoint cell, Qt::MouseButtons buttons)
    {
        QWidget *viewport = editor->EditPane()->viewport();
        const QPointF at = editor->EditPane()->CellRect(cell.x(), cell.y()).center();
        // The pressed or released button is the left one, a move reports no button of its own, and
        // the held buttons travel in the last argument, which is what painting checks.
        QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    ItemEditorFactories factories;
    CFontData font;
    CFontEditor *editor = nullptr;
};

TEST_F(FontEditorTest, OpensOnTheFontsCharactersWithTheTitleAndCommands)
{
    ASSERT_TRUE(Open());
    // The title has two spaces between the name and the file note while unmodified; a change puts
    // " * " there.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Font  <no associated file>"));
    ASSERT_EQ(editor->Chars().size(), 1u);
    EXPECT_EQ(editor->Chars()[0]->imageWidth, 8);
    EXPECT_EQ(editor->Chars()[0]->textWidth, 8);
    // With one 8-pixel character the mean image width is 8, which is already at least the floor of
    // 5.
    EXPECT_EQ(editor->MissingGlyph().imageWidth, 8) << "the mean of the characters";
    EXPECT_EQ(editor->DataPane()->CharactersNode()->childCount(), 1);
    EXPECT_EQ(editor->DataPane()->CharNode(0)->text(0), QStringLiteral("Code: 0"));
    // The third child of the definition node is the height line, showing the default 8.
    EXPECT_EQ(editor->DataPane()->DefinitionNode()->child(2)->text(0), QStringLiteral("  8  Character Height"));
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE})
        EXPECT_FALSE(Action(id)->isEnabled()) << id;
    // The zoom check marks are only set once UpdateCommands runs; after that the zoom command
    // moves the check itself.
    editor->UpdateCommands();
    EXPECT_TRUE(Action(ID_MAP_ZOOM_1)->isChecked());
    Execute(ID_MAP_ZOOM_4);
    EXPECT_EQ(editor->ViewPane()->Zoom(), 4);
    EXPECT_TRUE(Action(ID_MAP_ZOOM_4)->isChecked());
    EXPECT_FALSE(Action(ID_MAP_ZOOM_1)->isChecked());
    EXPECT_FALSE(Action(ID_VIEW_CHAR_PROPERTIES)->isChecked());
}

// Codes 48..50: a 3-pixel and a 40-pixel image and one with none (but a
// column), the missing glyph 2 pixels wide and not a box, three rows.
FontData Irregular()
{
    // Five columns of one word: one each for the 3-pixel image, the empty image and the missing
    // glyph, and two for the 40-pixel image; three rows make the 15 strike words.
    FontData f;
    f.firstChar = 48;
    f.lastChar = 50;
    f.charHeight = 3;
    f.ascent = 2;
    f.descent = 1;
    f.pitch32 = 5;
    f.bitmap = {0xE0000000, 0xFFFFFFFF, 0xFF000000, 0, 0xC0000000, 0xA0000000, 0x80000000, 0x00800000, 0, 0,
                0x40000000, 0x00000001, 0x01000000, 0, 0x40000000};
    // Character 48 starts at column 0, 49 spans columns 1 and 2, 50 has column 3, the missing
    // glyph column 4, and the last entry, 5, equals pitch32.
    f.locTable = {0, 1, 3, 4, 5};
    // The missing glyph's entry is a plain width of 2 and the table ends with 0xFFFF; 40 alone
    // stands for width 40 at offset 0.
    f.owTable = {FontData::OffsetWidth(-1, 3), 40, FontData::OffsetWidth(127, 0), 2, 0xFFFF};
    f.imageWidths = {3, 40, 0, 2};
    return f;
}

TEST_F(FontEditorTest, AnUnchangedEditorLeavesTheTablesByteForByte)
{
    ASSERT_TRUE(Irregular().Valid());
    font.SetData(Irregular());
    const QByteArray before = Store();
    ASSERT_TRUE(Open());
    EXPECT_EQ(editor->Chars()[1]->pitch32, 2);
    // The empty image gets no column in the editor, yet the unchanged store below still matches
    // the original bytes, column included.
    EXPECT_EQ(editor->Chars()[2]->pitch32, 0) << "no column for no image";
    EXPECT_EQ(editor->Chars()[0]->textOffset, -1);
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(font.Data(), Irregular());
}

TEST_F(FontEditorTest, AStoredEditPacksTheCharactersAndAMissingBoxOfTheMeanWidth)
{
    font.SetData(Irregular());
    ASSERT_TRUE(Open());
    // Character 50 has no image, so only 3 and 40 count: 43 / 2 gives 21 in integer division.
    EXPECT_EQ(editor->MissingGlyph().imageWidth, 21) << "(3 + 40) / 2";
    // The arguments run code, image width, text width, offset; only the offset changes here, to
    // the bottom of the signed byte.
    editor->ApplyCharProperties(48, 3, 3, -128);
    ASSERT_TRUE(editor->IsModified());
    Store();
    EXPECT_FALSE(editor->IsModified());
    const FontData &f = font.Data();
    EXPECT_TRUE(f.Valid());
    // Columns for widths 3, 40, 0 and the 21-pixel missing glyph: 1 + 2 + 0 + 1 = 4, so the empty
    // column of character 50 is dropped.
    EXPECT_EQ(f.pitch32, 1 + 2 + 0 + 1);
    // Character 50 now starts and ends at 3, which marks it as having no column.
    EXPECT_EQ(f.locTable, (std::vector<std::uint16_t>{0, 1, 3, 3, 4}));
    // Offset -128 and width 3 pack to 0x8003; the missing glyph gets the mean width 21 with offset
    // 0.
    EXPECT_EQ(f.owTable, (std::vector<std::uint16_t>{0x8003, 40, FontData::OffsetWidth(127, 0), 21, 0xFFFF}));
    EXPECT_EQ(f.imageWidths, (std::vector<std::uint8_t>{3, 40, 0, 21}));
    EXPECT_EQ(f.wideMax, 40);
    EXPECT_EQ(f.rectWidth, 40);
    EXPECT_EQ(f.kernMax, 0);
    EXPECT_EQ(f.negDescent, -1);
    // Each row is the first three columns of the original row followed by the 21-pixel box:
    // 0xFFFFF800 for the top and bottom rows, 0x80000800 for the middle one.
    EXPECT_EQ(f.bitmap, (Words{0xE0000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFF800, 0xA0000000, 0x80000000, 0x00800000,
                               0x80000800, 0x40000000, 0x00000001, 0x01000000, 0xFFFFF800}));

    // Reopened: the character keeps its offset through the file.
    CFontData back;
    // Reading the stored bytes into a second font shows the signed offset survives serialization.
    QByteArray bytes = Store();
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CArchive ar(&in, CArchive::load);
    back.Serialize(ar);
    EXPECT_EQ(FontData::TextOffsetOf(back.Data().owTable[0]), -128);
}

TEST_F(FontEditorTest, TheMissingGlyphIsTheMeanImageWidthAtLeastFive)
{
    font.SetData(Irregular());
    ASSERT_TRUE(Open());
    // Character 49 drops to 4 pixels, so the mean falls to (3 + 4) / 2 = 3, below the floor of 5.
    editor->ApplyCharProperties(49, 4, 40, 0);
    EXPECT_EQ(editor->MissingGlyph().imageWidth, 5) << "(3 + 4) / 2, raised to 5";
    EXPECT_EQ(editor->MissingGlyph().textWidth, 5);
    EXPECT_EQ(editor->MissingGlyph().Rows(), 3);
    // With every image width 0 nothing counts toward the mean, and the floor of 5 still holds.
    editor->ApplyCharProperties(48, 0, 0, 0);
    editor->ApplyCharProperties(49, 0, 0, 0);
    EXPECT_EQ(editor->MissingGlyph().imageWidth, 5) << "none with an image";
    // With only character 50 at 12 pixels the mean is 12, and the box is 12 bits: 0xFFF00000
    // across the top and bottom, 0x80100000 in the middle.
    editor->ApplyCharProperties(50, 12, 12, 0);
    EXPECT_EQ(editor->MissingGlyph().imageWidth, 12);
    EXPECT_EQ(editor->MissingGlyph().bits, (Words{0xFFF00000, 0x80100000, 0xFFF00000}));
}

TEST_F(FontEditorTest, TheRangeKeepsTheCharactersItStillHolds)
{
    ASSERT_TRUE(Open());
    ExpectDefinition({32, 127, 8, 8, 0, 7});
    Execute(ID_FONT_DEFINITION);
    // Codes 32 to 127 inclusive make 96 characters, with a tree node for each.
    ASSERT_EQ(editor->Chars().size(), 96u);
    EXPECT_EQ(editor->DataPane()->CharactersNode()->childCount(), 96);
    // Each digit gets its own pixel so the narrowing and widening below show which characters were
    // kept.
    for (int code = 48; code <= 57; ++code) {
        CFontChar *c = editor->Char(code);
        c->SetPixel(code - 48, 0, true);
    }
    ExpectDefinition({48, 57, 8, 8, 0, 7});
    Execute(ID_FONT_DEFINITION);
    ASSERT_EQ(editor->Chars().size(), 10u);
    for (int code = 48; code <= 57; ++code)
        EXPECT_TRUE(editor->Char(code)->Pixel(code - 48, 0)) << code;
    ExpectDefinition({32, 127, 8, 8, 0, 7});
    Execute(ID_FONT_DEFINITION);
    ASSERT_EQ(editor->Chars().size(), 96u);
    // Character 57 kept its pixel through the narrowing; code 32 was dropped and comes back as a
    // blank 8 by 8 character at offset 0.
    EXPECT_TRUE(editor->Char(57)->Pixel(9, 0));
    const CFontChar *blank = editor->Char(32);
    EXPECT_EQ((std::vector<int>{blank->imageWidth, blank->textWidth, blank->textOffset, blank->pitch32, blank->Rows()}),
              (std::vector<int>{8, 8, 0, 1, 8}));
    EXPECT_EQ(blank->bits, Words(8, 0u));
    EXPECT_TRUE(editor->IsModified());
    Store();
    EXPECT_EQ(font.Data().firstChar, 32);
    EXPECT_EQ(font.Data().lastChar, 127);
    // 96 one-word columns plus one for the missing glyph give 97.
    EXPECT_EQ(font.Data().pitch32, 97);
}

TEST_F(FontEditorTest, TheDefinitionsChecksKeepTheDialogOpen)
{
    ASSERT_TRUE(Open());
    // Height 10 is not ascent 8 plus descent 1, so the first check refuses it.
    ExpectDefinition({0, 0, 10, 8, 1, 7});
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("The character height must equal the sum of the ascent and descent."))
                               .AndCaption(QStringLiteral("Definition Invalid...")),
                           IDOK, MB_OK | MB_ICONSTOP);
    Execute(ID_FONT_DEFINITION);
    // First 66 above last 65 is refused by the second check, with the same caption.
    ExpectDefinition({66, 65, 10, 8, 1, 7});
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("The first character must be less than or equal to the last character."))
                               .AndCaption(QStringLiteral("Definition Invalid...")),
                           IDOK, MB_OK | MB_ICONSTOP);
    Execute(ID_FONT_DEFINITION);
    prompter.VerifyAllUsed();
    EXPECT_FALSE(editor->IsModified());
    // After both refusals the working definition is still the defaults, and nothing is marked
    // modified.
    EXPECT_EQ(editor->WorkingDefinition(), (CFontEditor::DefinitionValues{0, 0, 8, 8, 0, 7}));
    // 10 = 8 + 2 passes, and every character grows to 10 rows, including the missing glyph.
    ExpectDefinition({0, 0, 10, 8, 2, 9});
    Execute(ID_FONT_DEFINITION);
    EXPECT_EQ(editor->Chars()[0]->Rows(), 10);
    EXPECT_EQ(editor->MissingGlyph().Rows(), 10);
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(FontEditorTest, ADragAfterAPressOnASetPixelClearsEveryPixelPassed)
{
    FontData f;
    // The default font's first strike word is row 0 of character 0, so this inks its pixels 0 to
    // 7.
    f.bitmap[0] = 0xFF000000; // row 0 of character 0 inked
    font.SetData(f);
    ASSERT_TRUE(Open());
    editor->show();
    editor->SelectChar(0);
    const CFontChar &c = *editor->Chars()[0];
    // The press lands on a set pixel, so it clears it and the drag that follows clears too.
    Mouse(QEvent::MouseButtonPress, {0, 0}, Qt::LeftButton);
    EXPECT_FALSE(c.Pixel(0, 0));
    Mouse(QEvent::MouseMove, {6, 0}, Qt::LeftButton); // a fast move passes 1..5 too
    // A move straight from cell 0 to cell 6 still clears every cell between them, leaving only
    // pixel 7 set: 0x01000000.
    EXPECT_EQ(c.bits[0], 0x01000000u);
    Mouse(QEvent::MouseButtonRelease, {6, 0}, Qt::NoButton);
    Mouse(QEvent::MouseMove, {7, 0}, Qt::NoButton);
    // After the release a move with no button held changes nothing.
    EXPECT_TRUE(c.Pixel(7, 0)) << "no button, no paint";
    EXPECT_TRUE(editor->IsModified());
    // A press on a clear pixel inks, and so does the drag after it.
    Mouse(QEvent::MouseButtonPress, {0, 2}, Qt::LeftButton);
    // A drag from row 2 to row 4 also inks row 3, which the move skips over.
    Mouse(QEvent::MouseMove, {0, 4}, Qt::LeftButton);
    EXPECT_TRUE(c.Pixel(0, 2) && c.Pixel(0, 3) && c.Pixel(0, 4));
    Mouse(QEvent::MouseButtonRelease, {0, 4}, Qt::NoButton);
}

TEST_F(FontEditorTest, TheCharacterPropertiesDialogAppliesAndSteps)
{
    font.SetData(Irregular());
    ASSERT_TRUE(Open());
    editor->show();
    Execute(ID_VIEW_CHAR_PROPERTIES);
    CCharPropertiesDlg *dialog = editor->CharPropertiesDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_TRUE(Action(ID_VIEW_CHAR_PROPERTIES)->isChecked());
    // The dialog opens with no character chosen.
    EXPECT_EQ(dialog->Code(), FontEditHost::kNoChar);
    auto click = [&](int id) { FindControl<QPushButton>(dialog, id)->click(); };
    click(IDC_FONT_FIELD_1275); // NEXT with none: the first
    EXPECT_EQ(dialog->Code(), 48);
    EXPECT_EQ(editor->ViewPane()->Selected(), 48);
    // Character 48's offset of -1 is shown in the offset field once it is chosen.
    EXPECT_EQ(FindControl<CValueEdit>(dialog, IDC_FONT_FIELD_1274)->GetInt(), -1);
    // Stepping back from the first code stays put rather than leaving the range.
    click(IDC_CHAR_PREV); // 47 lies outside the range
    EXPECT_EQ(dialog->Code(), 48);
    // A text width below the image width changes nothing.
    FindControl<CValueEdit>(dialog, IDC_PICK_OUTPUT)->SetInt(9);
    FindControl<CValueEdit>(dialog, IDC_FONT_FIELD_1273)->SetInt(5);
    prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("The text width must be greater than or equal to the image width."))
                               .AndCaption(QStringLiteral("Definition Invalid...")),
                           IDOK, MB_OK | MB_ICONSTOP);
    click(IDC_APPLY_TO_FORMAT);
    EXPECT_EQ(editor->Char(48)->imageWidth, 3);
    EXPECT_FALSE(editor->IsModified());
    // Offsets at both ends of the byte.
    for (const int offset : {-128, 127}) {
        FindControl<CValueEdit>(dialog, IDC_PICK_OUTPUT)->SetInt(3);
        FindControl<CValueEdit>(dialog, IDC_FONT_FIELD_1273)->SetInt(3);
        FindControl<CValueEdit>(dialog, IDC_FONT_FIELD_1274)->SetInt(offset);
        click(IDC_APPLY_TO_FORMAT);
        EXPECT_EQ(editor->Char(48)->textOffset, offset);
        EXPECT_EQ(editor->Packed().owTable[0], FontData::OffsetWidth(offset, 3));
    }
    // Image width 0 empties the character; the grid says so.
    FindControl<CValueEdit>(dialog, IDC_PICK_OUTPUT)->SetInt(0);
    click(IDC_APPLY_TO_FORMAT);
    const CFontChar *empty = editor->Char(48);
    EXPECT_EQ((std::vector<int>{empty->imageWidth, empty->textWidth, empty->textOffset, empty->pitch32}),
              (std::vector<int>{0, 0, 0, 0}));
    const FontData packed = editor->Packed();
    EXPECT_EQ(packed.locTable[0], packed.locTable[1]) << "no column";
    EXPECT_EQ(editor->DataPane()->CharNode(48)->child(0)->text(0), QStringLiteral("  0  Image Width"));
    EXPECT_EQ(editor->EditPane()->Char(), empty);
    SaveScreenshot(*editor, QStringLiteral("font_editor_not_defined"));
    // Running the command a second time closes the dialog and clears its check.
    Execute(ID_VIEW_CHAR_PROPERTIES);
    EXPECT_FALSE(editor->CharPropertiesDialog());
    EXPECT_FALSE(Action(ID_VIEW_CHAR_PROPERTIES)->isChecked());
}

TEST_F(FontEditorTest, PrevAtCodeZeroStaysAndTheRowSelectsByClick)
{
    // Codes 0 and 1 plus the missing glyph make three one-word columns of 8 rows; each character
    // is 8 wide at offset 0, and 0xFFFF ends the table.
    FontData f;
    f.lastChar = 1;
    f.pitch32 = 3;
    f.bitmap.assign(3 * 8, 0u);
    f.locTable = {0, 1, 2, 3};
    f.owTable = {8, 8, 8, 0xFFFF};
    f.imageWidths = {8, 8, 8};
    font.SetData(f);
    ASSERT_TRUE(Open());
    editor->show();
    editor->ShowCharProperties(0);
    CCharPropertiesDlg *dialog = editor->CharPropertiesDialog();
    ASSERT_TRUE(dialog);
    // Stepping back from code 0 keeps code 0.
    editor->StepChar(0, false);
    EXPECT_EQ(editor->CurrentCode(), 0);
    editor->StepChar(0, true);
    EXPECT_EQ(dialog->Code(), 1);
    // The gap after character 0 belongs to character 1.
    CFontViewPane *row = editor->ViewPane();
    int code = -1;
    ASSERT_TRUE(row->CodeAt(row->CharRect(0).topLeft(), code));
    EXPECT_EQ(code, 0);
    // A point one pixel past character 0's right edge already maps to code 1, so the gaps between
    // characters have an owner.
    ASSERT_TRUE(row->CodeAt(row->CharRect(0).topRight() + QPoint(1, 0), code));
    EXPECT_EQ(code, 1);
    // A point above the row maps to no code.
    EXPECT_FALSE(row->CodeAt(row->CharRect(0).topLeft() - QPoint(0, 1), code));
    QTest::mouseClick(row->viewport(), Qt::LeftButton, {}, row->CharRect(0).center());
    EXPECT_EQ(editor->CurrentCode(), 0);
    EXPECT_EQ(dialog->Code(), 0);
}

// At the editor's first size every open row of the tree shows its text
// whole: the column is as wide as its widest text, and the pane as wide as
// the column.
TEST_F(FontEditorTest, TheTreesTextsStandWholeAtTheFirstSize)
{
    ASSERT_TRUE(Open());
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    CFontDataPane *pane = editor->DataPane();
    // The call goes through the base class, where sizeHintForColumn is public; the tree's own
    // override still runs.
    const int needed = static_cast<const QAbstractItemView *>(pane)->sizeHintForColumn(0);
    ASSERT_GT(needed, 0);
    EXPECT_GE(pane->columnWidth(0), needed) << "no text is cut short";
    EXPECT_GE(pane->viewport()->width(), needed) << "none runs past the pane's edge";
    SaveScreenshot(*editor, QStringLiteral("font_editor_first_size"));
}

TEST_F(FontEditorTest, PicturesOfTheEditorAndItsDialogs)
{
    font.SetName(QStringLiteral("Digits"));
    ASSERT_TRUE(Open());
    // Height 8 equals ascent 7 plus descent 1, so the definition is accepted.
    editor->ApplyDefinition({48, 57, 8, 7, 1, 9});
    CFontChar *one = editor->Char(49);
    // A vertical stroke in column 4 with one pixel to its left in row 2 makes the picture of a 1.
    for (int y = 1; y < 7; ++y)
        one->SetPixel(4, y, true);
    one->SetPixel(3, 2, true);
    editor->ApplyCharProperties(49, 8, 8, -1);
    editor->show();
    editor->resize(640, 480);
    editor->ShowCharProperties(49);
    QApplication::processEvents();
    SaveScreenshot(*editor, QStringLiteral("font_editor"));
    SaveScreenshot(*editor->CharPropertiesDialog(), QStringLiteral("font_char_properties"));
    prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Font Definition")), [](QDialog &dialog) {
        SaveScreenshot(dialog, QStringLiteral("font_definition"));
        FindControl<QPushButton>(&dialog, IDCANCEL)->click();
    });
    Execute(ID_FONT_DEFINITION);
    // Cancelling the definition leaves the earlier changes, so the title shows the name with the
    // modified mark.
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Digits * <no associated file>"));
}

} // namespace
} // namespace font_editor_test
