#pragma once
// One YMODEM batch transfer on a generator's serial connection: the sender
// of the files a generator takes after "YMDI" and the receiver of those it
// sends after "YMDO". A transfer runs whole on the port thread as one
// routine: blocks go out in one write, every wait blocks on the line for its
// whole time-out, and the progress dialog's Cancel ends the wait in
// progress; its status lines are handed to the GUI thread. It shows no box:
// its caller shows what it returns. The generator's reply buffer holds the
// block. Its callers run one through CGenerator::YmodemSend and
// YmodemReceive. Its members are in files named by concern:
// YmodemTransfer.cpp (the waits, trace and status both ways share),
// YmodemTransferSend.cpp and YmodemTransferReceive.cpp.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

#include <cstdint>
#include <functional>

class CGenerator;
class CProgressDlg;

class YmodemTransfer
{
public:
    // A file as a batch sends it: read once by the caller, who judged those
    // bytes; nothing opens the file again.
    struct Outgoing
    {
        QString name; // as the header gives it: no folder
        QByteArray bytes;
    };
    // The largest file a batch reads from a path.
    static constexpr qint64 kMostBytes = qint64(256) * 1024 * 1024;

    // How a batch send ended.
    struct Sent
    {
        bool whole = false; // every file went and was acknowledged, and the batch ended
        int taken = 0;      // files the receiver acknowledged whole, from the first
        // Why not: one of the transfer's texts, empty when the user
        // cancelled or the receiver cancelled while a header was pending.
        QString error;
    };
    // What a batch receive brought.
    struct Received
    {
        int files = 0; // received whole, each under its name
        // Why a file received could not be written, as the writer gives it
        // (the path and the system's reason); empty when none.
        QString writeFailure;
        // Why the sender's files stopped coming when it left the transfer
        // for its commands; empty otherwise.
        QString stopped;
    };

    // progress (may be null) shows the status lines and its Cancel stops the
    // transfer.
    YmodemTransfer(CGenerator& generator, CProgressDlg* progress);
    YmodemTransfer(const YmodemTransfer&) = delete;
    YmodemTransfer& operator=(const YmodemTransfer&) = delete;

    // How a batch ends after its last file: with the empty header the
    // receiver asks for, or not at all, for a receiver that restarts once it
    // has the file (a generator that takes its firmware).
    enum class Ending { EmptyHeader, ReceiverRestarts };
    // Sends the files in one batch (after CmdYmdi).
    Sent Send(const QList<Outgoing>& files, Ending ending = Ending::EmptyHeader);
    // The same for files on disk, each read whole at its turn.
    Sent Send(const QStringList& paths, Ending ending = Ending::EmptyHeader);
    // Receives files into folder until the sender ends the batch (after
    // CmdYmdo). A file is written under its name only once it is complete.
    Received Receive(const QString& folder);

    // The steps the system names YmodemReceiveBlock and WaitForByte: one
    // block read into the reply buffer (a Ymodem::BlockResult), and one byte
    // within seconds (false when none came or the user cancelled meanwhile).
    int ReceiveBlock(int expected);
    bool WaitForByte(int seconds, int& byte);

private:
    // YmodemAbort: eight CANs.
    void Abort();
    // YmodemShowStatus: one status line; false once the user has cancelled.
    bool ShowStatus(int kind, long count, const QString& text);
    // ReceiverLeft: the receiver went back to its commands (it echoes, replies
    // or prompts); LinkLost: the line hung up, or a put failed.
    enum class Answer { Ack, Nak, Crc, Stream, ReceiverCancelled, ReceiverLeft, TimedOut, LinkLost, UserCancelled };
    // The sender's waits: for the receiver, the header's answer, the mode, a
    // block's answer (a file's first block apart), the EOT's answer.
    enum class Wait { Receiver, Header, Mode, Block, FirstBlock, Eot };
    enum class File { Received, BatchEnded, Failed };

