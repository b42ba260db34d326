// One generator's extraction: its memory files over the ISA host port or by
// YMODEM into the staging folder of a FolderSwap, then in place of the old
// ones, all or none. The generator's settings come back on every path.

#include "CArchiveExtractionDlg.h"

#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CommandFailureCapture.h"
#include "CProgressDlg.h"
#include "FolderRecovery.h"
#include "FolderSwap.h"
#include "GeneratorViewHost.h"
#include "MemoryFiles.h"
#include "MessageTarget.h"
#include "Prompts.h"
#include "ResourceIds.h"
#include "SafeFile.h"
#include "StringTable.h"
#include "SystemRecord.h"
#include "ToolResult.h"
#include "YmodemTraceFile.h"
#include "YmodemTransfer.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace {

constexpr double kExtractPkupFrom = 3.0;
constexpr double kExtractNewNamesFrom = 2.349;
constexpr double kExtractDirectoriesFrom = 2.898;
constexpr double kExtractRevision7 = 7.0;
constexpr double kExtractImageFixBelow = 3.07;
constexpr double kExtractListSettleSeconds = 0.5;
constexpr double kExtractAfterTransferSeconds = 2.0;
constexpr int kExtractSize = 8;
constexpr int kExtractBase = 10;

// The files a COM generator is asked for, in the order it sends them.
QStringList ExtractionRequestedFiles(const ExtractItem& item, double version)
{
    QStringList names;
    if (version >= kExtractRevision7) {
        if (item.formats)
            names << (item.allFormats ? "fmtsall.mem" : "format.mem");
        if (item.sequences)
            names << "sequence.mem";
        if (item.images)
            names << "image.mem";
        if (item.knobs)
            names << "dir.mem" << "path.mem";
        if (item.fonts)
            names << (item.allFonts ? "fontsall.mem" : "font.mem");
        if (item.luts)
            names << "lut.mem";
        if (item.bitmaps)
            names << "map.mem";
        if (item.aliases)
            names << "alias.mem";
        if (item.firmware)
            names << "firmware.mem";
        return names;
    }
    const bool newNames = version >= kExtractNewNamesFrom - 1e-9;
    if (item.formats)
        names << (newNames ? "format.mem" : "formats.fmt");
    if (item.images)
        names << (newNames ? "image.mem" : "images.img");
    if (item.sequences)
        names << (newNames ? "sequence.mem" : "sequence.seq");
    if (item.knobs) {
        if (version >= kExtractDirectoriesFrom - 1e-9)
            names << "dir.mem" << "path.mem";
        else
            names << "format.knb" << "image.knb" << "sequence.knb";
    }
    return names;
}

// An extraction replaces every memory file of the folder: those it did not
// bring go too.
QStringList ExtractionStaleNames()
{
    QStringList names;
    for (const char* name : MemoryFileNames)
        names << QLatin1String(name);
    return names;
}

// What failed, then that the folder was kept: a file's writer, a transfer,
// the first command the generator did not take (after a transfer that
// stopped, it tells why), each as far as there is one.
QString ExtractionFault(const QString& fault, const std::optional<CommandFailure>& command, const QString& folder)
{
    QString text = fault;
    if (command) {
        const QString failed = FormatString(IDS_COMMAND_ERROR, {command->command, command->why});
        text = text.isEmpty() ? failed : FormatString(IDS_FILE_CAUSE_WHY, {text, failed});
    }
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(folder));
    return text.isEmpty() ? FormatString(IDS_EXTRACTION_FOLDER_KEPT, {shown})
                          : FormatString(IDS_FOLDER_KEPT_WHY, {text, shown});
}

// What a killed extraction or conversion left in the folder is mended
// first, and the user told once; then the swap's staging folder is made.
// A folder that cannot be mended holds what the kill left: not as it was.
CArchiveExtractionDlg::Outcome ExtractionOpenFolder(QWidget* owner, const QString& folder, FolderSwap& swap,
                                                    QString& why)
{
    if (!RecoverFolder(owner, folder, &why))
        return CArchiveExtractionDlg::Outcome::Changed;
    return swap.Open(&why) ? CArchiveExtractionDlg::Outcome::Done : CArchiveExtractionDlg::Outcome::Kept;
}

} // namespace

