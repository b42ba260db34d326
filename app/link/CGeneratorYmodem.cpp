// The YMODEM entry points of a connection: each runs a YmodemTransfer over it.

#include "CGenerator.h"

FILE* g_pYmodemTrace = nullptr;

YmodemTransfer::Sent CGenerator::YmodemSend(const QList<YmodemTransfer::Outgoing>& files, CProgressDlg* progress,
                                            YmodemTransfer::Ending ending)
{
    return YmodemTransfer(*this, progress).Send(files, ending);
}

YmodemTransfer::Received CGenerator::YmodemReceive(const QString& folder, CProgressDlg* progress)
{
    return YmodemTransfer(*this, progress).Receive(folder);
}
