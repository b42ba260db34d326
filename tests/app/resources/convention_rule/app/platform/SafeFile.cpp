// The one writer and the one reader: they open files themselves. The scan
// reports nothing here.

bool SafeFile::WriteWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    const int fd = ::open(Temporary(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    QSaveFile unused(path);
    return fd >= 0 && WriteAll(fd, bytes, why);
}

SafeFile::Read SafeFile::ReadWhole(const QString &path, qint64 maxBytes, QByteArray &bytes, QString *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxBytes)
        return Read::NotOpened;
    bytes = file.readAll();
    return Read::Yes;
}
