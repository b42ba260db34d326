/*
 * Edits a knob list item in two panes: the left one holds the entry rows, and the right one offers
 * names from the dialog bar's current generator, filtered by three kinds that the toolbar toggles.
 * New names come from the name dialog or from a clipboard of names kept once for the whole
 * program, so a copy in one knob list editor can be pasted in another. WriteBack stores each row's
 * name at its record index in the item's entry list. Choosing another generator makes the kinds,
 * the offered names and the rows' kinds follow it.
 */
#include "CKnobListEditor.h"

#include "CEditorDialogBar.h"
#include "CKnobList.h"
#include "CKnobListView.h"
#include "CNameSelectionView.h"

#include "CGenerator.h"
#include "CNameDlg.h"
#include "ProfileKeys.h"
#include "Prompts.h"
#include "StringTable.h"

#include <QSplitter>

namespace {

// Both panes get this size, and the splitter position given to KeepPlacement is its width plus
// 100, which is 250.
constexpr QSize kKnobPaneSize(150, 200);
constexpr QSize kKnobFirstSize(640, 460);

// Menu 286 with accelerators 294, besides the File and clipboard commands; the toolbar's show buttons.
const EditorCommand kKnobCommands[] = {
    {ID_NEW_NAME, IDS_KNOB_MENU_NEW_NAME, "Ctrl+N"},
    {ID_SHOW_FORMATS, IDS_KNOB_SHOW_FORMATS, nullptr},
    {ID_SHOW_IMAGES, IDS_KNOB_SHOW_IMAGES, nullptr},
    {ID_SHOW_SEQUENCES, IDS_KNOB_SHOW_SEQUENCES, nullptr},
};

// Toolbar 287.
const ToolButton kKnobToolBar[] = {
    {ID_FILE_SAVE, QStyle::SP_DialogSaveButton},
    {0, {}},
    {ID_NEW_NAME, QStyle::SP_FileIcon},
    {0, {}},
    {ID_EDIT_CUT, QStyle::SP_DialogDiscardButton},
    {ID_EDIT_COPY, QStyle::SP_FileDialogNewFolder},
    {ID_EDIT_PASTE, QStyle::SP_DialogApplyButton},
    {ID_DELETE, QStyle::SP_TrashIcon},
    {0, {}},
    {ID_SHOW_FORMATS, QStyle::SP_ComputerIcon},
    {ID_SHOW_IMAGES, QStyle::SP_DesktopIcon},
    {ID_SHOW_SEQUENCES, QStyle::SP_FileDialogListView},
};

// The knob list editors' one clipboard of names.
QStringList &NameClipboard()
{
    // A function-local static is built on first use, so no static-initialization order matters,
    // and every caller shares this one list.
    static QStringList g_knobNameClipboard;
    return g_knobNameClipboard;
}

} // namespace

// These two functions sit outside the anonymous namespace, so code elsewhere can read and replace
// the same clipboard.
const QStringList &KnobNameClipboard()
{
    return NameClipboard();
}

void SetKnobNameClipboard(const QStringList &names)
{
    NameClipboard() = names;
}

CKnobListEditor::CKnobListEditor(CKnobList &item)
    : CEditorFrame(item, QStringLiteral("CKnobListEditor"), LoadString(IDS_KNOB_EDITOR_TITLE), IDR_KNOBLIST_EDITOR),
      m_item(item)
{
    // The name pane is given the entry view, so the entries must be built first.
    m_entries = new CKnobListView(this, Splitter());
    m_names = new CNameSelectionView(m_entries, Splitter());
    SetPanes(m_entries, kKnobPaneSize, m_names, kKnobPaneSize);
    BuildCommands();
    AddFileMenu();
    AddMenu(LoadString(IDS_EDITOR_MENU_EDIT), {ID_NEW_NAME, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_DELETE});
    AddToolBar(IDR_KNOBLIST_TOOLBAR, kKnobToolBar);
    AddGeneratorBar([this] { OnGeneratorChosen(); });
    m_kinds.Reset(DialogBar()->Generator());
    m_entries->Fill(item.Entries());
    m_names->Fill(*DialogBar()->Generator(), m_show[1], m_show[2], m_show[3]);
    SetTitle();
    // The saved width, height and splitter position use these profile keys, with kKnobFirstSize as
    // the first size.
    KeepPlacement({ProfileKeys::kKnobListW, ProfileKeys::kKnobListH, ProfileKeys::kKnobListSP}, kKnobFirstSize,
                  kKnobPaneSize.width() + 100);
    // Sets the enable and check states of every command before the window is first shown.
    UpdateCommands();
}

// --- Commands ----------------------------------------------------------------------

