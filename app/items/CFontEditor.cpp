/*
 * Edits a font as one object per character. Unpack splits the item's FontData into m_definition,
 * the six definition values, and m_chars, one CFontChar per code from first to last character, and
 * builds a missing glyph. Packed reverses this: it lays every glyph's words side by side in one
 * shared bitmap and rebuilds the location, offset-width and image-width tables. The tree, the view
 * strip and the edit pane all show m_chars, and SelectChar keeps them and the optional properties
 * dialog on one current code. Edits set the frame's modified mark, and ApplyToFont writes the
 * packed font back into the item only while that mark is set.
 */
#include "CFontEditor.h"

#include "CCharPropertiesDlg.h"
#include "CFontData.h"
#include "CFontDataPane.h"
#include "CFontDefinitionDlg.h"
#include "CFontEditPane.h"
#include "CFontViewPane.h"

#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QSplitter>

#include <algorithm>

namespace {

// These are the first pane sizes; the window starts at their sum plus 60 each way: 150 + 300 + 60
// = 510 wide, 100 + 300 + 60 = 460 high.
constexpr QSize kFontDataPaneSize(150, 300);
constexpr QSize kFontViewPaneSize(300, 100);
constexpr QSize kFontEditPaneSize(300, 300);
// The missing glyph is never narrower.
constexpr int kMinMissingGlyphWidth = 5;
// What a character new to the range starts with.
constexpr int kNewFontCharWidth = 8;

// The editor's own commands (menu 276), besides the File and clipboard ones;
// the zooms and the export share their numbers with the pixel map editor's.
constexpr EditorCommand kFontCommands[] = {
    {ID_MAP_GENERATE_SOURCE, IDS_FONT_MENU_GENERATE_SOURCE, nullptr},
    {ID_FONT_DEFINITION, IDS_FONT_MENU_DEFINITION, nullptr},
    {ID_VIEW_CHAR_PROPERTIES, IDS_FONT_MENU_CHAR_PROPERTIES, nullptr},
    {ID_MAP_ZOOM_1, IDS_FONT_MENU_ZOOM_1, nullptr},
    {ID_MAP_ZOOM_2, IDS_FONT_MENU_ZOOM_2, nullptr},
    {ID_MAP_ZOOM_4, IDS_FONT_MENU_ZOOM_4, nullptr},
};
// Each zoom command's factor, used both for its handler and for its check rule.
constexpr std::pair<int, int> kFontZooms[] = {{ID_MAP_ZOOM_1, 1}, {ID_MAP_ZOOM_2, 2}, {ID_MAP_ZOOM_4, 4}};

// The font editor answers tool-tip requests with no text.
QString NoFontTip(const EditorCommand &)
{
    return QString();
}

int FontWordsFor(int imageWidth)
{
    // The number of 32-bit words a row of this width needs: 1 to 32 pixels give 1, 33 gives 2, 0
    // gives 0.
    return (imageWidth + 31) / 32;
}

} // namespace

CFontEditor::CFontEditor(CFontData &font)
    : CEditorFrame(font, QStringLiteral("CFontEditor"), LoadString(IDS_FONT_EDITOR_TITLE), IDR_FONT_EDITOR),
      m_font(font), m_current(kNoChar)
{
    // Unpack comes before BuildPanes because the view pane is built from m_chars and m_missing.
    // FitDataPane runs after ShowWholeFont, because the tree's texts must exist before they can be
    // measured.
    Unpack();
    BuildPanes();
    BuildCommands();
    BuildMenus();
    ShowWholeFont();
    FitDataPane();
    UpdateCommands();
}

CFontEditor::~CFontEditor() = default;

CCharPropertiesDlg *CFontEditor::CharPropertiesDialog() const
{
    // Returns nullptr while no dialog exists.
    return m_charDialog.data();
}

// --- Building ----------------------------------------------------------------------

