/*
 * Streams a file to the stream card through the kernel driver in blocks of kBlockBytes. Open takes
 * the block buffer and then the card, Send transfers blocks until end of file or a short take, and
 * Close frees both; each driver call goes through LinkRoutines::Run.
 */
#include "CardStream.h"

#include "CProgressDlg.h"
#include "KernelDriverAccess.h"
#include "LinkRoutines.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "ToolLibrary.h"

#include <new>
#include <vector>

CardStream::~CardStream()
{
    Close();
}

CardStream::Opening CardStream::Open()
{
    // Closing first means a second Open releases the earlier card.
    Close();
    try {
        m_block.resize(kBlockBytes);
    } catch (const std::bad_alloc&) {
        return Opening::NoMemory;
    }
    uint32_t card = 0;
    // card stays 0 if the driver does not open or the routine does not run.
    LinkRoutines::Run(0, [&card](ToolLibrary& lib) {
        if (lib.Driver().WinDriverOpen())
            card = lib.Driver().PciCardOpen(true);
    });
    m_card = card;
    m_sent = 0;
    m_blocks = 0;
    if (m_card != 0)
        return Opening::Opened;
    Close();
    return Opening::NoCard;
}

bool CardStream::Send(FILE* f, CProgressDlg* progress)
{
    if (m_card == 0 || f == nullptr)
        return false;
    if (progress)
        progress->SetStatus(IDC_STATUS2, LoadString(IDS_IMGDL_SENDING));
    while (true) {
        const size_t read = std::fread(m_block.data(), 1, m_block.size(), f);
        // fread returns 0 at end of file or on error; an empty file sends nothing and returns
        // true.
        if (read == 0)
            return std::ferror(f) == 0;
        int taken = -1;
        const bool ran = LinkRoutines::Run(0, [&](ToolLibrary& lib) {
            taken = lib.Driver().PciCardTransfer(m_card, m_block.data(), int(read));
        });
        // Counted even when the transfer fails.
        ++m_blocks;
        // A short block would leave the generator waiting for the rest.
        if (!ran || taken != int(read))
            return false;
        m_sent += taken;
        if (progress)
            progress->SetStatus(IDC_STATUS2, FormatString(IDS_FILE_BYTES_SENT, {QString::number(m_sent)}));
    }
}

void CardStream::Close()
{
    m_block = {};
    if (m_card == 0)
        return;
    const uint32_t card = m_card;
    // Cleared before the close call, so IsOpen is false whatever the driver does.
    m_card = 0;
    LinkRoutines::Run(0, [card](ToolLibrary& lib) { lib.Driver().PciCardClose(card); });
}