void CKnobListEditor::BuildCommands()
{
    AddCommands(kKnobCommands);
    // Save is enabled only while the item reports unsaved changes.
    m_router.SetEnableRule(ID_FILE_SAVE, [this] { return m_item.IsModified(); });
    m_router.SetHandler(ID_NEW_NAME, [this] { OnNewName(); });
    AddClipboardCommands({.cut = [this] { OnCut(); },
                          .copy = [this] { OnCopy(); },
                          .paste = [this] { OnPaste(); },
                          .remove = [this] { OnDelete(); },
                          .hasSelection = [this] { return m_entries->HasSelection(); },
                          .canPaste = [] { return !KnobNameClipboard().isEmpty(); }});
    const std::pair<int, int> shows[] = {{ID_SHOW_FORMATS, CNameSelectionView::kFormats},
                                         {ID_SHOW_IMAGES, CNameSelectionView::kImages},
                                         {ID_SHOW_SEQUENCES, CNameSelectionView::kSequences}};
    for (const auto &[id, kind] : shows) {
        // The init-capture copies kind on each pass, so each of the three commands toggles and
        // checks its own kind.
        m_router.SetHandler(id, [this, kind = kind] { ToggleKind(kind); });
        m_router.SetCheckRule(id, [this, kind = kind] { return m_show[kind]; });
    }
}

void CKnobListEditor::OnNewName()
{
    CNameDlg dialog(this, QString());
    // If the dialog is cancelled or the name is empty, nothing is added.
    if (DoModal(dialog) != IDOK || dialog.GetName().isEmpty())
        return;
    m_entries->AppendNames({dialog.GetName()});
}

void CKnobListEditor::OnCut()
{
    SetKnobNameClipboard(m_entries->SelectedNames());
    // A cut copies the selected names first and then removes their rows, so the names stay
    // pasteable.
    m_entries->RemoveSelectedRows();
}

void CKnobListEditor::OnCopy()
{
    SetKnobNameClipboard(m_entries->SelectedNames());
    // Refreshes the command states so Paste becomes enabled as soon as the clipboard fills.
    m_router.Update();
}

void CKnobListEditor::OnPaste()
{
    // Every clipboard name is appended after the last row; the clipboard stays filled, so pasting
    // again appends the names again.
    m_entries->AppendNames(KnobNameClipboard());
}

void CKnobListEditor::OnDelete()
{
    m_entries->RemoveSelectedRows();
}

void CKnobListEditor::ToggleKind(int kind)
{
    // The check rule set in BuildCommands reads this flag, so the toolbar button follows the pane.
    m_show[kind] = !m_show[kind];
    m_names->ShowKind(kind, m_show[kind]);
}

// --- State -------------------------------------------------------------------------

void CKnobListEditor::WriteBack()
{
    const int count = m_entries->RowCount();
    // Each record goes to its position; a set of positions that is not
    // 0..count-1 once each would lose or misplace names, so then the rows' order holds.
    std::vector<int> seen(size_t(count), 0);
    bool permutation = true;
    for (int row = 0; row < count && permutation; ++row) {
        const int index = m_entries->RecordAt(row).index;
        // The loop stops at the first bad index. For example, with count 3 and indices 2, 0, 2,
        // the second 2 finds seen[2] already 1; an index of -1 or 3 fails the range test.
        permutation = index >= 0 && index < count && seen[size_t(index)]++ == 0;
    }
    if (!permutation)
        m_entries->Renumber();
    QStringList entries;
    // The list is prefilled with count empty strings so that each index from 0 to count-1 has a
    // slot to assign.
    for (int i = 0; i < count; ++i)
        entries.append(QString());
    for (int row = 0; row < count; ++row) {
        const CKnobListEntry record = m_entries->RecordAt(row);
        entries[record.index] = record.name;
    }
    m_item.SetEntries(entries);
    // Once the item holds the rows, the editor has no unsaved changes left.
    SetModified(false);
}

void CKnobListEditor::Rebuild()
{
    // Refills the rows from the item's stored entries, replacing whatever the rows showed.
    m_entries->Fill(m_item.Entries());
    SetTitle();
}

QString CKnobListEditor::TitleName() const
{
    return QStringLiteral("\"%1\"").arg(m_item.GetName());
}

// The order is kinds reset, offered names refilled, then the rows' kinds refreshed; all three
// follow the newly chosen generator.
void CKnobListEditor::OnGeneratorChosen()
{
    m_kinds.Reset(DialogBar()->Generator());
    m_names->Fill(*DialogBar()->Generator(), m_show[1], m_show[2], m_show[3]);
    m_entries->RefreshKinds();
}
