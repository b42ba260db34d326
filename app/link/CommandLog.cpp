/*
 * Writes a text log of a generator's commands to a file, flushing after every write so the file
 * stays current. The BeginChars, AppendRaw and AppendChars calls build one line piece by piece.
 */
#include "CommandLog.h"

#include "RegularFile.h"

bool CommandLog::Open(const QString& path)
{
    QString notAFile;
    FILE* stream = RegularFile::OpenForWriting(path, "w", notAFile);
    if (stream == nullptr)
        return false;
    // If the file does not take the stream it holds no handle, so the stream is closed here.
    if (m_file.open(stream, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return true;
    std::fclose(stream);
    return false;
}

void CommandLog::Write(const QByteArray& bytes)
{
    m_file.write(bytes);
    m_file.flush();
}

void CommandLog::WriteLine(const QByteArray& text)
{
    Write(text + '\n');
}

void CommandLog::WritePortError(int code, const QByteArray& text)
{
    Write("Port Error: " + QByteArray::number(code) + '\n' + text + '\n');
}

QByteArray CommandLog::CharForm(unsigned char c)
{
    // Only ASCII letters and digits: the log must read the same on any locale.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
        return QByteArray(1, char(c));
    // Any other byte becomes its hex value in brackets, with no padding: '-' becomes "(2d)" and a
    // newline "(a)".
    return "(" + QByteArray::number(c, 16) + ")";
}

void CommandLog::BeginChars(const char* heading)
{
    Write("\n" + QByteArray(heading) + "\"");
}

void CommandLog::AppendRaw(const char* text)
{
    Write(QByteArray(text));
}

void CommandLog::AppendChars(const QByteArray& bytes)
{
    QByteArray out;
    for (char c : bytes)
        out += CharForm(static_cast<unsigned char>(c));
    Write(out);
}
