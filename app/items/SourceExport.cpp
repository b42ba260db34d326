/*
 * Helpers for exporting an item as source text: a label made from a file name, the date shown in
 * the text, which tests can replace, and a save dialog that writes the text made for the picked
 * file.
 */
#include "SourceExport.h"

#include "CGenData.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"

#include <QDate>
#include <QFileInfo>

namespace {

// The date the exports show; one per program, set only by tests.
std::function<QString()> &SourceDateHook()
{
    static std::function<QString()> g_sourceDateHook;
    return g_sourceDateHook;
}

} // namespace

namespace SourceExport {

QString Label(const QString &fileName)
{
    // Only the part before the first dot is used, lowered, and every character other than a-z, 0-9
    // and underscore becomes an underscore: "My Map.v2" gives my_map, and "3d" gives _3d.
    QString label = fileName.section(QLatin1Char('.'), 0, 0).toLower();
    for (QChar &c : label) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
        if (!plain)
            c = u'_';
    }
    if (label.isEmpty() || label.front().isDigit())
        label.prepend(u'_');
    return label;
}

QString Today()
{
    // A set hook wins; otherwise the local date as MM/dd/yy.
    if (SourceDateHook())
        return SourceDateHook()();
    return QDate::currentDate().toString(QStringLiteral("MM/dd/yy"));
}

void SetDateHook(std::function<QString()> hook)
{
    SourceDateHook() = std::move(hook);
}

bool WriteFile(const QString &path, const QByteArray &text, QString *why)
{
    return SafeFile::WriteWhole(path, text, why);
}

void AskAndWrite(QWidget *parent, const CGenData &item, const Dialog &dialog,
                 const std::function<QByteArray(const QString &fileName)> &text)
{
    FileRequest request;
    request.parent = parent;
    request.save = true;
    request.overwritePrompt = true;
    request.titleId = dialog.titleId;
    request.title = LoadString(dialog.titleId);
    request.filter = LoadString(dialog.filterId);
    request.defaultExtension = QString::fromLatin1(dialog.extension);
    request.folder = item.GetFolder();
    request.fileName = item.GetName().section(QLatin1Char('.'), 0, 0);
    const FileResult chosen = PromptForFile(request);
    // Cancelling writes nothing and shows no message.
    if (!chosen.accepted || chosen.paths.isEmpty())
        return;
    const QString path = chosen.paths.first();
    QString why;
    // The text callback gets only the chosen file's name, without its folder.
    if (!WriteFile(path, text(QFileInfo(path).fileName()), &why))
        MessageBox(parent, PromptText(IDS_MAP_SAVE_FAILED_WHY, {why}), PromptText(dialog.errorCaptionId),
                   MB_OK | MB_ICONWARNING);
}

} // namespace SourceExport