void CFontEditor::BuildPanes()
{
    // A selection in the tree selects the character; a double click opens its properties.
    m_dataPane = new CFontDataPane([this](int code) { SelectChar(code); },
                                   [this](int code) { ShowCharProperties(code); }, Splitter());
    m_inner = new QSplitter(Qt::Vertical, Splitter());
    m_view = new CFontViewPane(m_chars, m_missing, [this](int code) { SelectChar(code); }, m_inner);
    m_edit = new CFontEditPane([this] { CharPainted(); }, m_inner);
    m_view->resize(kFontViewPaneSize);
    m_edit->resize(kFontEditPaneSize);
    m_inner->addWidget(m_view);
    m_inner->addWidget(m_edit);
    // The view strip starts 100 high and the edit pane 300.
    m_inner->setSizes({kFontViewPaneSize.height(), kFontEditPaneSize.height()});
    SetPanes(m_dataPane, kFontDataPaneSize, m_inner,
             QSize(kFontEditPaneSize.width(), kFontViewPaneSize.height() + kFontEditPaneSize.height()));
    Splitter()->setSizes({kFontDataPaneSize.width(), kFontEditPaneSize.width()});
    resize(kFontDataPaneSize.width() + kFontEditPaneSize.width() + 60, kFontViewPaneSize.height() + kFontEditPaneSize.height() + 60);
}

// The tree's texts whole at the first size: its pane as wide as they need.
void CFontEditor::FitDataPane()
{
    // If, for example, the texts need 190 pixels, wider is 40. The tree pane gets 190 and the
    // window grows by 40, so the edit pane keeps its 300.
    const int wider = m_dataPane->WidthForTexts() - kFontDataPaneSize.width();
    if (wider <= 0)
        return;
    Splitter()->setSizes({kFontDataPaneSize.width() + wider, kFontEditPaneSize.width()});
    resize(width() + wider, height());
}

void CFontEditor::BuildCommands()
{
    AddCommands(kFontCommands, NoFontTip);
    // An empty struct skips all four handlers in AddClipboardCommands, so the commands appear in
    // the Edit menu with no handler attached.
    AddClipboardCommands({}); // a font has no selection to cut or paste: offered, always disabled
    m_router.SetHandler(ID_MAP_GENERATE_SOURCE, [this] { GenerateSource(); });
    m_router.SetHandler(ID_FONT_DEFINITION, [this] { OnDefinition(); });
    m_router.SetHandler(ID_VIEW_CHAR_PROPERTIES, [this] { OnCharProperties(); });
    // Checked while the properties dialog is open and visible.
    m_router.SetCheckRule(ID_VIEW_CHAR_PROPERTIES, [this] { return m_charDialog && m_charDialog->isVisible(); });
    for (const auto &[id, zoom] : kFontZooms) {
        // The init-capture copies zoom into each lambda, so each command keeps its own factor.
        m_router.SetHandler(id, [this, zoom = zoom] { SetZoom(zoom); });
        m_router.SetCheckRule(id, [this, zoom = zoom] { return m_view->Zoom() == zoom; });
    }
}

void CFontEditor::BuildMenus()
{
    // This editor builds its own File menu instead of AddFileMenu, so it can put Generate Source
    // between separators.
    AddMenu(LoadString(IDS_FONT_MENU_FILE), {ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_MAP_GENERATE_SOURCE, 0, ID_FILE_CLOSE});
    AddMenu(LoadString(IDS_FONT_MENU_EDIT), {ID_FONT_DEFINITION, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE});
    AddMenu(LoadString(IDS_FONT_MENU_VIEW), {ID_VIEW_CHAR_PROPERTIES, 0, ID_MAP_ZOOM_1, ID_MAP_ZOOM_2, ID_MAP_ZOOM_4});
}

// --- The font ----------------------------------------------------------------------

