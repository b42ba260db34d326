#pragma once
// A font or pixel map transfer. Its commands run as jobs on the port thread
// (CGenerator::RunCommands), the first opening the transfer with its begin
// command (FNTB, MAPB); a table's entries go a job for the entries up to each
// Cancel poll. The dialog is polled between jobs, where the transfer has
// always polled it (after the first entry and every tenth), so a job reads
// no Cancel of its own. Once the begin command went out, the generator is
// put back with an empty name and the end command ("FNTN ", "FNTE ") when
// the session goes, also after a refusal or a cancel; when the link was lost
// first, as soon as it is back (CGenerator::CloseAfterReconnect).

#include <QString>

#include <cstddef>
#include <functional>

class CGenerator;
class CommandJob;
class CProgressDlg;

class TransferSession {
public:
    using Command = void (CGenerator::*)();
    using NameCommand = void (CGenerator::*)(const QString &);

    // Nothing goes to the generator until the first Run.
    TransferSession(CGenerator &g, CProgressDlg *progress, Command begin, NameCommand name, Command end);
    ~TransferSession();
    TransferSession(const TransferSession &) = delete;
    TransferSession &operator=(const TransferSession &) = delete;

    // Runs commands as one job (the first after the begin command); the lines
    // it hands to lines show on the dialog's detail line. commands returns
    // whether to go on. False when a command failed, the link is lost or
    // commands said to stop.
    bool Run(const std::function<bool(CommandJob &lines)> &commands);

    // The count entries of one table: entry(i) makes entry i's command or
    // query and returns whether to go on; line(left) shows before every tenth
    // entry, with the entries still to go. False as Run, or when Cancel was
    // pressed.
    bool RunEntries(std::size_t count, const std::function<QString(std::size_t left)> &line,
                    const std::function<bool(std::size_t i)> &entry);

private:
    CGenerator &m_g;
    CProgressDlg *m_progress;
    Command m_begin;
    NameCommand m_name;
    Command m_end;
    bool m_open = false;
};
