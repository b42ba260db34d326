// The restore of the checked memory files into the selected generators:
// over the ISA host port a file at a time, over COM in one YMODEM batch.
// Each file is read once and its sums checked again just before the restore;
// those bytes are what goes. The first file that fails ends the restore
// with a box naming it and what went before.

#include "CArchiveRestorationDlg.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CommandFailureCapture.h"
#include "CProgressDlg.h"
#include "GeneratorViewHost.h"
#include "MemoryFileReader.h"
#include "MemoryFiles.h"
#include "MessageTarget.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"
#include "ToolResult.h"
#include "WaitCursor.h"
#include "YmodemTraceFile.h"
#include "YmodemTransfer.h"

#include <QDir>
#include <QListWidget>
#include <QTreeWidget>

#include <optional>

namespace {

constexpr double kRestoreSettleSeconds = 2.0;

} // namespace

bool CArchiveRestorationDlg::ReadChecked(const QStringList& names, QList<QByteArray>& bytes)
{
    bytes.clear();
    for (const QString& name : names) {
        QByteArray file;
        QString why;
        if (SafeFile::ReadWhole(m_dataFolder + name, kMemoryFileMaxBytes, file, &why) != SafeFile::Read::Yes) {
            const QString shown = QDir::toNativeSeparators(m_dataFolder + name);
            MessageBox(this, PromptText(IDS_CANNOT_OPEN, {shown + QStringLiteral("\n\n") + why}),
                       PromptText(IDS_RESTORATION_ERROR), MB_OK | MB_ICONSTOP);
            return false;
        }
        // A revision-7 file must still hold by the scan's own judgement.
        if (!m_r40 && MemoryFileReader(file).Judge() != MemoryFileReader::Verdict::Sound) {
            MessageBox(this, PromptText(IDS_RESTORATION_CHANGED, {name}), PromptText(IDS_RESTORATION_ERROR),
                       MB_OK | MB_ICONSTOP);
            return false;
        }
        bytes << file;
    }
    return true;
}

void CArchiveRestorationDlg::OnRestore()
{
    if (MessageBox(this, PromptText(IDS_RESTORATION_ASK_RESTORE), PromptText(IDS_RESTORATION_ASK_CAPTION),
                   MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < m_generators->topLevelItemCount(); ++i)
        if (m_generators->topLevelItem(i)->isSelected())
            rows << m_generators->topLevelItem(i);
    QList<CGeneratorView*> views;
    for (QTreeWidgetItem* row : rows)
        views << ViewOf(row);
    m_operating = true;
    SetBusy(1);
    CProgressDlg progress(this, true);
    for (int i = 0; i < views.size(); ++i) {
        CGeneratorView* view = views[i];
        if (!view || !view->GetGenerator())
            continue;
        progress.SetStatus(IDC_STATUS1, FormatString(IDS_RESTORATION_RESTORING, {rows[i]->text(0)}));
        WaitCursor wait;
        HostOperation operation(view->Host());
        QObject* mainWindow = view->Host() ? view->Host()->MessageWindow() : nullptr;
        if (mainWindow)
            SendMessage(mainWindow, WM_GENERATOR_BUSY, 1, ToLParam(view));
        const bool restored = Restore(view, progress);
        if (mainWindow && ViewOf(rows[i]) == view)
            SendMessage(mainWindow, WM_GENERATOR_BUSY, 0, ToLParam(view));
        if (!restored)
            break;
    }
    progress.DestroyWindow();
    m_operating = false;
    SetBusy(0);
}

bool CArchiveRestorationDlg::Restore(CGeneratorView* view, CProgressDlg& progress)
{
    CGenerator* generator = view->GetGenerator();
    QString model;
    QString firmware;
    QString serial;
    view->GetIdentity(model, firmware, serial);
    const QString rowText = FormatString(IDS_ARCHIVE_GENERATOR_ROW, {model, generator->GetPortName()});
    const QStringList names = CheckedFiles();
    QList<QByteArray> bytes;
    if (!ReadChecked(names, bytes))
        return false;
    bool restored = false;
    bool answering = true;
    switch (generator->GetPortType()) {
    case PortType::Isa: restored = RestoreOverCard(*generator, rowText, names, bytes, progress); break;
    case PortType::Com: restored = RestoreOverCom(*generator, rowText, names, bytes, progress, answering); break;
    default:
        MessageBox(this, PromptText(IDS_RESTORATION_NO_PORT, {rowText}), PromptText(IDS_RESTORATION_ERROR),
                   MB_OK | MB_ICONSTOP);
        return false;
    }
    // A generator that does not answer is read again once it is reconnected.
    if (!answering)
        return false;
    // What the generator now holds, in its caches and a pane that was scanned.
    generator->RefreshDirectoryList();
    generator->RefreshFormatList();
    generator->RefreshImageList();
    generator->RefreshSequenceList();
    if (view->IsScanned())
        view->ScanGenerator();
    return restored;
}

bool CArchiveRestorationDlg::RestoreOverCard(CGenerator& generator, const QString& rowText, const QStringList& names,
                                             const QList<QByteArray>& bytes, CProgressDlg& progress)
{
    // A file that fails is one box: why (its own words, or the command the
    // generator did not take), then what the generator took before it.
    CommandFailureCapture failures(generator.Link());
    QStringList done;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        const ToolResult result = generator.RestoreMemoryFiles(m_dataFolder, name, bytes[i], &progress);
        if (result.Done()) {
            done << name;
            AddLog(FormatString(IDS_RESTORATION_FILE_DONE, {name, rowText}));
            continue;
        }
        const std::optional<CommandFailure> command = failures.Take();
        QString why = result.box ? result.box->text.Resolve() : QString();
        if (why.isEmpty() && command)
            why = FormatString(IDS_COMMAND_ERROR, {command->command, command->why});
        // Only the user's own Cancel goes without a box.
        const bool stopped = progress.IsCancelled() && progress.CancelPressed();
        AddLog(FormatString(IDS_RESTORATION_FILE_NOT_DONE,
                            {name, rowText, stopped || why.isEmpty() ? LoadString(IDS_RESTORATION_CANCELLED) : why}));
        for (const QString& later : names.mid(i + 1))
            AddLog(FormatString(IDS_RESTORATION_FILE_NOT_SENT, {later, rowText}));
        if (!stopped) {
            const QString kept = FormatString(
                IDS_RESTORATION_FILE_FAILED,
                {name, rowText, done.isEmpty() ? LoadString(IDS_RESTORATION_NONE) : done.join(QLatin1String(", "))});
            MessageBox(this, PromptText(why.isEmpty() ? kept : FormatString(IDS_FILE_CAUSE_WHY, {why, kept})),
                       PromptText(IDS_RESTORATION_ERROR), MB_OK | MB_ICONSTOP);
        }
        return false;
    }
    generator.Delay(kRestoreSettleSeconds);
    return true;
}

