/*
 * Implements what every data item shares. A table of kinds is looked up by type code, and a
 * registry of editor factories is keyed by run-time class. Each item keeps a weak link to its
 * editor. OpenEditor makes the editor through the factory and keeps both the window (a guarded
 * pointer) and its link. Editor() hands out the link only while the window exists and still
 * reports itself, so renames, flag changes, recalls and generator hints reach only a live editor.
 * Save requests go to the owner as a sent WM_DATA_SAVE whose answer is returned. Change and close
 * news go as WM_DATA_CHANGED and WM_EDITOR_CLOSED messages.
 */
#include "CGenData.h"

#include "Archive.h"
#include "CNameDlg.h"
#include "ItemEditorLink.h"
#include "MessageTarget.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QHash>
#include <QWidget>

IMPLEMENT_SERIAL(CGenData, CObject, VERSIONABLE_SCHEMA | 1)

namespace {

// The WPARAM of WM_DATA_SAVE, telling the owner whether to Save or Save As.
constexpr WPARAM kSave = 0;
constexpr WPARAM kSaveAs = 1;

// FindKind scans this table in order; its type codes are the TypeCode values.
const std::array<DataKind, 6> kKinds = {{
    {CGenData::kFormat, IDS_FORMAT, IDS_FORMAT_EXTENSION, IDS_FILTER_FORMAT},
    {CGenData::kImage, IDS_IMAGE, IDS_IMAGE_EXTENSION, IDS_FILTER_IMAGE},
    {CGenData::kSequence, IDS_SEQUENCE, IDS_SEQUENCE_EXTENSION, IDS_FILTER_SEQUENCE},
    {CGenData::kKnobList, IDS_KNOB_LIST, IDS_KNOB_LIST_EXTENSION, IDS_FILTER_KNOBLIST},
    {CGenData::kPixelMap, IDS_ICON, IDS_ICON_EXTENSION, IDS_FILTER_ICON},
    {CGenData::kFont, IDS_FONT, IDS_FONT_EXTENSION, IDS_FILTER_FONT},
}};

// Each kind's editor, set once at start-up (RegisterProgramDataKinds) or by a test.
QHash<const CRuntimeClass *, CGenData::EditorFactory> &EditorFactories()
{
    // Built on first use, so a registration made during start-up never meets an unbuilt table.
    static QHash<const CRuntimeClass *, CGenData::EditorFactory> g_editorFactories;
    return g_editorFactories;
}

} // namespace

const std::array<DataKind, 6> &CGenData::Kinds()
{
    return kKinds;
}

const DataKind *CGenData::FindKind(int typeCode)
{
    for (const DataKind &kind : kKinds) {
        if (kind.typeCode == typeCode)
            return &kind;
    }
    return nullptr;
}

void CGenData::SetEditorFactory(const CRuntimeClass *kind, EditorFactory factory)
{
    // An empty factory removes the kind's entry, so a test can undo its double; a second factory
    // for the same kind replaces the first.
    if (factory)
        EditorFactories().insert(kind, std::move(factory));
    else
        EditorFactories().remove(kind);
}

CGenData::CGenData(QObject *owner) : m_name(QStringLiteral("Unknown")), m_owner(owner) {}

CGenData::~CGenData()
{
    // When a kind has already called DestroyEditor, the window pointer is null here and the delete
    // does nothing.
    DestroyEditor();
}

void CGenData::Serialize(CArchive &) {}

int CGenData::GetTypeCode() const { return 0; }
QString CGenData::GetTypeName() const { return {}; }
QString CGenData::GetName() const { return m_name; }
QString CGenData::GetCurrentName() const { return m_name; }
QString CGenData::GetFileExtension() const { return {}; }
QString CGenData::GetFileFilter() const { return {}; }
bool CGenData::ImportTokens(CCommandReader &) { return false; }
bool CGenData::ImportLegacyBinary(CArchive &) { return false; }
bool CGenData::ImportCommandLines(QStringList &) { return false; }
// The base writes nothing and reports success, so the failure text stays untouched.
bool CGenData::WriteCommandFile(const QString &, const QString &, QString &) { return true; }
bool CGenData::SendToGenerator(CGenerator *, CProgressDlg *) { return false; }
bool CGenData::RecallFromGenerator(const QString &, CGenerator *, CProgressDlg *) { return false; }
int CGenData::LinesLeftOut() const { return 0; }

