// A tool window: its boxes are its own. Each line that breaks a rule ends
// in a comment saying which; the scan must report exactly those lines.

namespace {

constexpr qint64 kLargestChunk = 64 * kMebibyte;

} // namespace

void CExampleToolDlg::OnSave()
{
    if (!m_generator)
        MessageBox(this, PromptText(IDS_NO_GENERATOR), PromptText(IDS_ERROR), MB_OK);
    QFile out(m_path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate); // breaks: write
    QFile copy(m_path);
    copy.open(QIODevice::ReadWrite); // breaks: write
    FILE *f = std::fopen(QFile::encodeName(m_path).constData(), "wb"); // breaks: write
    FILE *g = fopen(m_path.toLocal8Bit().constData(), "a"); // breaks: write
    FILE *h = fopen(m_path.toLocal8Bit().constData(), "r+b"); // breaks: write
    FILE *in = std::fopen(QFile::encodeName(m_path).constData(), "rb");
    std::ofstream stream(m_path.toStdString()); // breaks: write
    const int fd = ::open(m_path.toLocal8Bit().constData(), O_CREAT | O_TRUNC | O_WRONLY, 0644); // breaks: write
    const int rd = ::open(m_path.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
    QString notAFile;
    FILE *log = RegularFile::OpenForWriting(LogPath(), "w", notAFile);
    QFile wrapped;
    wrapped.open(log, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle);
    QBuffer buffer(&m_bytes);
    buffer.open(QIODevice::WriteOnly);
    SafeFile::WriteWhole(m_path, buffer.data(), &notAFile);
    // A mode or flags kept in a variable are read where the variable gets them.
    const auto mode = QIODevice::WriteOnly;
    QFile kept(m_path);
    kept.open(mode); // breaks: write
    QIODevice::OpenMode appending = QIODevice::ReadOnly;
    appending |= QIODevice::Append;
    kept.open(appending); // breaks: write
    const QIODevice::OpenMode readMode = QIODevice::ReadOnly | QIODevice::Text;
    kept.open(readMode);
    const int flags = O_WRONLY | O_CREAT;
    const int wd = ::open(m_path.toLocal8Bit().constData(), flags, 0644); // breaks: write
    const int readFlags = O_RDONLY | O_CLOEXEC;
    const int rd2 = ::open(m_path.toLocal8Bit().constData(), readFlags);
    kept.open(ModeFor(m_kind)); // breaks: write
    kept.open(ReadMode());
}

QIODevice::OpenMode CExampleToolDlg::ReadMode()
{
    return QIODevice::ReadOnly;
}

// A mode from the caller: the scan cannot tell it is read-only.
void CExampleToolDlg::Reopen(QIODevice::OpenMode how)
{
    m_file.open(how); // breaks: write
}

void CExampleToolDlg::OnOpen()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray head = file.read(kHeaderBytes);
    const QByteArray block = file.read(64 * 1024);
    // A read of a count no piece comes near reads the file whole.
    const QByteArray most = file.read(1 << 30); // breaks: read
    const QByteArray chunk = file.read(kLargestChunk); // breaks: read
    const QByteArray all = file.read(std::numeric_limits<qint64>::max()); // breaks: read
    char buffer[16];
    file.read(buffer, qint64(kHeaderBytes));
    const QByteArray whole = file.read(file.size()); // breaks: read
    uchar *mapped = file.map(0, file.size()); // breaks: read
    std::ifstream in(m_path.toStdString(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}; // breaks: read
    QProcess process;
    process.start(QStringLiteral("convert"), {m_path});
    const QByteArray picture = process.readAll();
    const QByteArray line = file.readLine(kLongestLine);
    file.copy(m_path + ".bak"); // breaks: read
    const QPixmap piece = m_strip.copy(0, 0, 16, 16);
    QByteArray bytes;
    SafeFile::ReadWhole(m_path, kLargestFile, bytes, &m_why);
}

void CExampleToolDlg::SetLut(CGenerator &gen, const std::vector<uint32_t> &lut)
{
    gen.CmdLute();
    for (size_t i = 0; i < lut.size(); ++i) { // breaks: loop
        m_progress->SetStatus(IDC_STATUS2, QString::number(i));
        gen.CmdRgbwColor(int(i), lut[i]);
    }
    // The boards one after the other: both loops are one finding, at the outer.
    for (int board = 0; board < 3; ++board) // breaks: loop
        for (int line = 0; line < 2; ++line)
            gen.SendCommandLine(Line(board, line));
    do { // breaks: loop
        gen.Delay(0.5);
    } while (!gen.QueryReady());
    gen.RunCommands(m_progress, [&](CommandJob &job) {
        for (size_t i = 0; i < lut.size(); ++i) {
            job.Status(QString::number(i));
            gen.CmdRgbwColor(int(i), lut[i]);
        }
    });
    // Jobs in a loop: a hand-off a job, the dialog polled between them.
    for (int first = 0; first < 256; first += 16) {
        gen.RunCommands(m_progress, [&](CommandJob &) {
            for (int i = first; i < first + 16; ++i)
                gen.CmdRgbwColor(i, lut[size_t(i)]);
        });
        if (m_progress->IsCancelled())
            break;
    }
    for (const std::vector<CommandLine> &lines : m_batches)
        gen.SendCommandLines(lines, m_progress);
}
