// The stand-in's one connection per process to the simulator's GPIB bus,
// made when first needed and remade when it has dropped. A call waiting for
// its answer can be stopped from another thread.
#pragma once

#include "gensim/GpibWire.h"

#include <cstdint>
#include <string>

namespace gensim::gpib {

class BusClient {
public:
    BusClient();
    ~BusClient();
    BusClient(const BusClient&) = delete;
    BusClient& operator=(const BusClient&) = delete;

    enum class Outcome {
        Answered,
        NoBus,     // the socket cannot be reached
        Dropped,   // the connection broke, or the bus broke the format
        NoAnswer,  // nothing came back in time
        Stopped,   // stop() ended the wait
    };

    struct Result {
        Outcome outcome = Outcome::NoBus;
        Frame answer;
        int systemError = 0;  // errno of a failed connect or transfer
    };

    // Sends the request and waits up to waitMs for its answer. Answers to
    // requests given up on earlier are skipped by their number.
    Result call(Frame request, int waitMs);
    // Forgets the connection, as when the bus broke the format.
    void drop();
    // Ends the wait of the call in progress, from any thread; a stop that
    // finds no call waiting is forgotten when the next call begins.
    void stop();

private:
    bool connected();
    bool connect(int& error);
    bool sendAll(const std::string& bytes, long long deadlineMs, int& error);

    bool stopRequested();

    int m_fd = -1;
    int m_stopFd = -1;  // readable once stop() was called
    std::uint32_t m_seq = 0;
    FrameReader m_reader;
};

} // namespace gensim::gpib