void CFontEditor::Unpack()
{
    const FontData &f = m_font.Data();
    m_definition = {f.firstChar, f.lastChar, f.charHeight, f.ascent, f.descent, f.leading};
    m_chars.clear();
    // Index i is the code's place in the tables. locTable[i] is the glyph's first 32-bit column in
    // the strike, and locTable[i+1] minus locTable[i] is how many columns it has; with locTable
    // {0, 1, 3}, the first glyph has 1 column and the second has 2.
    for (int code = f.firstChar; code <= f.lastChar; ++code) {
        const std::size_t i = std::size_t(code - f.firstChar);
        auto c = std::make_unique<CFontChar>();
        c->code = code;
        c->textOffset = FontData::TextOffsetOf(f.owTable[i]);
        c->textWidth = FontData::TextWidthOf(f.owTable[i]);
        const int column = f.locTable[i], columns = f.locTable[i + 1] - column;
        // An image no wider than its columns, and no column it does not use.
        c->imageWidth = std::min(int(f.imageWidths[i]), 32 * columns);
        c->pitch32 = std::min(columns, FontWordsFor(c->imageWidth));
        c->SetHeight(f.charHeight);
        // Both images are stored row by row: the strike uses f.pitch32 words per row, the
        // character its own pitch32.
        for (int row = 0; row < f.charHeight; ++row)
            for (int word = 0; word < c->pitch32; ++word)
                c->bits[std::size_t(row * c->pitch32 + word)] =
                    f.bitmap[std::size_t(row) * std::size_t(f.pitch32) + std::size_t(column + word)];
        m_chars.push_back(std::move(c));
    }
    // The missing glyph is made, not read.
    m_missing = CFontChar();
    m_missing.code = kNoChar;
    m_missing.imageWidth = m_missing.textWidth = kMinMissingGlyphWidth;
    m_missing.pitch32 = 1;
    m_missing.SetHeight(1);
    UpdateMissingGlyph();
    // Nothing is selected after an unpack; ShowWholeFont passes this on to the panes.
    m_current = kNoChar;
}

FontData CFontEditor::Packed() const
{
    // Starts from a copy of the item's data, so every field not set below keeps its value.
    FontData d = m_font.Data(); // kernMax and negDescent stay
    d.firstChar = m_definition[kFirst];
    d.lastChar = m_definition[kLast];
    d.charHeight = m_definition[kHeight];
    d.ascent = m_definition[kAscent];
    d.descent = m_definition[kDescent];
    d.leading = m_definition[kLeading];
    // The strike's row width starts with the missing glyph's words, and each character adds its
    // own. Only the characters count towards widest, which sets wideMax and rectWidth.
    int widest = 0, pitch32 = m_missing.pitch32;
    for (const auto &c : m_chars) {
        widest = std::max(widest, c->textWidth);
        pitch32 += c->pitch32;
    }
    d.wideMax = d.rectWidth = widest;
    d.pitch32 = pitch32;
    const std::size_t glyphs = d.Glyphs();
    d.locTable.assign(glyphs + 1, 0);
    d.owTable.assign(glyphs + 1, 0);
    d.imageWidths.assign(glyphs, 0);
    d.bitmap.assign(d.BitmapWords(), 0u);
    int column = 0;
    for (std::size_t i = 0; i < glyphs; ++i) {
        // Every index past the last character takes the missing glyph.
        const CFontChar &c = i < m_chars.size() ? *m_chars[i] : m_missing;
        d.locTable[i] = std::uint16_t(column);
        d.owTable[i] = FontData::OffsetWidth(c.textOffset, c.textWidth);
        d.imageWidths[i] = std::uint8_t(c.imageWidth);
        // Rows are capped at the font height, so a character with more rows writes nothing past
        // the strike's last row.
        const int rows = std::min(c.Rows(), d.charHeight);
        for (int row = 0; row < rows; ++row)
            for (int word = 0; word < c.pitch32; ++word)
                d.bitmap[std::size_t(row) * std::size_t(pitch32) + std::size_t(column + word)] =
                    c.bits[std::size_t(row * c.pitch32 + word)];
        column += c.pitch32;
    }
    // The final column closes the location table, so each glyph's width is the next entry minus
    // its own. Pitches 1, 2 and 1 give the entries 0, 1, 3, 4.
    d.locTable[glyphs] = std::uint16_t(column);
    d.owTable[glyphs] = FontData::kEndMarker;
    return d;
}

void CFontEditor::ApplyToFont()
{
    // Nothing is written to the item unless the editor's mark is set.
    if (!IsModified())
        return;
    m_font.SetData(Packed());
    SetModified(false);
    SetTitle();
}

void CFontEditor::ItemReloaded()
{
    // The dialog goes before Unpack replaces every CFontChar.
    delete m_charDialog.data();
    Unpack();
    ShowWholeFont();
    SetModified(false);
}

QString CFontEditor::TitleName() const
{
    return m_font.GetName();
}

