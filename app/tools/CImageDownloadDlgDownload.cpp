// The Image Download tool's downloads: the placement check, the serial
// download file by line or stream card (one board, or a plane a board of a
// three-board model), the PCI rows, and the lookup table.
#include "CImageDownloadDlg.h"

#include "AppFolders.h"
#include "CGenerator.h"
#include "CGeneratorView.h"
#include "CProgressDlg.h"
#include "CValueEdit.h"
#include "CardStream.h"
#include "CommandFailureCapture.h"
#include "CommandJob.h"
#include "DialogControls.h"
#include "GeneratorViewHost.h"
#include "MessageTarget.h"
#include "Prompts.h"
#include "RegularFile.h"
#include "ResourceIds.h"
#include "StringTable.h"

#include <QCheckBox>
#include <QLabel>

#include <climits>
#include <memory>
#include <optional>

namespace {

const char *const kBoardFiles[3] = {"RedImg.mem", "GreenImg.mem", "BlueImg.mem"};
constexpr char kSingleBoardFile[] = "ClrImg.mem";
const unsigned kDownloadingBoard[3] = {IDS_IMGDL_DOWNLOADING_RED, IDS_IMGDL_DOWNLOADING_GREEN,
                                       IDS_IMGDL_DOWNLOADING_BLUE};

// Closes a C stream when it goes.
struct FileCloser {
    void operator()(FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using UniqueFile = std::unique_ptr<FILE, FileCloser>;


} // namespace

uint64_t CImageDownloadDlg::SerialPitch(int depth, int screenWidth)
{
    const uint64_t need = uint64_t(std::max(depth, 0)) * uint64_t(std::max(screenWidth, 0)) / 8;
    uint64_t pitch = 128;
    while (pitch < need)
        pitch *= 2;
    return pitch;
}

uint64_t CImageDownloadDlg::BoardPitch(int screenWidth)
{
    return CBitmapReader::PciPitch(screenWidth);
}

CImageDownloadDlg::Placement CImageDownloadDlg::ReadPlacement() const
{
    Placement at;
    at.x = m_x->GetInt();
    at.y = m_y->GetInt();
    at.screenWidth = CValueEdit::LeadingInt(FindControl<QLabel>(this, IDC_IMGDL_SCREEN_WIDTH)->text());
    at.screenHeight = CValueEdit::LeadingInt(FindControl<QLabel>(this, IDC_IMGDL_SCREEN_HEIGHT)->text());
    return at;
}

// The bitmap must lie on the screen, its start must fit the generator's
// command and, on PCI, its last byte the card's window: a block that does
// not would land elsewhere or past the memory.
bool CImageDownloadDlg::CheckPlacement(const Placement &at)
{
    const auto refuse = [this](const PromptText &text) {
        MessageBox(this, text, PromptText(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    };
    const int64_t width = m_reader.width;
    const int64_t height = m_reader.height;
    if (at.x < 0 || at.y < 0 || at.x + width > at.screenWidth || at.y + height > at.screenHeight)
        return refuse(PromptText(IDS_IMGDL_OFF_SCREEN,
                                 {QString::number(width), QString::number(height), QString::number(at.screenWidth),
                                  QString::number(at.screenHeight), QString::number(at.x), QString::number(at.y)}));
    uint64_t start = 0;
    if (m_isPci)
        start = uint64_t(at.y) * BoardPitch(at.screenWidth) + uint64_t(at.x);
    else if (m_multiBoard)
        start = uint64_t(at.x) + BoardPitch(at.screenWidth) * uint64_t(at.y);
    else
        start = SerialPitch(m_generatorDepth, at.screenWidth) * uint64_t(at.y)
            + uint64_t(m_generatorDepth) * uint64_t(at.x) / 8;
    if (start > uint64_t(INT_MAX))
        return refuse(PromptText(IDS_IMGDL_START_TOO_FAR, {QString::number(at.x), QString::number(at.y)}));
    if (m_isPci && !m_reader.FitsPciWindow(at.x, at.y, at.screenWidth))
        return refuse(PromptText(IDS_IMGDL_PAST_WINDOW, {QString::number(at.x), QString::number(at.y)}));
    return true;
}

void CImageDownloadDlg::OnDownload()
{
    CGeneratorView *view = SelectedView();
    if (!view || !view->GetGenerator() || !m_imageLoaded)
        return;
    CGenerator &gen = *view->GetGenerator();
    CGeneratorView::SetCurrentGenerator(&gen);
    if (m_isIsa) {
        MessageBox(this, PromptText(IDS_IMGDL_GPIB_OUT_OF_SERVICE), PromptText(IDS_IMGDL_ISA_CAPTION),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (m_isGpib) {
        MessageBox(this, PromptText(IDS_IMGDL_GPIB_OUT_OF_SERVICE), PromptText(IDS_IMGDL_GPIB_CAPTION),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (!m_isSerial && !m_isPci)
        return;
    if (!CheckPlacement(ReadPlacement()))
        return;
    // The view is busy (no disconnect) and the generator stays while the
    // download runs.
    const QPointer<CGeneratorView> guarded(view);
    SendMessage(m_mainWindow, WM_GENERATOR_BUSY, 1, ToLParam(view));
    m_operating = true;
    {
        HostOperation operation(view->Host());
        Download(view, gen);
    }
    m_operating = false;
    if (guarded)
        SendMessage(m_mainWindow, WM_GENERATOR_BUSY, 0, ToLParam(guarded));
}

void CImageDownloadDlg::Download(CGeneratorView *view, CGenerator &gen)
{
    (void)view;
    if (m_isPci) {
        DownloadPci(gen);
        return;
    }
    // The stream is had before the generator is told to expect data.
    std::unique_ptr<CardStream> card;
    if (!m_useYmodem->isChecked()) {
        card = std::make_unique<CardStream>();
        switch (card->Open()) {
        case CardStream::Opening::Opened: break;
        case CardStream::Opening::NoMemory:
            MessageBox(this, PromptText(IDS_IMGDL_OUT_OF_MEMORY), PromptText());
            return;
        case CardStream::Opening::NoCard:
            MessageBox(this, PromptText(IDS_IMGDL_FAILED), PromptText());
            return;
        }
    }
    // The download stops at its first failure and tells it in one box,
    // naming the command the generator did not take, if that was it.
    CommandFailureCapture failures(gen.Link());
    m_outputsOff = false;
    Failure failure;
    BoardResult result = BoardResult::Done;
    if (!m_multiBoard) {
        result = DownloadSerial(gen, 0, card.get(), failure);
    } else {
        gen.CmdSbnk();
        gen.CmdOutgOn(false, false);
        gen.CmdAllu();
        m_outputsOff = true;
        gen.Delay(0.5);
        for (int board = 0; board < 3 && result == BoardResult::Done; ++board)
            if (m_boards[board]->isChecked())
                result = DownloadSerial(gen, board, card.get(), failure);
        if (result == BoardResult::Done) {
            gen.CmdOutgOn(true, false);
            const bool on = gen.LastCommandSucceeded();
            gen.CmdAllu();
            // Not taken: the last plane's bytes were held on the way and met
            // a generator that had given its download up.
            if (!on || !gen.LastCommandSucceeded()) {
                failure.regain = true;
                result = BoardResult::Failed;
            } else {
                m_outputsOff = false;
                gen.Delay(1.0);
                gen.CmdSbnk();
            }
        }
    }
    if (result == BoardResult::Stopped && failure.cancelled)
        PutBackAfterCancel(gen);
    if (result != BoardResult::Failed)
        return;
    const std::optional<CommandFailure> command = failures.Take();
    ShowFailure(gen, failure, command ? FormatString(IDS_COMMAND_ERROR, {command->command, command->why}) : QString());
    // Put-back commands that failed after the first failure are not told again.
    failures.Take();
}

// The generator is brought back to its commands where it may have left
// them, its outputs go on again (at the reconnect when it does not answer),
// and one box says which board failed, why, and where the outputs stand.
void CImageDownloadDlg::ShowFailure(CGenerator &gen, const Failure &failure, const QString &command)
{
    bool answering = true;
    if (failure.stillTaking) {
        // Whatever went now would be image data to it.
        gen.Link().SetLinkLost(true);
        answering = false;
    } else if (failure.regain) {
        answering = gen.RegainCommands();
    }
    const QString outputs = PutOutputsBack(gen, answering);
    const QString why = failure.why.isEmpty() ? command : failure.why;
    const QString text = m_multiBoard
                             ? FormatString(IDS_IMGDL_BOARD_FAILED,
                                            {LoadString(IDS_IMGDL_RED + unsigned(failure.board)), why, outputs})
                             : FormatString(IDS_IMGDL_DOWNLOAD_FAILED, {why, outputs});
    MessageBox(this, PromptText(text.trimmed()), PromptText(IDS_ERROR), MB_OK | MB_ICONSTOP);
}

QString CImageDownloadDlg::PutOutputsBack(CGenerator &gen, bool answering)
{
    if (!m_outputsOff)
        return {};
    const bool multiBoard = m_multiBoard;
    const auto putBack = [&gen, multiBoard] {
        gen.CmdOutgOn(true, false);
        gen.CmdAllu();
        if (multiBoard) {
            gen.Delay(1.0);
            gen.CmdSbnk(); // it toggles: the next download's turns it on again
        }
    };
    if (answering)
        putBack();
    else
        gen.CloseAfterReconnect(putBack);
    m_outputsOff = false;
    return LoadString(answering ? IDS_IMGDL_OUTPUTS_BACK : IDS_IMGDL_OUTPUTS_AT_RECONNECT);
}

// Cancelled in the middle of an image, the generator waits for the rest of
// it until it gives the download up; then it takes commands again, and its
// outputs and board mode go back as after a failure. Only a generator that
// does not answer then is told of, in one box.
void CImageDownloadDlg::PutBackAfterCancel(CGenerator &gen)
{
    if (!m_outputsOff)
        return;
    constexpr double kGivesUpSeconds = 6.0; // a generator drops a download 5 s after its last byte
    CProgressDlg waiting(this, false);
    waiting.SetStatus(IDC_STATUS1, LoadString(IDS_IMGDL_CANCEL_WAIT));
    gen.Delay(kGivesUpSeconds);
    const bool answering = gen.RegainCommands();
    waiting.DestroyWindow();
    const QString outputs = PutOutputsBack(gen, answering);
    if (!answering)
        MessageBox(this, PromptText(outputs), PromptText(IDS_ERROR), MB_OK | MB_ICONWARNING);
}

CImageDownloadDlg::BoardResult CImageDownloadDlg::DownloadSerial(CGenerator &gen, int board, CardStream *card,
                                                                 Failure &failure)
{
    failure.board = board;
    const QString boardPath = AppDataFile(QLatin1String(m_multiBoard ? kBoardFiles[board] : kSingleBoardFile));
    // Written, then read back from its start through the same stream: a
    // file put in its place meanwhile is never opened.
    QString notAFile;
    UniqueFile file(RegularFile::OpenForWriting(boardPath, "w+", notAFile));
    if (!file) {
        failure.why = FormatString(IDS_CANNOT_OPEN, {notAFile.isEmpty() ? boardPath : notAFile});
        return BoardResult::Failed;
    }
    CProgressDlg progress(this, true);
    progress.SetStatus(IDC_STATUS1, LoadString(IDS_IMGDL_GENERATING));
    progress.SetStatus(IDC_STATUS2, LoadString(IDS_IMGDL_PLEASE_WAIT));
    const Placement at = ReadPlacement();
    const int rowWords = m_reader.WritePlaneFile(file.get(), &progress, m_multiBoard, board);
    // Back at the start before the first command: a generator told to
    // expect data waits for all of it.
    const bool written = std::fflush(file.get()) == 0 && std::fseek(file.get(), 0, SEEK_SET) == 0;
    if (rowWords == 0 || !written) {
        progress.DestroyWindow();
        failure.why = rowWords == 0 ? m_reader.GetFailureText() : FormatString(IDS_CANNOT_OPEN, {boardPath});
        return BoardResult::Failed;
    }
    const int64_t size = m_multiBoard ? int64_t(m_reader.width) * m_reader.height
                                      : int64_t(rowWords) * 4 * m_reader.height;
    progress.SetStatus(IDC_STATUS1, FormatString(m_multiBoard ? kDownloadingBoard[board] : unsigned(IDS_IMGDL_DOWNLOADING_FILE),
                                                 {m_fileName, QString::number(size)}));
    if (m_multiBoard) {
        const uint64_t pitch = BoardPitch(at.screenWidth);
        gen.CmdBdma(int(uint64_t(at.x) + pitch * uint64_t(at.y)), m_reader.width, int(m_reader.height), board);
    } else {
        const uint64_t pitch = SerialPitch(m_generatorDepth, at.screenWidth);
        gen.CmdOutgOn(false, false);
        gen.CmdAllu();
        m_outputsOff = true;
        gen.Delay(0.5);
        gen.CmdBdma(int(pitch * uint64_t(at.y) + uint64_t(m_generatorDepth) * uint64_t(at.x) / 8), rowWords * 4,
                    int(m_reader.height), board);
    }
    const bool blockSet = gen.LastCommandSucceeded();
    gen.CmdSerm(0);
    if (!blockSet || !gen.LastCommandSucceeded()) {
        // It may have taken "SERM DMA" without its answer coming back.
        progress.DestroyWindow();
        failure.regain = true;
        return BoardResult::Failed;
    }
    if (card) {
        if (!card->Send(file.get(), &progress)) {
            progress.DestroyWindow();
            MessageBox(this, PromptText(IDS_IMGDL_FAILED), PromptText());
            return BoardResult::Stopped;
        }
        gen.Delay(0.5);
    } else {
        using End = CGenerator::FileSent::End;
        const CGenerator::FileSent sent = gen.SendFile(file.get(), &progress);
        switch (sent.end) {
        case End::Whole: break;
        case End::Cancelled:
            // The user's: nothing more goes to a generator that still waits
            // for the rest of the image (PutBackAfterCancel).
            progress.DestroyWindow();
            failure.cancelled = true;
            return BoardResult::Stopped;
        case End::GeneratorLeft:
            progress.DestroyWindow();
            failure.why = FormatString(IDS_IMGDL_GENERATOR_LEFT, {QString::number(sent.sent), QString::number(sent.total)});
            failure.regain = true;
            return BoardResult::Failed;
        case End::LineLost:
        case End::Unreadable:
            progress.DestroyWindow();
            failure.why = sent.end == End::Unreadable
                              ? FormatString(IDS_CANNOT_OPEN, {boardPath})
                              : FormatString(IDS_IMGDL_LINE_LOST, {QString::number(sent.sent), QString::number(sent.total),
                                                                   GeneratorLink::LibraryErrorText(gen.Link().LastError())});
            failure.stillTaking = true;
            return BoardResult::Failed;
        }
    }
    if (!m_multiBoard) {
        gen.CmdOutgOn(true, false);
        const bool on = gen.LastCommandSucceeded();
        gen.CmdAllu();
        // Not taken: the image's bytes were held on the way and met a
        // generator that had given its download up.
        if (!on || !gen.LastCommandSucceeded()) {
            progress.DestroyWindow();
            failure.regain = true;
            return BoardResult::Failed;
        }
        m_outputsOff = false;
        gen.Delay(1.0);
        SetLut(gen, progress);
    }
    progress.DestroyWindow();
    return BoardResult::Done;
}

void CImageDownloadDlg::DownloadPci(CGenerator &gen)
{
    const Placement at = ReadPlacement();
    const bool useDma = m_useDma->isChecked();
    CProgressDlg progress(this, false);
    progress.SetStatus(IDC_STATUS1, FormatString(IDS_IMGDL_DOWNLOADING, {m_fileName}));
    progress.SetStatus(IDC_STATUS2, LoadString(IDS_IMGDL_PLEASE_WAIT_DOTS));
    gen.CmdOutgOn(false, false);
    gen.CmdAllu();
    gen.Delay(0.5);
    const bool written = m_reader.WriteToPciMemory(&gen, at.x, at.y, at.screenWidth, at.screenHeight, useDma);
    if (!written && !m_reader.GetFailureText().isEmpty())
        MessageBox(&progress, m_reader.GetFailureText(), PromptText(IDS_ERROR), MB_OK | MB_ICONWARNING);
    // The outputs come back on even after a partial write.
    gen.CmdOutgOn(true, false);
    gen.CmdAllu();
    gen.Delay(1.0);
    if (written && SetLut(gen, progress))
        progress.SetStatus(IDC_STATUS2, LoadString(IDS_IMGDL_FINISHED));
    progress.DestroyWindow();
}

bool CImageDownloadDlg::SetLut(CGenerator &gen, CProgressDlg &progress)
{
    progress.SetStatus(IDC_STATUS1, LoadString(IDS_IMGDL_SETTING_LUT));
    std::vector<uint32_t> lut;
    if (!m_reader.ReadColorTable(lut)) {
        MessageBox(this, PromptText(IDS_IMGDL_NO_LUT), PromptText(IDS_ERROR), MB_OK | MB_ICONWARNING);
        return false;
    }
    // One job on the port thread, each index shown as it goes.
    gen.RunCommands(&progress, [&](CommandJob &job) {
        gen.CmdSlut(0);
        gen.CmdLute();
        gen.CmdLmax(255);
        for (size_t i = 0; i < lut.size(); ++i) {
            job.Status(FormatString(IDS_IMGDL_LUT_INDEX, {QString::number(i)}));
            gen.CmdRgbwColor(int(i), lut[i]);
        }
    });
    return true;
}