CArchiveExtractionDlg::Outcome CArchiveExtractionDlg::Extract(ExtractItem& item, CProgressDlg& progress, QString* why)
{
    CGeneratorView* view = item.view;
    CGenerator* generator = view ? view->GetGenerator() : nullptr;
    if (!generator) {
        if (why != nullptr)
            *why = ExtractionFault({}, std::nullopt, item.folder);
        return Outcome::Kept;
    }
    // Everything arrives in the swap's staging folder first; only a whole
    // set takes the old files' place.
    FolderSwap swap(item.folder);
    QString reason;
    const Outcome opened = ExtractionOpenFolder(this, item.folder, swap, reason);
    if (opened != Outcome::Done) {
        if (why != nullptr)
            *why = reason;
        return opened;
    }
    const QString stagingFolder = swap.Staging();
    // A command the generator did not take is named in the tool's one box
    // when the extraction fails, not in a box of its own.
    CommandFailureCapture failures(generator->Link());

    HostOperation operation(view->Host());
    CGenerator::MakeCurrent(generator);
    generator->QueryVerf();
    QObject* mainWindow = view->Host() ? view->Host()->MessageWindow() : nullptr;
    if (mainWindow)
        SendMessage(mainWindow, WM_GENERATOR_BUSY, 1, ToLParam(view));

    const int size = generator->QuerySize();
    generator->CmdSize(kExtractSize);
    const int base = generator->QueryBase();
    generator->CmdBase(kExtractBase);

    bool done = false;
    bool answering = true;
    bool outputsOff = false;
    switch (generator->GetPortType()) {
    case PortType::Isa: done = ExtractOverCard(item, *generator, stagingFolder, progress, reason); break;
    case PortType::Com:
        done = ExtractOverCom(item, *generator, stagingFolder, progress, reason, answering, outputsOff);
        break;
    default:
        MessageBox(this, PromptText(IDS_EXTRACTION_NO_PORT_TYPE, {generator->GetPortName()}),
                   PromptText(IDS_EXTRACT_ERROR), MB_OK | MB_ICONSTOP);
        break;
    }
    // A generator that stopped answering stops the dialog too; only the
    // user's own Cancel leaves a whole set out.
    const bool stopped = progress.IsCancelled() && progress.CancelPressed();
    QString swapped;
    done = done && !stopped && swap.Commit(ExtractionStaleNames(), &swapped);

    progress.SetStatus(IDC_STATUS2, LoadString(done ? IDS_EXTRACTION_COMPLETED : IDS_EXTRACTION_FAILED_CLEANUP));
    const auto putBack = [generator, size, base] {
        generator->CmdSize(size);
        generator->CmdBase(base);
        generator->CmdAllu();
    };
    if (answering)
        putBack();
    else
        generator->CloseAfterReconnect(putBack);
    if (mainWindow && view)
        SendMessage(mainWindow, WM_GENERATOR_BUSY, 0, ToLParam(view));
    if (done)
        return Outcome::Done;
    if (stopped)
        return Outcome::Stopped;
    if (!swapped.isEmpty()) {
        // The set was whole; putting it in place failed, and says what became of the folder.
        if (why != nullptr)
            *why = swapped;
        return swap.OldFilesAside() ? Outcome::Changed : Outcome::Kept;
    }
    if (why != nullptr) {
        *why = ExtractionFault(swap.Shown(reason), failures.Take(), item.folder);
        if (outputsOff)
            *why = FormatString(IDS_EXTRACTION_OUTPUTS_OFF, {*why, item.root->text(0)});
    }
    return Outcome::Kept;
}

