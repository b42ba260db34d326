/*
 * Builds the frame every item editor stands on. The constructor names the window, makes it delete
 * itself once a close is accepted, and puts a horizontal splitter in the centre. A derived editor
 * then calls AddCommands, AddClipboardCommands, AddMenu and AddToolBar; each registers commands
 * with m_router or hands a menu or toolbar to it. SetModified and the item's own state feed
 * SetTitle, which rebuilds the caption and tells the item when the " * " mark flips. KeepPlacement
 * sizes the window at once, showEvent applies the split, the destructor saves both, and closeEvent
 * lets the item decide whether the window goes.
 */
#include "CEditorFrame.h"

#include "CEditorDialogBar.h"

#include "CGenData.h"
#include "DialogUnits.h"
#include "ScreenPlacement.h"
#include "StringTable.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>

namespace {

// The File menu's commands, in every editor.
const EditorCommand kFileCommands[] = {
    {ID_FILE_SAVE, IDS_EDITOR_MENU_SAVE, "Ctrl+S"},
    {ID_FILE_SAVE_AS, IDS_EDITOR_MENU_SAVE_AS, nullptr},
    {ID_FILE_CLOSE, IDS_EDITOR_MENU_CLOSE, nullptr},
};

// The Edit menu's clipboard commands.
const EditorCommand kClipboardCommands[] = {
    {ID_EDIT_CUT, IDS_EDITOR_MENU_CUT, "Ctrl+X"},
    {ID_EDIT_COPY, IDS_EDITOR_MENU_COPY, "Ctrl+C"},
    {ID_EDIT_PASTE, IDS_EDITOR_MENU_PASTE, "Ctrl+V"},
    {ID_DELETE, IDS_EDITOR_MENU_DELETE, "Del"},
};

} // namespace