void CGenData::StoreObject(CArchive &ar, bool)
{
    ar.WriteObject(this);
}

void CGenData::SetName(const QString &name)
{
    m_name = name;
    // Unlike Rename, this neither marks the item modified nor tells the owner.
    if (ItemEditorLink *editor = Editor())
        editor->ItemRenamed();
}

bool CGenData::Rename()
{
    // Over the editor when one is open: it has the keyboard again after.
    CNameDlg dialog(PromptParent(), m_name);
    // A cancelled dialog leaves the name and the flag as they were.
    if (DoModal(dialog) != IDOK)
        return false;
    m_name = dialog.GetName();
    m_modified = true;
    // Posted, so the owner redraws the item's row after Rename has returned.
    PostMessage(m_owner, WM_DATA_CHANGED, 0, ToLParam(this));
    if (ItemEditorLink *editor = Editor())
        editor->ItemRenamed();
    return true;
}

void CGenData::SetModified(bool modified)
{
    m_modified = modified;
    if (ItemEditorLink *editor = Editor())
        editor->ItemRenamed();
}

bool CGenData::IsModified() const
{
    // A recalled item is modified before its editor opens: the editor's
    // changes add to the flag, they do not hide it.
    const ItemEditorLink *editor = Editor();
    // For example, a recalled item (m_modified true) with a freshly opened, unchanged editor still
    // reports true.
    return m_modified || (editor && editor->HasUnsavedChanges());
}

void CGenData::NotifyEditor(int hint)
{
    if (ItemEditorLink *editor = Editor())
        editor->OnGeneratorsChanged(hint);
}

// --- The editor ------------------------------------------------------------------

QWidget *CGenData::OpenEditor()
{
    if (!IsEditorOpen()) {
        // Deletes an editor whose window still exists but reports itself closed, so two editors of
        // one item never coexist.
        DestroyEditor(); // one that has closed and not gone yet
        // value() gives an empty function for a kind without a factory, and then no editor is
        // made.
        const EditorFactory factory = EditorFactories().value(GetRuntimeClass());
        m_editor = factory ? factory(*this) : nullptr;
        m_editorWindow = m_editor ? m_editor->Window() : nullptr;
    }
    QWidget *window = GetEditor();
    if (window) {
        // Restores a minimised editor and brings an existing one to the front, the same as a new
        // one.
        window->showNormal();
        window->raise();
        window->activateWindow();
    }
    return window;
}

ItemEditorLink *CGenData::Editor() const
{
    // The guarded window is tested first, so m_editor is never used after its window was deleted.
    // A link whose Window() is null counts as closed.
    return m_editorWindow && m_editor->Window() ? m_editor : nullptr;
}

void CGenData::TakeRecalled(const QString &name)
{
    m_name = name;
    m_modified = true;
    if (ItemEditorLink *editor = Editor())
        editor->ItemReloaded();
    // Sent, not posted: the owner has shown the recalled item before TakeRecalled returns.
    SendMessage(m_owner, WM_DATA_CHANGED, 0, ToLParam(this));
}

bool CGenData::IsEditorOpen() const
{
    return Editor() != nullptr;
}

QWidget *CGenData::GetEditor() const
{
    return IsEditorOpen() ? m_editorWindow.data() : nullptr;
}

void CGenData::CloseEditor()
{
    DestroyEditor();
}

void CGenData::DestroyEditor()
{
    QWidget *window = m_editorWindow.data();
    // Both pointers are cleared before the delete, so any code run while the window is destroyed
    // finds Editor() null.
    m_editorWindow = nullptr;
    m_editor = nullptr;
    delete window;
}

