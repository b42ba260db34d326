// A workflow of the link: it reports up and sends its commands as jobs.
// Each line that breaks a rule ends in a comment saying which; the scan
// must report exactly those lines.

namespace {

void ShowFailure(const PromptText &text)
{
    MessageBox(nullptr, text, PromptText(IDS_ERROR), MB_OK); // breaks: box
}

// Called only from inside a job: its loop is part of that job.
void SendRegions(CGenerator &g, const std::vector<Region> &regions)
{
    for (const Region &r : regions)
        g.CmdRegn(r.start, r.words);
}

} // namespace

bool CGenerator::UploadTable(const std::vector<uint32_t> &words, CProgressDlg *progress)
{
    // One hand-off to the port thread a command.
    for (size_t i = 0; i < words.size(); ++i) { // breaks: loop
        CmdTabl(int(i), words[i]);
        if (!LastCommandSucceeded())
            return false;
    }
    int n = 0;
    while (n < 3 && QueryBusy()) // breaks: loop
        ++n;
    // One job: the loop runs whole on the port thread.
    RunCommands(progress, [&](CommandJob &job) {
        for (size_t i = 0; i < words.size(); ++i) {
            job.Status(QString::number(i));
            CmdTabl(int(i), words[i]);
        }
    });
    std::vector<Region> regions;
    RunCommands(progress, [&](CommandJob &) { SendRegions(*this, regions); });
    return !IsHalted();
}

bool CGenerator::ReadTable(std::vector<uint32_t> &words)
{
    const QString path = TablePath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll(); // breaks: read
    words.assign(bytes.size() / 4, 0);
    if (!QFile::copy(path, path + ".bak")) // breaks: read
        ShowFailure(PromptText(IDS_CANNOT_OPEN, {path}));
    return true;
}

void CGenerator::RetryVersion()
{
    // convention-rule-ok: each attempt goes even after a failed one, which a job would not send
    for (int attempt = 0; attempt < 3 && QueryVerf() == 0; ++attempt)
        Delay(1.0);
}

// A dialog made or run in the link: its window asks, and hands over the answer.
int CGenerator::AskRate()
{
    QDialog d; d.exec(); // breaks: box
    auto *ask = new CBaudRateDlg(nullptr); // breaks: box
    ask->show(); // breaks: box
    std::unique_ptr<CSelectPortDlg> port = std::make_unique<CSelectPortDlg>(nullptr); // breaks: box
    return RunDialog(*port);
}

int CGenerator::RunDialog(QDialog &dialog)
{
    return dialog.exec(); // breaks: box
}

// A dialog handed in by its window is no box of the link's; a loop's exec is no dialog's.
void CGenerator::Report(CProgressDlg *progress, const CBaudRateDlg &chosen)
{
    progress->SetStatus(IDC_STATUS1, chosen.RateText());
    QEventLoop loop;
    loop.exec();
}