CEditorFrame::CEditorFrame(CGenData &item, const QString &objectName, const QString &firstTitle, int menuId)
    : QMainWindow(nullptr), m_item(item)
{
    setObjectName(objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(firstTitle);
    // Set before any AddRows call, so each action the router creates is owned by this window.
    m_router.SetActionOwner(this);
    menuBar()->setObjectName(ControlName(menuId));
    // The splitter is a child of the frame; SetPanes fills it, and the placement applies and saves
    // its split.
    m_splitter = new QSplitter(Qt::Horizontal, this);
    setCentralWidget(m_splitter);
}

CEditorFrame::~CEditorFrame()
{
    // Only a frame that called KeepPlacement saves. The splitter is still alive here, because Qt
    // deletes child widgets only after this destructor body has run.
    if (m_placement)
        m_placement->Save(*this, *m_splitter);
}

// --- Commands ----------------------------------------------------------------------

void CEditorFrame::AddRows(std::span<const EditorCommand> rows, const TipRule &tip)
{
    for (const EditorCommand &command : rows) {
        // Without a tip rule the prompt is the string-table text under the command's own id.
        // CFontEditor passes NoFontTip, so every one of its prompts is empty.
        const QString prompt = tip ? tip(command) : LoadString(unsigned(command.id));
        QAction *action = m_router.Add(command.id, LoadString(command.text), prompt);
        // A command without keys is only registered. One with keys is also added to the window
        // with a window-wide context, so the key works anywhere in it, even if the action sits
        // only in a hidden menu.
        if (!command.keys)
            continue;
        action->setShortcut(QKeySequence(QString::fromLatin1(command.keys)));
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
}

void CEditorFrame::AddCommands(std::span<const EditorCommand> rows, const TipRule &tip)
{
    // The File rows come first, so every editor registers Save, Save As and Close before its own
    // rows, all under the same tip rule.
    AddRows(kFileCommands, tip);
    AddRows(rows, tip);
    // After either request the title is rebuilt, since a save can clear the item's modified state
    // or change its file.
    const auto save = [this](bool as) {
        if (as)
            m_item.RequestSaveAs();
        else
            m_item.RequestSave();
        SetTitle();
    };
    m_router.SetHandler(ID_FILE_SAVE, [save] { save(false); });
    m_router.SetHandler(ID_FILE_SAVE_AS, [save] { save(true); });
    // close() goes through closeEvent, so the item's save question still comes first.
    m_router.SetHandler(ID_FILE_CLOSE, [this] { close(); });
}

void CEditorFrame::AddClipboardCommands(const ClipboardCommands &commands)
{
    AddRows(kClipboardCommands, {});
    // The array binds references to the members of commands, so none of the handlers is copied
    // while the loop runs.
    const std::pair<int, const CommandRouter::Handler &> handlers[] = {
        {ID_EDIT_CUT, commands.cut}, {ID_EDIT_COPY, commands.copy}, {ID_EDIT_PASTE, commands.paste},
        {ID_DELETE, commands.remove}};
    for (const auto &[id, handler] : handlers) {
        // An empty handler gets neither a handler nor an enable rule. CFontEditor passes an empty
        // struct, so all four of its commands are skipped here.
        if (!handler)
            continue;
        m_router.SetHandler(id, handler);
        // Paste's enabled state follows canPaste; Cut, Copy and Delete follow hasSelection.
        m_router.SetEnableRule(id, id == ID_EDIT_PASTE ? commands.canPaste : commands.hasSelection);
    }
}

QMenu *CEditorFrame::AddMenu(const QString &title, std::initializer_list<int> ids)
{
    return m_router.FillMenu(menuBar()->addMenu(title), ids);
}

QMenu *CEditorFrame::AddFileMenu()
{
    return AddMenu(LoadString(IDS_EDITOR_MENU_FILE), {ID_FILE_SAVE, ID_FILE_SAVE_AS, 0, ID_FILE_CLOSE});
}

QToolBar *CEditorFrame::AddToolBar(int id, std::span<const ToolButton> buttons)
{
    QToolBar *bar = m_router.AddToolBar(this, ControlName(id), buttons);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

// --- Bars and panes ----------------------------------------------------------------

void CEditorFrame::AddGeneratorBar(std::function<void()> chosen)
{
    // The break puts the generator bar in a row of its own, below any toolbar added before it.
    addToolBarBreak();
    QToolBar *host = addToolBar(LoadString(IDS_EDITOR_GENERATOR_BAR));
    host->setObjectName(ControlName(ID_EDITOR_BAR));
    host->setMovable(false);
    m_bar = new CEditorDialogBar(host, std::move(chosen));
    host->addWidget(m_bar);
}

void CEditorFrame::OnGeneratorsChanged(int)
{
    // The hint is ignored. Before AddGeneratorBar has run, or in an editor without the bar, m_bar
    // is null and nothing happens.
    if (m_bar)
        m_bar->Fill();
}

void CEditorFrame::SetPanes(QWidget *left, QSize leftSize, QWidget *right, QSize rightSize)
{
    // The panes are sized before being added; the left one is added first, so it takes the
    // splitter's first slot.
    left->resize(leftSize);
    right->resize(rightSize);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
}

void CEditorFrame::KeepPlacement(const EditorSizeKeys &keys, QSize firstSize, int firstSplit)
{
    m_placement.emplace(keys, firstSize, firstSplit);
    // The size is applied now, before the first show. The split waits for showEvent, which
    // reapplies it on every show.
    m_placement->Apply(*this);
}

void CEditorFrame::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The window is placed on screen after the base class has handled the event.
    PlaceOnScreen(*this);
    if (m_placement)
        m_placement->ApplySplit(*m_splitter);
}

// --- Title and closing -------------------------------------------------------------

void CEditorFrame::SetTitle()
{
    const bool marked = TitleModified();
    setWindowTitle(m_item.EditorTitle(TitleName(), marked));
    // The data list's row shows the same state.
    if (marked != m_titleMarked) {
        m_titleMarked = marked;
        m_item.NotifyEditorChanged();
    }
}

bool CEditorFrame::TitleModified() const
{
    return m_item.IsModified();
}

void CEditorFrame::SetModified(bool modified)
{
    m_modified = modified;
    // The title is rebuilt first, then every command's enable and check rule is re-evaluated
    // against the new mark.
    SetTitle();
    UpdateCommands();
}

QWidget *CEditorFrame::Window() const
{
    // Once the close has been agreed this returns nullptr, so the item side no longer sees a
    // window.
    return m_destroyed ? nullptr : const_cast<CEditorFrame *>(this);
}

void CEditorFrame::closeEvent(QCloseEvent *event)
{
    // The flag is read before and after asking the item, so OnDestroyWindow runs only on the close
    // event that sets it, never on a later event for a window already marked destroyed.
    const bool open = !m_destroyed;
    event->setAccepted(m_item.EditorWindowCloses(m_destroyed));
    if (open && m_destroyed)
        OnDestroyWindow();
}