void CFontEditor::OnDestroyWindow()
{
    delete m_charDialog.data();
}

void CFontEditor::ShowWholeFont()
{
    // Refreshes all three panes, then reselects the current code; right after Unpack that is
    // kNoChar.
    m_dataPane->ShowDefinition(m_definition);
    m_dataPane->ListCharacters(m_chars);
    m_view->Rebuild();
    SelectChar(m_current);
    SetTitle();
}

// --- Characters --------------------------------------------------------------------

CFontChar *CFontEditor::Char(int code)
{
    // A code outside the first-to-last range gives nullptr; otherwise its index is the code minus
    // the first character.
    if (code < m_definition[kFirst] || code > m_definition[kLast])
        return nullptr;
    return m_chars[std::size_t(code - m_definition[kFirst])].get();
}

const CFontChar *CFontEditor::FindChar(int code) const
{
    return const_cast<CFontEditor *>(this)->Char(code);
}

void CFontEditor::SelectChar(int code)
{
    // An unknown code becomes kNoChar, so the panes and the dialog never receive a code without a
    // character.
    m_current = FindChar(code) ? code : kNoChar;
    if (m_charDialog && m_charDialog->isVisible())
        m_charDialog->ShowChar(m_current);
    // The edit pane gets the character, or nullptr when none is selected, together with the
    // ascent.
    m_edit->SetChar(Char(m_current), m_definition[kAscent]);
    m_view->SetSelected(m_current);
}

void CFontEditor::StepChar(int code, bool forward)
{
    // With nothing selected, a step goes to the first character; a step out of range does nothing.
    // For a range of 32 to 126, a forward step from 126 aims at 127 and stops there.
    int target = m_definition[kFirst];
    if (code != kNoChar) {
        if (!forward && code == 0)
            return;
        target = code + (forward ? 1 : -1);
    }
    if (target < m_definition[kFirst] || target > m_definition[kLast])
        return;
    SelectChar(target);
}

void CFontEditor::ApplyCharProperties(int code, int imageWidth, int textWidth, int textOffset)
{
    CFontChar *c = Char(code);
    // If the code is unknown or no value differs, nothing changes and the mark stays as it was.
    if (!c || (c->imageWidth == imageWidth && c->textWidth == textWidth && c->textOffset == textOffset))
        return;
    c->textOffset = textOffset;
    c->textWidth = textWidth;
    const bool imageChanged = c->imageWidth != imageWidth;
    // A zero-width character first gets a one-pixel, one-word image at the font height, so
    // SetImageWidth starts from rows that exist.
    if (c->imageWidth == 0) {
        c->imageWidth = 1;
        c->pitch32 = 1;
        c->bits.assign(1, 0u);
        c->SetHeight(m_definition[kHeight]);
    }
    c->SetImageWidth(imageWidth);
    m_dataPane->UpdateChar(*c);
    // A new image width changes the missing glyph's average and the layout of the strip, so both
    // are rebuilt; a change to the text values alone only updates the tree.
    if (imageChanged) {
        UpdateMissingGlyph();
        m_view->Rebuild();
        m_edit->SetChar(Char(m_current), m_definition[kAscent]);
    }
    SetModified();
}

void CFontEditor::UpdateMissingGlyph()
{
    // The average counts only characters with an image. Widths 6, 8, 0 and 10 give 24 / 3 = 8;
    // widths 3 and 4 give 3, which is raised to 5; no image at all gives 5.
    int sum = 0, count = 0;
    for (const auto &c : m_chars) {
        if (c->imageWidth != 0) {
            sum += c->imageWidth;
            ++count;
        }
    }
    const int wanted = std::max(count ? sum / count : kMinMissingGlyphWidth, kMinMissingGlyphWidth);
    bool changed = false;
    // The glyph's height follows the font's height.
    if (m_missing.Rows() != m_definition[kHeight]) {
        m_missing.SetHeight(m_definition[kHeight]);
        changed = true;
    }
    if (wanted != m_missing.imageWidth) {
        m_missing.SetImageWidth(wanted);
        m_missing.textWidth = wanted;
        m_missing.textOffset = 0;
        changed = true;
    }
    // The box is redrawn only when the height or the width changed.
    if (changed)
        m_missing.MakeBox();
}