bool CArchiveExtractionDlg::ExtractOverCard(ExtractItem& item, CGenerator& generator, const QString& staging,
                                            CProgressDlg& progress, QString& why)
{
    // A file that failed says why in the extraction's one box.
    const auto taken = [&why](const ToolResult& result) {
        if (!result.Done() && result.box)
            why = result.box->text.Resolve();
        return result.Done();
    };
    if (!taken(generator.ExtractSystemFile(staging, &progress)))
        return false;
    const double version = generator.GetFirmwareVersion();
    if (version >= kExtractPkupFrom)
        generator.CmdPkup();
    // An unchecked kind is skipped; the chain goes on with the next.
    if (item.formats && !taken(generator.ExtractFormatMemory(staging, &progress)))
        return false;
    if (item.images && !taken(generator.ExtractImageMemory(staging, &progress)))
        return false;
    if (item.sequences && !taken(generator.ExtractSequenceMemory(staging, &progress)))
        return false;
    if (item.knobs) {
        const bool directories = version >= kExtractDirectoriesFrom - 1e-9;
        if (!taken(directories ? generator.ExtractDirAndPath(staging, &progress)
                               : generator.ExtractKnobFiles(staging, &progress)))
            return false;
    }
    return true;
}

bool CArchiveExtractionDlg::ExtractOverCom(ExtractItem& item, CGenerator& generator, const QString& staging,
                                           CProgressDlg& progress, QString& why, bool& answering, bool& outputsOff)
{
    const bool outputs = generator.QueryOutgOn();
    if (outputs) {
        generator.CmdOutg(0);
        generator.CmdAllu();
    }
    const double version = generator.GetFirmwareVersion();
    const QStringList names = ExtractionRequestedFiles(item, version);
    bool done = false;
    bool started = false;
    {
        YmodemTraceFile trace(QStringLiteral("extract.data"));
        bool ready = true;
        if (version < kExtractRevision7) {
            progress.SetStatus(IDC_STATUS2, LoadString(IDS_EXTRACTION_WORKING));
            ready = SafeFile::WriteWhole(staging + QStringLiteral("system.sys"), SystemRecord::ForRevision(version).Bytes(),
                                         &why);
            generator.Delay(kExtractListSettleSeconds);
        }
        if (ready) {
            generator.FlushPort();
            QString list;
            for (const QString& name : names)
                list += name + QLatin1Char(' ');
            if (generator.CmdYmdo(list)) {
                started = true;
                const YmodemTransfer::Received transfer = generator.YmodemReceive(staging, &progress);
                const int received = transfer.files;
                why = transfer.writeFailure;
                // Exactly the files asked for, not just as many.
                QStringList got = QDir(staging).entryList(QDir::Files, QDir::Name);
                got.removeAll(QStringLiteral("system.sys"));
                QStringList wanted = names;
                wanted.sort();
                done = received == names.size() && got == wanted;
                // Why, when no file failed to be written: too few came, or others.
                if (!done && why.isEmpty()) {
                    why = received < names.size()
                              ? FormatString(IDS_EXTRACTION_TRANSFER_STOPPED,
                                             {QString::number(received), QString::number(names.size())})
                              : FormatString(IDS_EXTRACTION_WRONG_FILES, {item.root->text(0), got.join(QLatin1Char(' ')),
                                                                          names.join(QLatin1Char(' '))});
                    if (!transfer.stopped.isEmpty())
                        why = FormatString(IDS_FILE_CAUSE_WHY, {why, transfer.stopped});
                }
            }
        }
    }
    if (done && item.images && version > kExtractNewNamesFrom && version < kExtractImageFixBelow) {
        progress.SetStatus(IDC_STATUS2, LoadString(IDS_EXTRACTION_FIXING_IMAGES));
        // These builds leave the table's final 0 off: put it back, whole or not at all.
        const QString images = staging + QStringLiteral("image.mem");
        constexpr qint64 kLargestImageFile = 1 << 20;
        QByteArray bytes;
        if (QFile::exists(images))
            done = SafeFile::ReadWhole(images, kLargestImageFile, bytes, &why) == SafeFile::Read::Yes
                   && SafeFile::WriteWhole(images, bytes + QByteArray(1, '\0'), &why);
    }
    // A transfer that failed may leave the generator at its commands, with
    // the receiver's requests or abort on its command line, or silent: it
    // is brought back before its outputs are, and they wait for a reconnect
    // when it does not answer.
    answering = !started || done || generator.RegainCommands();
    if (!answering) {
        outputsOff = outputs;
        if (outputs)
            generator.CloseAfterReconnect([&generator] { generator.CmdOutg(1); });
        return done;
    }
    generator.Delay(kExtractAfterTransferSeconds);
    if (outputs)
        generator.CmdOutg(1);
    return done;
}
