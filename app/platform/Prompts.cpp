/*
 * Routes message boxes, file, folder and print dialogs and modal dialogs through one Prompter: the
 * free functions build a request with its owner window, start folder and resolved texts, and hand
 * it to CurrentPrompter(), which is QtPrompter unless InstallPrompter set another. Message boxes
 * take MB_ flag words and answer with ID codes, which QtPrompter translates to and from
 * QMessageBox buttons and icons. File filters arrive as "|"-separated description and pattern
 * pairs and are rebuilt in Qt's ";;" form. The last folder the user chose is kept between calls
 * and starts the next dialog that names no existing folder.
 */
#include "Prompts.h"

#include "StringTable.h"
#include "UserWindow.h"
#include "WindowCaption.h"

#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The dialogs a user sees.
class QtPrompter final : public Prompter {
public:
    int Message(const MessageRequest &request) override;
    FileResult File(const FileRequest &request) override;
    QString Folder(const FolderRequest &request) override;
    int Modal(QDialog &dialog) override;
    bool OpenDocument(DocumentKind kind, const QString &path) override;
    std::unique_ptr<QPrinter> Print(const PrintRequest &request) override;
};

// The prompter a test installed in place of the Qt dialogs. A global: the
// program has one prompt service, which every box goes through.
Prompter *g_installedPrompter = nullptr;

// An ID with no Qt counterpart gives NoButton.
QMessageBox::StandardButton QtButton(int id)
{
    switch (id) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    case IDNO: return QMessageBox::No;
    default: return QMessageBox::NoButton;
    }
}

QMessageBox::Icon QtIcon(unsigned flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Closing a box with Escape or its title bar gives Cancel where the box has
// one, as the original did; a box without Cancel gives its only safe answer.
int EscapeAnswer(const QList<int> &buttons)
{
    // Yes/No gives No, Abort/Retry/Ignore gives Abort as its first, OK alone gives OK; an empty
    // list, which MessageBoxButtons never yields, gives OK.
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons.contains(IDNO))
        return IDNO;
    return buttons.isEmpty() ? IDOK : buttons.first();
}

int QtPrompter::Message(const MessageRequest &request)
{
    const QList<int> ids = MessageBoxButtons(request.flags);
    QMessageBox box(QtIcon(request.flags), request.caption, request.text, QMessageBox::NoButton,
                    request.parent);
    for (int id : ids)
        box.addButton(QtButton(id));
    // MB_DEFMASK holds the default button's position from bit 8 up: MB_DEFBUTTON2 gives index 1,
    // the second of ids; a position past the last button leaves Qt's own default.
    const int defaultIndex = int((request.flags & MB_DEFMASK) >> 8);
    if (defaultIndex < ids.size())
        box.setDefaultButton(QtButton(ids[defaultIndex]));
    // Escape then clicks this button, so clickedButton below names it.
    box.setEscapeButton(box.button(QtButton(EscapeAnswer(ids))));
    if (request.flags & (MB_SYSTEMMODAL | MB_TASKMODAL))
        box.setWindowModality(Qt::ApplicationModal);
    FitCaption(box);
    box.exec();
    for (int id : ids) {
        if (box.clickedButton() == box.button(QtButton(id)))
            return id;
    }
    // No clicked button matched one of ids: answered as Escape would be.
    return EscapeAnswer(ids);
}

QString WithoutWildcard(QString extension)
{
    if (extension.startsWith(QLatin1String("*.")))
        extension.remove(0, 2);
    return extension;
}

FileResult QtPrompter::File(const FileRequest &request)
{
    QFileDialog dialog(request.parent, request.title, request.folder);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save       ? QFileDialog::AnyFile
                       : request.multiple ? QFileDialog::ExistingFiles
                                          : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
    const QStringList filters = QtFileFilter(request.filter).split(QStringLiteral(";;"), Qt::SkipEmptyParts);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // filterIndex counts from 1; 0 or a number past the last filter falls back to the first.
        dialog.selectNameFilter(filters.value(request.filterIndex - 1, filters.first()));
    }
    // Qt takes the suffix without "*.": "*.txt" becomes "txt".
    dialog.setDefaultSuffix(WithoutWildcard(request.defaultExtension));
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    FileResult result;
    // Cancelled, or with a chosen filter not found in the list, the caller's filterIndex comes
    // back unchanged.
    result.filterIndex = request.filterIndex;
    if (dialog.exec() != QDialog::Accepted)
        return result;
    result.accepted = true;
    result.paths = dialog.selectedFiles();
    const qsizetype chosen = filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        result.filterIndex = int(chosen) + 1;
    return result;
}