bool CGenData::RequestSave()
{
    // Any non-zero answer from the owner counts as saved.
    return SendMessage(m_owner, WM_DATA_SAVE, kSave, ToLParam(this)) != 0;
}

bool CGenData::RequestSaveAs()
{
    return SendMessage(m_owner, WM_DATA_SAVE, kSaveAs, ToLParam(this)) != 0;
}

QWidget *CGenData::PromptParent() const
{
    if (QWidget *editor = GetEditor())
        return editor;
    // qobject_cast yields nullptr for an owner that is gone or is no widget; the prompt then has
    // no parent.
    return qobject_cast<QWidget *>(m_owner.data());
}

bool CGenData::SaveModified(bool named)
{
    if (!IsModified())
        return true;
    // named adds kind and file, e.g. "VGA", "Format" and its path, so two items both named VGA can
    // be told apart.
    const PromptText question = named
                                    ? PromptText(IDS_SAVE_QUESTION_NAMED, {GetCurrentName(), KindText(), GetFileText()})
                                    : PromptText(IDS_SAVE_QUESTION, {GetCurrentName()});
    const int answer =
        MessageBox(PromptParent(), question, PromptText(IDS_SAVE_CAPTION), MB_YESNOCANCEL | MB_ICONQUESTION);
    switch (answer) {
    // A failed or cancelled save returns false, just as Cancel does.
    case IDYES: return RequestSave(); // a failed or cancelled save keeps the caller from losing the edits
    case IDNO: return true;
    // IDCANCEL and any other answer.
    default: return false;
    }
}

void CGenData::NotifyEditorClosed()
{
    PostMessage(m_owner, WM_EDITOR_CLOSED, 0, ToLParam(this));
}

void CGenData::NotifyEditorChanged()
{
    PostMessage(m_owner, WM_DATA_CHANGED, 0, ToLParam(this));
}

bool CGenData::EditorWindowCloses(bool &closed)
{
    // A second close of the same window passes without asking again.
    if (closed)
        return true;
    // Cancel, or a save that fails, keeps the editor.
    if (!SaveModified())
        return false;
    // Set before the owner is told, so a repeated close event cannot post WM_EDITOR_CLOSED twice.
    closed = true;
    NotifyEditorClosed();
    return true;
}

QString CGenData::KindText() const
{
    const QString own = GetTypeName();
    // A kind's own name wins. The table is used only when the kind names none, and an unknown code
    // then yields the empty own name.
    const DataKind *kind = own.isEmpty() ? FindKind(GetTypeCode()) : nullptr;
    return kind ? LoadString(kind->nameId) : own;
}

QString CGenData::GetFileText() const
{
    // The folder alone decides: a file name without a folder still shows as no file.
    return m_folder.isEmpty() ? LoadString(IDS_NO_FILE) : GetFilePath();
}

QString CGenData::EditorTitle(const QString &shownName, bool modified) const
{
    // For example "VGA * /data/vga.fmt" while modified and "VGA  /data/vga.fmt" otherwise, so the
    // path keeps its place.
    return shownName + (modified ? QStringLiteral(" * ") : QStringLiteral("  ")) + GetFileText();
}

void CGenData::SetFolder(const QString &folder)
{
    m_folder = folder;
    // An empty folder stays empty, so a folderless GetFilePath is just the file name.
    if (!m_folder.isEmpty() && !m_folder.endsWith(u'/'))
        m_folder += u'/';
}

void CGenData::SetFilePath(const QString &path)
{
    // For "/data/vga.fmt", slash is 5, giving folder "/data/" and name "vga.fmt". Without a slash,
    // lastIndexOf gives -1, so the folder is empty and the whole path is the name. An empty path
    // clears both.
    const qsizetype slash = path.lastIndexOf(u'/');
    m_folder = path.left(slash + 1);
    m_fileName = path.mid(slash + 1);
}