void CFontEditor::CharPainted()
{
    // The mark is set only on the first paint after a clean state, so a run of strokes does not
    // rebuild the title and the commands each time; the strip still repaints on every call.
    if (!IsModified())
        SetModified();
    m_view->viewport()->update();
}

// --- Definition --------------------------------------------------------------------

void CFontEditor::OnDefinition()
{
    CFontDefinitionDlg dialog(this, m_definition);
    // A cancelled dialog leaves the font as it was.
    if (DoModal(dialog) != IDOK)
        return;
    ApplyDefinition(dialog.Result());
}

void CFontEditor::ApplyDefinition(const DefinitionValues &v)
{
    bool changed = false;
    // The ascent, descent and leading change without touching any character.
    if (v[kAscent] != m_definition[kAscent] || v[kDescent] != m_definition[kDescent] ||
        v[kLeading] != m_definition[kLeading]) {
        m_definition[kAscent] = v[kAscent];
        m_definition[kDescent] = v[kDescent];
        m_definition[kLeading] = v[kLeading];
        changed = true;
    }
    // The height is stored in every case. When the range is unchanged, each character is resized
    // only if the height differs.
    const bool newHeight = v[kHeight] != m_definition[kHeight];
    m_definition[kHeight] = v[kHeight];
    if (v[kFirst] == m_definition[kFirst] && v[kLast] == m_definition[kLast]) {
        if (newHeight) {
            for (const auto &c : m_chars)
                c->SetHeight(v[kHeight]);
            changed = true;
        }
    } else {
        // Codes in both ranges move their old character over; the rest get a new 8-wide, one-word
        // character. If the old range is 32–126 and the new one 30–127, then 30, 31 and 127 are
        // new, and any old code outside the new range is dropped with the old vector.
        std::vector<std::unique_ptr<CFontChar>> chars;
        for (int code = v[kFirst]; code <= v[kLast]; ++code) {
            std::unique_ptr<CFontChar> c;
            if (code >= m_definition[kFirst] && code <= m_definition[kLast]) {
                c = std::move(m_chars[std::size_t(code - m_definition[kFirst])]);
                if (newHeight)
                    c->SetHeight(v[kHeight]);
            } else {
                c = std::make_unique<CFontChar>();
                c->code = code;
                c->textWidth = c->imageWidth = kNewFontCharWidth;
                c->pitch32 = 1;
                c->SetHeight(v[kHeight]);
            }
            chars.push_back(std::move(c));
        }
        m_chars = std::move(chars);
        m_definition[kFirst] = v[kFirst];
        m_definition[kLast] = v[kLast];
        // The character nodes change, so the tree's list is rebuilt.
        m_dataPane->ListCharacters(m_chars);
        changed = true;
    }
    // If nothing changed, there is no refresh and no mark.
    if (!changed)
        return;
    UpdateMissingGlyph();
    m_dataPane->ShowDefinition(m_definition);
    m_view->Rebuild();
    // Reselecting checks the current code again: a character dropped from the range becomes
    // kNoChar.
    SelectChar(m_current);
    SetModified();
}

// --- Views and the dialog ----------------------------------------------------------

void CFontEditor::OnCharProperties()
{
    // Toggles the dialog. A visible dialog is deleted and nothing replaces it; otherwise any
    // hidden dialog is deleted, a new one is shown, and the selection is taken from the tree.
    const bool visible = m_charDialog && m_charDialog->isVisible();
    delete m_charDialog.data();
    if (!visible) {
        m_charDialog = new CCharPropertiesDlg(*this, this);
        m_charDialog->show();
        SelectChar(m_dataPane->CurrentCode());
    }
    // Refreshes the check mark of the character properties command.
    UpdateCommands();
}

void CFontEditor::ShowCharProperties(int code)
{
    // Reuses an existing dialog and raises it, rather than toggling it.
    if (!m_charDialog)
        m_charDialog = new CCharPropertiesDlg(*this, this);
    m_charDialog->show();
    m_charDialog->raise();
    SelectChar(code);
    UpdateCommands();
}

void CFontEditor::SetZoom(int zoom)
{
    m_view->SetZoom(zoom);
}
