#pragma once
// A folder swap killed for real: a child process runs the swap (or the
// recovery) and its own fault hook sends it SIGKILL as it is about to take
// a step, so the folder holds exactly what a kill leaves there.

#include "FolderSwap.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace KilledSwap {

// A fault hook that kills the process at step; every other step goes.
inline FolderSwap::Fault At(int step)
{
    return [step](int at) {
        if (at == step)
            ::kill(::getpid(), SIGKILL);
        return 0;
    };
}

// Runs work in a child process; true when SIGKILL ended it.
inline bool InChild(const std::function<void()> &work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// One file into the staging folder as a transfer writes it.
inline void Put(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
        ::close(fd);
    }
}

// A swap of staged over destination, with stale names and the fault hook
// given (At(step) kills it at step); with filled >= 0 it is killed instead
// once that many staged files are written, before its Commit. True when it
// was killed.
inline bool Swap(const QString &destination, const std::map<QString, QByteArray> &staged, const QStringList &stale,
                 const FolderSwap::Fault &fault, int filled = -1)
{
    return InChild([&] {
        FolderSwap swap(destination, fault);
        if (!swap.Open())
            return;
        int written = 0;
        for (const auto &[name, bytes] : staged) {
            if (written++ == filled)
                ::kill(::getpid(), SIGKILL);
            Put(swap.Staging() + name, bytes);
        }
        if (written == filled)
            ::kill(::getpid(), SIGKILL);
        swap.Commit(stale);
    });
}

} // namespace KilledSwap