QString QtPrompter::Folder(const FolderRequest &request)
{
    return QFileDialog::getExistingDirectory(request.parent, request.title, request.folder);
}

int QtPrompter::Modal(QDialog &dialog)
{
    const int code = dialog.exec();
    if (code == QDialog::Accepted)
        return IDOK;
    // Accepted and Rejected become IDOK and IDCANCEL; any other code the dialog passed to done()
    // comes back as it is.
    return code == QDialog::Rejected ? IDCANCEL : code;
}

bool QtPrompter::OpenDocument(DocumentKind, const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::unique_ptr<QPrinter> QtPrompter::Print(const PrintRequest &request)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // No printer installed: the dialog offers only a PDF file, and would
    // offer the home folder itself as its name.
    if (printer->outputFormat() == QPrinter::PdfFormat && printer->outputFileName().isEmpty())
        printer->setOutputFileName(request.pdfFile);
    QPrintDialog dialog(printer.get(), request.parent);
    // setMinMax bounds the pages the user may enter; setFromTo fills the range shown at first.
    dialog.setMinMax(request.minPage, request.maxPage);
    dialog.setFromTo(request.fromPage, request.toPage);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return printer;
}

QString QtFilterEntry(const QString &description, QString patterns)
{
    // "*.a;*.b" becomes "*.a *.b", Qt's separator for several patterns in one filter.
    patterns.replace(u';', u' ');
    if (description.contains(u'(' + patterns + u')'))
        return description;
    return description + QStringLiteral(" (") + patterns + u')';
}

} // namespace

// For a prompter that does not override Print: no printer, as if the dialog were cancelled.
std::unique_ptr<QPrinter> Prompter::Print(const PrintRequest &)
{
    return nullptr;
}

QList<int> MessageBoxButtons(unsigned flags)
{
    // Buttons in display order; a type not listed, MB_OK among them, gives OK alone.
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

QString PromptText::Resolve() const
{
    // An id of 0 means the text is given literally; otherwise the string table entry is formatted
    // with args.
    return id != 0 ? FormatString(id, args) : text;
}

// The program's own boxes and dialogs, unless a test installed a prompter.
Prompter &CurrentPrompter()
{
    static QtPrompter g_qtPrompter;
    return g_installedPrompter ? *g_installedPrompter : g_qtPrompter;
}

void InstallPrompter(Prompter *p)
{
    // nullptr brings back the Qt dialogs.
    g_installedPrompter = p;
}

QString QtFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList entries;
    // Parts are read two at a time until an empty description: "Text (*.txt)|*.txt|All|*.*||"
    // splits into "Text (*.txt)", "*.txt", "All", "*.*", "", "" and gives "Text (*.txt);;All
    // (*.*)", the first kept as it is since it already holds "(*.txt)". An odd part left over is
    // dropped.
    for (qsizetype i = 0; i + 1 < parts.size() && !parts[i].isEmpty(); i += 2)
        entries.append(QtFilterEntry(parts[i], parts[i + 1]));
    return entries.join(QStringLiteral(";;"));
}

int AfxMessageBox(const PromptText &text, unsigned flags)
{
    return MessageBox(nullptr, text, PromptText(), flags);
}

int MessageBox(QWidget *parent, const PromptText &text, const PromptText &caption, unsigned flags)
{
    const UserWindowReturn back;
    MessageRequest request;
    request.parent = PromptOwner(parent);
    request.textId = text.id;
    request.captionId = caption.id;
    request.text = text.Resolve();
    request.caption = caption.Resolve();
    if (request.caption.isEmpty())
        request.caption = LoadString(IDS_APP_TITLE);
    request.flags = flags;
    return CurrentPrompter().Message(request);
}

