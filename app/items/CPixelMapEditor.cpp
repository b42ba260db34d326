/*
 * Edits a pixel map through m_working, a copy of its data that reaches the item only in
 * ApplyToItem. The colour-table pane chooses the current entry m_current, and painting writes that
 * entry's index into the pixels; the view pane and the zoomed edit pane both draw from m_working.
 * An optional modeless colour dialog shows the current entry and changes its colour or the
 * standard LUT sets. Whenever the table, the current entry or the geometry changes, the pane, the
 * dialog and the two drawing panes are updated together.
 */
#include "CPixelMapEditor.h"

#include "CIconDefinitionDlg.h"
#include "CLutEditDlg.h"
#include "CLutEditPane.h"
#include "CMapEditPane.h"
#include "CMapViewPane.h"
#include "CPixelMap.h"
#include "StandardLutSets.h"

#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QSplitter>

#include <new>

namespace {

constexpr QSize kLutPaneSize(150, 300);
constexpr QSize kViewPaneSize(300, 100);
constexpr QSize kEditPaneSize(300, 300);

// The editor's own commands (menu 277), besides the File and clipboard ones.
constexpr EditorCommand kMapCommands[] = {
    {ID_MAP_IMPORT, IDS_MAP_MENU_IMPORT, nullptr},
    {ID_MAP_GENERATE_SOURCE, IDS_MAP_MENU_GENERATE_SOURCE, nullptr},
    {ID_MAP_DEFINITION, IDS_MAP_MENU_DEFINITION, nullptr},
    {ID_COLOR_SELECTOR, IDS_MAP_MENU_COLOR_SELECTOR, nullptr},
    {ID_MAP_ZOOM_1, IDS_MAP_MENU_ZOOM_1, nullptr},
    {ID_MAP_ZOOM_2, IDS_MAP_MENU_ZOOM_2, nullptr},
    {ID_MAP_ZOOM_4, IDS_MAP_MENU_ZOOM_4, nullptr},
};
// Tips of the commands whose numbers the font editor shares.
constexpr std::pair<int, unsigned> kSharedTips[] = {
    {ID_MAP_ZOOM_1, IDS_MAP_TIP_ZOOM_1},
    {ID_MAP_ZOOM_2, IDS_MAP_TIP_ZOOM_2},
    {ID_MAP_ZOOM_4, IDS_MAP_TIP_ZOOM_4},
    {ID_MAP_GENERATE_SOURCE, IDS_MAP_TIP_GENERATE_SOURCE},
};
// Maps each zoom command to its factor, and both the handler and the check mark use it.
constexpr std::pair<int, int> kZooms[] = {{ID_MAP_ZOOM_1, 1}, {ID_MAP_ZOOM_2, 2}, {ID_MAP_ZOOM_4, 4}};

// A shared command takes its tip from kSharedTips; any other command's tip is the string whose id
// equals the command id.
QString TipOf(const EditorCommand &command)
{
    for (const auto &[id, tip] : kSharedTips) {
        if (id == command.id)
            return LoadString(tip);
    }
    return LoadString(unsigned(command.id));
}

void ShowNoMapMemory(QWidget *parent)
{
    // One warning serves both a failing SetData and a failing resize.
    MessageBox(parent, PromptText(IDS_NO_MEMORY), PromptText(IDS_NO_MEMORY_CAPTION), MB_OK | MB_ICONWARNING);
}

} // namespace

// m_working is filled in the initializer list, so it holds the map's data before BuildPanes hands
// it to the panes.
CPixelMapEditor::CPixelMapEditor(CPixelMap &map)
    : CEditorFrame(map, QStringLiteral("CPixelMapEditor"), LoadString(IDS_MAP_EDITOR_TITLE), IDR_PIXMAP_EDITOR),
      m_map(map), m_working(map.Data())
{
    BuildPanes();
    BuildCommands();
    BuildMenus();
    // Selects row 0 without telling the editor, because Fill guards its own selection.
    m_lutPane->Fill(m_working.lut);
    SetTitle();
    UpdateCommands();
}

CPixelMapEditor::~CPixelMapEditor() = default;

CLutEditDlg *CPixelMapEditor::LutDialog() const
{
    return m_lutDialog.data();
}

// --- Building ----------------------------------------------------------------------

