/*
 * Sends one request frame at a time over a nonblocking local stream socket and waits for the
 * answer frame that carries the same sequence number. The connection is reused while it holds:
 * before each request, connected() throws away answers left from calls that gave up, and connect()
 * remakes the socket when it is gone. An eventfd is polled beside the socket so stop() on another
 * thread can end a send or a wait, and call() first empties it so an old stop does not cut short
 * the new call. Every failure goes through drop(), which closes the socket and resets the frame
 * reader so no partial frame survives.
 */
#include "BusClient.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace gensim::gpib {

namespace {

long long nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Clamps to the range poll accepts: a deadline already past gives 0, so poll returns at once and
// the caller treats that as a time-out.
int remainingMs(long long deadlineMs)
{
    long long left = deadlineMs - nowMs();
    return left <= 0 ? 0 : left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

} // namespace

// If eventfd fails, m_stopFd stays negative: the loops then poll only the socket and stop() does
// nothing.
BusClient::BusClient() : m_stopFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

BusClient::~BusClient()
{
    drop();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void BusClient::stop()
{
    const std::uint64_t one = 1;
    // Only EINTR is retried; any other write failure gives up without reporting it.
    while (m_stopFd >= 0 && ::write(m_stopFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// Takes the stops made so far: true when there was one.
bool BusClient::stopRequested()
{
    std::uint64_t count = 0;
    // Reading an eventfd returns its counter and resets it to zero; because the fd is nonblocking,
    // the read fails when no stop is pending and the result is false.
    return m_stopFd >= 0 && ::read(m_stopFd, &count, sizeof count) == sizeof count && count > 0;
}

void BusClient::drop()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_reader = FrameReader();
}

// Still up: what waits on it can only be answers given up on, which go.
bool BusClient::connected()
{
    if (m_fd < 0)
        return false;
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        // A zero time-out only checks; with nothing readable, revents holds only the hang-up and
        // error bits, so the link counts as up unless one of them is set.
        if (poll(&p, 1, 0) <= 0 || (p.revents & POLLIN) == 0)
            return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0;
        char stale[4096];
        // Bytes waiting here can only be answers to earlier calls that gave up. They are parsed
        // and thrown away so the reader stays aligned on frame boundaries; n == 0 means the peer
        // closed the connection.
        ssize_t n = ::recv(m_fd, stale, sizeof stale, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        m_reader.feed(std::string_view(stale, static_cast<std::size_t>(n)));
        while (m_reader.next()) {
        }
        if (m_reader.broken())
            return false;
    }
}

bool BusClient::connect(int& error)
{
    drop();
    const std::string path = busPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = ENAMETOOLONG;
        return false;
    }
    // No terminator is copied; the zeroed address supplies it, since the size check above leaves
    // at least one byte free.
    path.copy(address.sun_path, path.size());
    m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        error = errno;
        return false;
    }
    // A local stream socket connects at once or not at all.
    if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) < 0) {
        error = errno;
        drop();
        return false;
    }
    return true;
}

bool BusClient::sendAll(const std::string& bytes, long long deadlineMs, int& error)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            error = errno;
            return false;
        }
        pollfd p[2] = {{m_fd, POLLOUT, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = poll(p, m_stopFd < 0 ? 1 : 2, remainingMs(deadlineMs));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            error = ETIMEDOUT;
            return false;
        }
        // A stop is taken only when the eventfd is readable; otherwise the socket is writable
        // again and the loop retries send.
        if ((p[1].revents & POLLIN) != 0 && stopRequested()) {
            error = ECANCELED;
            return false;
        }
    }
    return true;
}

BusClient::Result BusClient::call(Frame request, int waitMs)
{
    Result result;
    const long long deadline = nowMs() + waitMs;
    stopRequested();  // a stop before this call was for an earlier one
    if (!connected() && !connect(result.systemError)) {
        result.outcome = Outcome::NoBus;
        return result;
    }
    // Numbers start at 1 for each client, so an answer with any older number is recognised as
    // stale.
    request.seq = ++m_seq;
    if (!sendAll(encode(request), deadline, result.systemError)) {
        // Part of a frame may have gone: the connection cannot be used again.
        drop();
        result.outcome = result.systemError == ECANCELED ? Outcome::Stopped : Outcome::Dropped;
        return result;
    }
    for (;;) {
        // Frames that are not this call's answer, such as late answers to calls that gave up, are
        // discarded.
        while (std::optional<Frame> frame = m_reader.next()) {
            if (frame->op == Op::Answer && frame->seq == request.seq) {
                result.outcome = Outcome::Answered;
                result.answer = std::move(*frame);
                return result;
            }
        }
        if (m_reader.broken())
            break;
        pollfd p[2] = {{m_fd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        // Example: with waitMs 2000 and 1500 ms already gone, poll waits at most 500 ms.
        int ready = poll(p, m_stopFd < 0 ? 1 : 2, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            result.systemError = errno;
            break;
        }
        // The answer, when it comes, is skipped by its number.
        if (ready > 0 && (p[1].revents & POLLIN) != 0 && stopRequested()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (ready == 0) {
            result.outcome = Outcome::NoAnswer;
            return result;
        }
        // Reached when only the stop fd woke the poll but no stop was pending.
        if ((p[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
            continue;
        char buffer[64 * 1024];
        ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (n <= 0) {
            // A recv result of 0 means the peer closed the connection, which is reported as
            // ECONNRESET.
            result.systemError = n < 0 ? errno : ECONNRESET;
            break;
        }
        m_reader.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    // A broken frame format, a poll error and a failed or closed read all end here, leaving the
    // connection dropped.
    drop();
    result.outcome = Outcome::Dropped;
    return result;
}

} // namespace gensim::gpib
