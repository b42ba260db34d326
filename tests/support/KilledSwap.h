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
#include <memory>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

namespace KilledSwap {

// A fault hook that kills the process at step; every other step goes.
inline FolderSwap::Fault At(int step)
{
    return [step](const FolderSwap::Step &at) {
        if (at.number == step)
            ::kill(::getpid(), SIGKILL);
        return 0;
    };
}

// The call of a swap that does what to name, the nth such (from 0).
struct Call {
    FolderSwap::Call call;
    QString name; // a prefix when it ends in '*'
    int nth = 0;
};

// A hook that gives each Call its step as the swap reaches it: fault(step
// number, which of calls it is, or -1).
inline FolderSwap::Fault When(const std::vector<Call> &calls, const std::function<int(int, int)> &fault)
{
    auto seen = std::make_shared<std::map<int, int>>();
    return [calls, fault, seen](const FolderSwap::Step &step) {
        int which = -1;
        for (int i = 0; i < int(calls.size()); ++i) {
            const Call &c = calls[size_t(i)];
            const bool named = c.name.endsWith('*') ? step.name.startsWith(c.name.chopped(1)) : step.name == c.name;
            if (c.call == step.call && named && (*seen)[i]++ == c.nth)
                which = i;
        }
        return fault(step.number, which);
    };
}

// A hook that kills the process at the one call.
inline FolderSwap::Fault At(const Call &call)
{
    return When({call}, [](int, int which) {
        if (which == 0)
            ::kill(::getpid(), SIGKILL);
        return 0;
    });
}

// A hook that fails the one call with error.
inline FolderSwap::Fault Failing(const Call &call, int error)
{
    return When({call}, [error](int, int which) { return which == 0 ? error : 0; });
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