    // Runs transfer as one routine on the port thread, the dialog's Cancel
    // ending its waits; then the status lines it handed over are shown.
    // False, with refusal, when it could not start.
    bool Run(const std::function<void()>& transfer, QString& refusal);

    // Shared (YmodemTransfer.cpp)
    // Up to count bytes, as many as have come, by deadlineMs; 0 when none
    // came in time, the line hung up or the user cancelled.
    int Take(uint8_t* data, int count, int64_t deadlineMs);
    bool WaitForByteUntil(int64_t deadlineMs, int& byte);
    // Why a wait got nothing: the user's Cancel, the line, or the time.
    Answer NoAnswer() const;
    // count bytes, each within seconds of the one before; how many came.
    int WaitForBytes(uint8_t* data, int count, int seconds);
    bool Put(int byte);
    bool CancelSeen();
    void TraceText(const char* text) const;
    __attribute__((format(printf, 2, 3))) void Trace(const char* format, ...) const;
    void TraceDashes(int count) const;
    void TraceBytes(const uint8_t* data, int length, bool breakBefore) const;

    // Sending (YmodemTransferSend.cpp)
    // The block in one write.
    bool PutBlock(int length, int number, bool crc, bool header);
    Answer Await(Wait wait, int64_t deadlineMs);
    // Whether the answer just read stands alone: the line stays quiet
    // after it (YmodemTransferSend.cpp says how long).
    bool StandsAlone(Wait wait, int answer);
    // Whether that answer asks for the block just sent again.
    static bool AsksAgain(Wait wait, int answer);
    // A byte no receiver sends here: the receiver left (the trace says so).
    Answer Left(int byte);
    // The quiet of a few character times at the pace the last put and its
    // answer showed (Ymodem::QuietMs).
    int QuietMs();
    // One byte the sender waited for; true when it shows the receiver has
    // left the transfer (and the trace says so).
    bool ReceiverLeft(int byte);
    bool SendFailed(Answer answer, int block, QString& error);
    // paths: where each file is read at its turn (empty: the files hold their bytes).
    Sent SendBatch(const QList<Outgoing>& files, const QStringList& paths, Ending ending);
    bool SendFile(Outgoing file, const QString& path, QString& error);
    bool SendData(const QByteArray& bytes, bool crc, QString& error);
    bool SendEot(QString& error);
    // Block 0 as the buffer holds it, again while it is refused; its answer,
    // or TimedOut when none came within answerMs of a put.
    Answer PutHeader(int64_t answerMs);
    bool EndBatch(QString& error);

    // Receiving (YmodemTransferReceive.cpp)
    File ReceiveFile(const QByteArray& folder);
    bool ReadHeader();
    bool ReadFirstBlock(int& result);
    bool ReadNextBlock(int expected, int& result);
    // Drops bytes until the line has been quiet for a second; false when
    // the sender cancelled meanwhile.
    bool Purge();
    void FailStatus(int expected, unsigned textId);
    // A read that found the sender gone: nothing more goes to it (its
    // command line has had enough); false.
    bool SenderLeft(int expected);
    // A read that found the line gone; false.
    bool LineLost(int expected);

    char* Buffer() const;

    CGenerator& m_generator;
    CProgressDlg* m_progress;
    bool m_cancelled = false;  // the user's Cancel was seen during a wait
    bool m_putFailed = false;
    bool m_lineLost = false;   // the line hung up, or a put failed
    bool m_flushTrace = false; // the sender flushes the trace after every write
    int32_t m_rate = 0;        // the line's, once asked
    int64_t m_putMs = 0;       // when the last put went
    int m_putLength = 0;       // and how many bytes it had
    int m_request = -1;        // the receiver's request that followed its last ACK, taken already
    std::array<int, 2> m_lastPut = {-1, -1}; // the last two bytes of the last put (-1: none)
    int m_length = 0;          // of the block last read
    int m_previous = -1;       // the byte the sender received before the last
    QString m_writeFailure;
    QString m_stopped;
};