void CPixelMapEditor::BuildPanes()
{
    m_lutPane = new CLutEditPane(*this, Splitter());
    m_inner = new QSplitter(Qt::Vertical, Splitter());
    m_view = new CMapViewPane(m_working, m_inner);
    m_edit = new CMapEditPane(m_working, [this](int x, int y) { PaintPixel(x, y); }, m_inner);
    m_view->resize(kViewPaneSize);
    m_edit->resize(kEditPaneSize);
    m_inner->addWidget(m_view);
    m_inner->addWidget(m_edit);
    m_inner->setSizes({kViewPaneSize.height(), kEditPaneSize.height()});
    // The right-hand pane is 300 by 400: the view height of 100 plus the edit height of 300.
    SetPanes(m_lutPane, kLutPaneSize, m_inner, QSize(kEditPaneSize.width(), kViewPaneSize.height() + kEditPaneSize.height()));
    Splitter()->setSizes({kLutPaneSize.width(), kEditPaneSize.width()});
    // The window starts at 510 by 460: pane widths 150 + 300 and heights 100 + 300, each plus 60.
    resize(kLutPaneSize.width() + kEditPaneSize.width() + 60, kViewPaneSize.height() + kEditPaneSize.height() + 60);
}

void CPixelMapEditor::BuildCommands()
{
    AddCommands(kMapCommands, TipOf);
    AddClipboardCommands({}); // a pixel map has no selection: offered, always disabled
    m_router.SetHandler(ID_MAP_IMPORT, [this] { OnImport(); });
    m_router.SetHandler(ID_MAP_GENERATE_SOURCE, [this] { GenerateSource(); });
    m_router.SetHandler(ID_MAP_DEFINITION, [this] { OnDefinition(); });
    m_router.SetHandler(ID_COLOR_SELECTOR, [this] { OnColorSelector(); });
    // Color Selector is checked only while a dialog exists and is visible.
    m_router.SetCheckRule(ID_COLOR_SELECTOR, [this] { return m_lutDialog && m_lutDialog->isVisible(); });
    for (const auto &[id, zoom] : kZooms) {
        m_router.SetHandler(id, [this, zoom = zoom] { SetZoom(zoom); });
        // Only the command whose factor equals the view's zoom is checked; the edit pane's zoom is
        // not touched.
        m_router.SetCheckRule(id, [this, zoom = zoom] { return m_view->Zoom() == zoom; });
    }
}

void CPixelMapEditor::BuildMenus()
{
    AddMenu(LoadString(IDS_MAP_MENU_FILE),
            {ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_MAP_IMPORT, ID_MAP_GENERATE_SOURCE, 0, ID_FILE_CLOSE});
    AddMenu(LoadString(IDS_MAP_MENU_EDIT), {ID_MAP_DEFINITION, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE});
    AddMenu(LoadString(IDS_MAP_MENU_VIEW), {ID_COLOR_SELECTOR, 0, ID_MAP_ZOOM_1, ID_MAP_ZOOM_2, ID_MAP_ZOOM_4});
}

// --- The item ----------------------------------------------------------------------

QString CPixelMapEditor::TitleName() const
{
    return FormatString(IDS_MAP_TITLE_NAME, {m_map.GetName(), QString::number(m_working.width),
                                             QString::number(m_working.height), QString::number(m_working.depth)});
}

bool CPixelMapEditor::ApplyToItem()
{
    // With no changes there is nothing to copy, and the call counts as success.
    if (!IsModified())
        return true;
    try {
        m_map.SetData(m_working);
    } catch (const std::bad_alloc &) {
        // If SetData runs out of memory, a warning is shown and the modified flag stays set, so
        // the edits remain unsaved rather than lost.
        ShowNoMapMemory(this);
        return false;
    }
    SetModified(false);
    return true;
}

void CPixelMapEditor::ItemReloaded()
{
    // Reloading discards every working edit and starts again from the item's data.
    m_working = m_map.Data();
    ShowWholeMap();
    SetModified(false);
}

void CPixelMapEditor::OnDestroyWindow()
{
    // Deleting a null pointer does nothing, so this is harmless when no dialog was opened.
    delete m_lutDialog.data();
}

void CPixelMapEditor::ShowWholeMap()
{
    // The current entry goes back to 0 to match the row that Fill selects; this reads lut[0], so
    // the table needs at least one entry.
    m_current = 0;
    m_lutPane->Fill(m_working.lut);
    if (m_lutDialog && m_lutDialog->isVisible())
        m_lutDialog->ShowEntry(m_working.lut[0], 0);
    m_view->Rebuild();
    m_edit->Rebuild();
    SetTitle();
}