namespace {

// The folder of the last file or folder the user chose, for a dialog that
// names none of its own.
QString &LastFolderUsed()
{
    static QString g_lastFolderUsed;
    return g_lastFolderUsed;
}

bool IsFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

// A dialog given no folder would start in the working directory, which is
// wherever the program happened to be started; one given a folder that does
// not exist takes its last part for the file name.
QString StartFolder(const QString &folder)
{
    // The folder asked for, then the last one chosen, then Documents, then home; a path that names
    // a file or nothing is passed over.
    if (IsFolder(folder))
        return folder;
    if (IsFolder(LastFolderUsed()))
        return LastFolderUsed();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (IsFolder(documents))
        return documents;
    return QDir::homePath();
}

FileResult PromptForFile(const FileRequest &request)
{
    const UserWindowReturn back;
    FileRequest started = request;
    started.parent = PromptOwner(request.parent);
    started.folder = StartFolder(request.folder);
    // A literal title wins over titleId.
    if (request.titleId != 0 && request.title.isEmpty())
        started.title = LoadString(request.titleId);
    FileResult result = CurrentPrompter().File(started);
    // Only the first path's folder is remembered.
    if (result.accepted && !result.paths.isEmpty())
        LastFolderUsed() = QFileInfo(result.paths.first()).absolutePath();
    return result;
}

QString BrowseForFolder(const FolderRequest &request)
{
    const UserWindowReturn back;
    FolderRequest started = request;
    started.parent = PromptOwner(request.parent);
    started.folder = StartFolder(request.folder);
    QString chosen = CurrentPrompter().Folder(started);
    // An empty result is a cancelled dialog and leaves the remembered folder as it was.
    if (!chosen.isEmpty())
        LastFolderUsed() = chosen;
    return chosen;
}

namespace {

// While a dialog runs it belongs to the window the user works in; its
// maker's parent comes back afterwards, which may be the one to delete it.
class DialogOwnerScope {
public:
    explicit DialogOwnerScope(QDialog &dialog) : m_dialog(dialog), m_parent(dialog.parentWidget())
    {
        QWidget *owner = PromptOwner(m_parent);
        m_moved = owner != m_parent;
        if (m_moved)
            m_dialog.setParent(owner, m_dialog.windowFlags());
    }
    ~DialogOwnerScope()
    {
        if (m_moved)
            m_dialog.setParent(m_parent, m_dialog.windowFlags());
    }
    DialogOwnerScope(const DialogOwnerScope &) = delete;
    DialogOwnerScope &operator=(const DialogOwnerScope &) = delete;

private:
    QDialog &m_dialog;
    // A QPointer: if the parent is deleted while the dialog runs, the restore sets a null parent
    // instead of a dangling one.
    QPointer<QWidget> m_parent;
    bool m_moved = false;
};

} // namespace

int DoModal(QDialog &dialog)
{
    const UserWindowReturn back;
    const DialogOwnerScope owner(dialog);
    FitCaption(dialog);
    // The owner scope is made before the prompter runs the dialog and undone when DoModal returns,
    // after the answer is read.
    return CurrentPrompter().Modal(dialog);
}

std::unique_ptr<QPrinter> PromptForPrinter(const PrintRequest &request)
{
    const UserWindowReturn back;
    PrintRequest started = request;
    started.parent = PromptOwner(request.parent);
    QString name = request.documentName.trimmed();
    // A "/" would turn the name into a path into a subfolder: "Run 3/4" becomes "Run 3_4.pdf".
    name.replace(u'/', u'_');
    if (name.isEmpty())
        name = QStringLiteral("print");
    // StartFolder with no folder gives the last folder chosen, else Documents, else home.
    started.pdfFile = QDir(StartFolder({})).filePath(name + QStringLiteral(".pdf"));
    return CurrentPrompter().Print(started);
}

bool OpenInTextEditor(const QString &path)
{
    return CurrentPrompter().OpenDocument(DocumentKind::TextEditor, path);
}

bool OpenHelp(const QString &helpFile)
{
    return CurrentPrompter().OpenDocument(DocumentKind::Help, helpFile);
}