bool CArchiveRestorationDlg::RestoreOverCom(CGenerator& generator, const QString& rowText, const QStringList& names,
                                            const QList<QByteArray>& bytes, CProgressDlg& progress, bool& answering)
{
    const bool outputs = generator.QueryOutgOn();
    if (outputs) {
        generator.CmdOutg(0);
        generator.CmdAllu();
    }
    const auto putBack = [&generator, outputs] {
        generator.CmdOutg(outputs ? 1 : 0);
        generator.CmdAllu();
    };
    bool started = false;
    YmodemTransfer::Sent sent;
    {
        YmodemTraceFile trace(QStringLiteral("restore.dat"));
        QList<YmodemTransfer::Outgoing> files;
        for (qsizetype i = 0; i < names.size(); ++i)
            files.append({names[i], bytes[i]});
        started = generator.CmdYmdi();
        if (started)
            sent = generator.YmodemSend(files, &progress);
        else
            generator.ReportPortError();
    }
    // A line for each file: those the generator took, the one the transfer
    // ended at, and those it never reached.
    const QString why = sent.error.isEmpty() ? LoadString(IDS_RESTORATION_CANCELLED) : sent.error;
    for (int i = 0; i < names.size(); ++i) {
        if (i < sent.taken)
            AddLog(FormatString(IDS_RESTORATION_FILE_DONE, {names[i], rowText}));
        else if (i == sent.taken && started)
            AddLog(FormatString(IDS_RESTORATION_FILE_NOT_DONE, {names[i], rowText, why}));
        else
            AddLog(FormatString(IDS_RESTORATION_FILE_NOT_SENT, {names[i], rowText}));
    }
    // A transfer that failed may have left the generator silent, or at its
    // commands with part of a block on its command line: it is brought back
    // first, so that the fault is told once, in the box below, and not again
    // by each command after it.
    answering = !started || sent.whole || generator.RegainCommands();
    if (answering)
        putBack();
    else
        generator.CloseAfterReconnect(putBack);
    if (started && !sent.whole && !sent.error.isEmpty()) {
        const QStringList taken = names.mid(0, sent.taken);
        const QString done = taken.isEmpty() ? LoadString(IDS_RESTORATION_NONE) : taken.join(QLatin1String(", "));
        const QString kept = sent.taken < names.size()
                                 ? FormatString(IDS_RESTORATION_FILE_FAILED, {names[sent.taken], rowText, done})
                                 : FormatString(IDS_RESTORATION_ALL_TAKEN, {rowText, done});
        QString text = FormatString(IDS_RESTORATION_TRANSFER_FAILED, {sent.error, kept});
        if (!answering)
            text = FormatString(IDS_RESTORATION_SILENT, {text, rowText});
        MessageBox(this, PromptText(text), PromptText(IDS_RESTORATION_ERROR), MB_OK | MB_ICONSTOP);
    }
    if (answering)
        generator.Delay(kRestoreSettleSeconds);
    return sent.whole;
}