void CPixelMapEditor::ShowColours()
{
    m_view->UpdateColours();
    m_edit->Rebuild();
}

// --- Colour table ------------------------------------------------------------------

void CPixelMapEditor::SelectEntry(int index)
{
    // Indices outside the table are ignored; for example, with 16 entries, -1 and 16 change
    // nothing.
    if (index < 0 || std::size_t(index) >= m_working.lut.size())
        return;
    m_current = index;
    if (m_lutDialog && m_lutDialog->isVisible())
        m_lutDialog->ShowEntry(m_working.lut[std::size_t(index)], index);
}

void CPixelMapEditor::StepEntry(bool forward)
{
    const int last = int(m_working.lut.size()) - 1;
    // With 16 entries the last index is 15, so stepping forward from 15 or backward from 0 does
    // nothing.
    if (forward ? m_current >= last : m_current <= 0)
        return;
    // Goes through the pane so that the list row moves and the pane then tells this editor through
    // SelectEntry.
    m_lutPane->SelectEntry(m_current + (forward ? 1 : -1));
}

void CPixelMapEditor::SetEntryColour(std::uint32_t colour)
{
    // Only the current entry's colour and its one row change; the pixels keep their indices and
    // are redrawn in the new colour.
    m_working.lut[std::size_t(m_current)] = colour;
    m_lutPane->UpdateEntry(m_current, colour);
    ShowColours();
    SetModified();
}

// The current entry stays: the pane, the dialog and the editor go on
// showing the same entry, now in its new colour.
void CPixelMapEditor::ApplyLutSets(std::uint32_t mask)
{
    m_working.lutSetMask = mask;
    ::ApplyLutSets(mask, m_working.lut);
    m_lutPane->Fill(m_working.lut, m_current);
    if (m_lutDialog && m_lutDialog->isVisible())
        m_lutDialog->ShowEntry(m_working.lut[std::size_t(m_current)], m_current);
    ShowColours();
    SetModified();
}

void CPixelMapEditor::OnColorSelector()
{
    // This toggles the dialog: a visible dialog is deleted and not replaced, while a hidden or
    // absent one is replaced by a new, shown dialog.
    const bool visible = m_lutDialog && m_lutDialog->isVisible();
    delete m_lutDialog.data();
    if (!visible) {
        m_lutDialog = new CLutEditDlg(*this, this);
        m_lutDialog->show();
        m_lutDialog->ShowEntry(m_working.lut[std::size_t(m_current)], m_current);
        m_lutDialog->SetSetChecks(m_working.lutSetMask);
    }
    // Refreshes the Color Selector check mark after the dialog is opened or closed.
    UpdateCommands();
}

// --- Size, depth, pixels and view --------------------------------------------------

void CPixelMapEditor::OnDefinition()
{
    CIconDefinitionDlg dialog(this, m_working.width, m_working.height, m_working.depth);
    if (DoModal(dialog) != IDOK)
        return;
    const int width = dialog.Width(), height = dialog.Height(), depth = dialog.Depth();
    // Unchanged geometry leaves the map untouched and unmodified.
    if (width == m_working.width && height == m_working.height && depth == m_working.depth)
        return;
    // When Resize refuses, nothing is redrawn and the modified flag is not set.
    if (!Resize(width, height, depth))
        return;
    ShowWholeMap();
    SetModified();
}

bool CPixelMapEditor::Resize(int width, int height, int depth)
{
    // Invalid geometry is refused without a message; only a failing m_working.Resize shows the
    // memory warning.
    if (!PixelMapData::IsGeometry(width, height, depth))
        return false;
    if (m_working.Resize(width, height, depth))
        return true;
    ShowNoMapMemory(this);
    return false;
}

void CPixelMapEditor::SetZoom(int zoom)
{
    m_view->SetZoom(zoom);
}

void CPixelMapEditor::PaintPixel(int x, int y)
{
    // The stored pixel value is the index of the current entry, not a colour.
    m_working.SetPixel(x, y, std::uint32_t(m_current));
    m_edit->UpdatePixel(x, y);
    m_view->UpdatePixel(x, y);
    // The flag is set only on the first painted pixel, not again for each one that follows.
    if (!IsModified())
        SetModified();
}
