// The YMODEM members of a connection: each runs a YmodemTransfer over it.

#include "CGenerator.h"

#include "YmodemTransfer.h"

FILE* g_pYmodemTrace = nullptr;

bool CGenerator::YmodemSend(const QStringList& paths, CProgressDlg* progress, QString& error)
{
    const YmodemTransfer::Sent sent = YmodemTransfer(*this, progress).Send(paths);
    error = sent.error;
    return sent.whole;
}

int CGenerator::YmodemReceive(const QString& folder, CProgressDlg* progress)
{
    return YmodemTransfer(*this, progress).Receive(folder).files;
}

int CGenerator::YmodemReceiveBlock(int expected)
{
    return YmodemTransfer(*this, nullptr).ReceiveBlock(expected);
}

void CGenerator::YmodemAbort()
{
    YmodemTransfer(*this, nullptr).Abort();
}

bool CGenerator::YmodemShowStatus(int kind, long count, const QString& text, CProgressDlg* progress)
{
    return YmodemTransfer(*this, progress).ShowStatus(kind, count, text);
}

bool CGenerator::WaitForByte(int seconds, int& byte)
{
    return YmodemTransfer(*this, nullptr).WaitForByte(seconds, byte);
}

bool CGenerator::YmodemBuildHeader(const QByteArray& name, FILE* file)
{
    return YmodemTransfer(*this, nullptr).BuildHeader(name, file);
}

bool CGenerator::YmodemReadBlock(int length, FILE* file)
{
    return YmodemTransfer(*this, nullptr).ReadBlock(length, file);
}
