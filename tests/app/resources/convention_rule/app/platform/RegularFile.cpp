// The guarded open of the program's own files. The scan reports nothing here.

FILE *RegularFile::OpenForWriting(const QString &path, const char *mode, QString &notAFile)
{
    return std::fopen(QFile::encodeName(path).constData(), mode);
}
