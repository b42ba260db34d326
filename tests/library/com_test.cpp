// COM ports on a pseudo-terminal: opening, exclusivity, line settings as
// the terminal reports them, rates, the character channel.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "PtyPeer.h"
#include "internal.h"
#include "morvane.h"

namespace {


// Reads back the speed the terminal itself now holds, so a test checks what the library put on the
// line and not only what XR_PortGetRate reports.
speed_t OutputSpeed(const PtyPeer& peer)
{
    termios settings = peer.Settings();
    return cfgetospeed(&settings);
}

class ComPortTest : public testing::Test {
protected:
    // Closes the alias port first, then every COM slot from kCom1 to kCom1 + 3, so a test that
    // stops early leaves no slot taken for the next one; closing a slot that is not open only
    // returns 0.
    void TearDown() override
    {
        port_close();
        for (PortId slot = 0; slot < 4; ++slot)
            XR_PortClose(kCom1 + slot);
    }

    // The line must be raw 8N1 at the given speed, whatever the terminal
    // had before.
    static void ExpectRaw8N1(const termios& t, speed_t speed)
    {
        // Both speeds are checked because a line set with only the output speed could still read
        // at the old rate.
        EXPECT_EQ(cfgetospeed(&t), speed);
        EXPECT_EQ(cfgetispeed(&t), speed);
        // CSIZE is a multi-bit field, so it is masked and compared with CS8 rather than tested as
        // a single flag.
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_FALSE(t.c_cflag & PARENB);
        EXPECT_FALSE(t.c_cflag & CSTOPB);
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_TRUE(t.c_cflag & CREAD);
        // With canonical mode, echo and signals off, each byte reaches the library as it arrives,
        // with no line editing or interrupt characters taken out of the stream.
        EXPECT_FALSE(t.c_lflag & ICANON);
        EXPECT_FALSE(t.c_lflag & ECHO);
        EXPECT_FALSE(t.c_lflag & ISIG);
        // No output processing, so a command's "\r" goes out as written and is not turned into
        // "\r\n".
        EXPECT_FALSE(t.c_oflag & OPOST);
        // Software flow control off on both sides, so an XON or XOFF byte in the data is passed on
        // instead of pausing the line.
        EXPECT_FALSE(t.c_iflag & IXON);
        EXPECT_FALSE(t.c_iflag & IXOFF);
        // ICRNL off keeps an incoming "\r" as "\r", which the generator's "\r\n" line ends depend
        // on.
        EXPECT_FALSE(t.c_iflag & ICRNL);
        EXPECT_FALSE(t.c_iflag & ISTRIP);
    }
};

// Opening starts at 2400; a later rate change must keep the other raw 8N1 settings as they are.
TEST_F(ComPortTest, OpensRaw8N1At2400AndSetRateChangesOnlyTheSpeed)
{
    PtyPeer peer;
    ASSERT_EQ(XR_PortOpen("com1"), kCom1);
    EXPECT_EQ(XR_PortGetError(), MORVANE_OK);
    ExpectRaw8N1(peer.Settings(), B2400);
    EXPECT_EQ(XR_PortGetRate(kCom1), 2400);

    ASSERT_EQ(XR_PortSetRate(kCom1, 19200), 1);
    ExpectRaw8N1(peer.Settings(), B19200);
    EXPECT_EQ(XR_PortGetRate(kCom1), 19200);
}

TEST_F(ComPortTest, EveryAllowedRateIsSetAndReadBack)
{
    struct Rate {
        int32_t baud;
        speed_t speed;
    };
    // Each entry pairs a rate in the library's table with its termios constant; every rate is set
    // in turn over whatever the one before left.
    const std::vector<Rate> allowed = {
        {115200, B115200}, {57600, B57600}, {38400, B38400}, {9600, B9600}, {19200, B19200},
        {300, B300},       {600, B600},     {1200, B1200},   {4800, B4800},
    };
    PtyPeer peer;
    // The slot is opened through the class and then driven through the C functions by kCom1, so
    // both reach the same open port.
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    for (const Rate& rate : allowed) {
        SCOPED_TRACE(rate.baud);
        EXPECT_EQ(XR_PortSetRate(kCom1, rate.baud), 1);
        EXPECT_EQ(XR_PortGetError(), MORVANE_OK);
        EXPECT_EQ(OutputSpeed(peer), rate.speed);
        EXPECT_EQ(XR_PortGetRate(kCom1), rate.baud);
    }
}

TEST_F(ComPortTest, RatesOutsideTheTableAreRefusedAndChangeNothing)
{
    PtyPeer peer;
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    ASSERT_EQ(XR_PortSetRate(kCom1, 9600), 1);
    // 2400 is refused here although opening uses it: only the table above is accepted, and zero,
    // negative and 110, 14400 and 230400 all fall outside it. Each refusal leaves 9600 both on the
    // line and in XR_PortGetRate.
    for (int32_t baud : {2400, 0, -9600, 110, 14400, 230400}) {
        SCOPED_TRACE(baud);
        EXPECT_EQ(XR_PortSetRate(kCom1, baud), 0);
        EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_RATE);
        EXPECT_EQ(OutputSpeed(peer), B9600);
        EXPECT_EQ(XR_PortGetRate(kCom1), 9600);
    }
    // Only a new open brings the line back to 2400.
    ASSERT_EQ(XR_PortClose(kCom1), 1);
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    EXPECT_EQ(XR_PortGetRate(kCom1), 2400);
}

TEST_F(ComPortTest, SecondOpenOfASlotIsRefusedUntilClosed)
{
    // The peer serves slot 3, which "COM3" and "com3" both name; ids count from kCom1, so slot 3
    // is kCom1 + 2.
    PtyPeer peer({}, 3);
    ASSERT_EQ(XR_PortOpen("COM3"), kCom1 + 2);
    EXPECT_EQ(XR_PortOpen("com3"), 0u);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_OPEN);
    ASSERT_EQ(XR_PortClose(kCom1 + 2), 1);
    // A second close of the same slot fails with MORVANE_E_COM_CLOSED and changes nothing, so the
    // next open succeeds.
    EXPECT_EQ(XR_PortClose(kCom1 + 2), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_CLOSED);
    EXPECT_EQ(XR_PortOpen("com3"), kCom1 + 2);
}

TEST_F(ComPortTest, DevicesThatCannotServeAsALineFailWith30002)
{
    PtyPeer peer;
    // Held by another program: the exclusive lock is taken.
    int other = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(XR_PortOpen("com1"), 0u);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_CREATE);
    close(other);

    for (const char* path : {"/nonexistent/tty", "/dev/null"}) {
        SCOPED_TRACE(path);
        // MORVANE_COM1 points com1 at the given device; a missing path and a device that is not a
        // terminal both fail to open.
        setenv("MORVANE_COM1", path, 1);
        EXPECT_EQ(XR_PortOpen("com1"), 0u);
        EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_CREATE);
        // A failed open leaves no valid id behind.
        EXPECT_EQ(XR_PortValidateId(kCom1), 0);
    }
}

TEST_F(ComPortTest, CharactersBothWaysAndFlushDiscardsInput)
{
    PtyPeer peer;
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 0);

    // Two characters arrive but one is read; the flush must drop the 'y' the library may already
    // hold, not only what is still in the terminal.
    peer.Send("xy");
    ASSERT_TRUE(morvane::ComPort().WaitForInput(kCom1, 2000));
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 1);
    EXPECT_EQ(XR_PortGetChar(kCom1) & 0xFF, 'x');
    ASSERT_EQ(XR_PortFlush(kCom1), 1);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 0);

    ASSERT_EQ(XR_PortPutChar(kCom1, 0x151), 1);  // only the low 8 bits go out
    ASSERT_TRUE(peer.WaitReceived(1, 2000));
    EXPECT_EQ(peer.Received(), "Q");
}

TEST_F(ComPortTest, WaitForCharBlocksUntilACharacterOrItsTimeOut)
{
    PtyPeer peer;
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    auto start = std::chrono::steady_clock::now();
    // A time-out returns 0 without an error: MORVANE_OK still holds after the 60 ms.
    EXPECT_EQ(XR_PortWaitForChar(kCom1, 60), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(XR_PortGetError(), MORVANE_OK);

    peer.Send("ab");
    ASSERT_EQ(XR_PortWaitForChar(kCom1, 2000), 1);
    EXPECT_EQ(XR_PortGetChar(kCom1) & 0xFF, 'a');
    // What one read took stays for the next calls.
    ASSERT_EQ(XR_PortWaitForChar(kCom1, 0), 1);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 1);
    EXPECT_EQ(XR_PortGetChar(kCom1) & 0xFF, 'b');
    // A wait of 0 only polls; with nothing held it returns 0 at once.
    EXPECT_EQ(XR_PortWaitForChar(kCom1, 0), 0);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 0);

    // An id that names no port type is refused with MORVANE_E_PORT_TYPE instead of waiting.
    EXPECT_EQ(XR_PortWaitForChar(0x7FFF0000, 10), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_PORT_TYPE);
}

TEST_F(ComPortTest, AHungUpLineEndsTheWaitAtOnce)
{
    auto peer = std::make_unique<PtyPeer>();
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    // Destroying the peer closes the other end of the terminal, which the library sees as a
    // hang-up.
    peer.reset();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(XR_PortWaitForChar(kCom1, 20000), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_CLOSED);
    // The 10 s bound, half of the 20 s wait, shows the wait ended on the hang-up and not on its
    // time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
}

// The block read takes what the library read already at once, else waits
// for the line as the character wait does; both read one stream.
TEST_F(ComPortTest, GetBlockTakesWhatCameOrWaitsForIt)
{
    PtyPeer peer;
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    uint8_t data[16] = {};
    // Builds a string from the first count bytes of data, for comparing what a block read
    // returned.
    const auto text = [&](int32_t count) { return std::string(reinterpret_cast<const char*>(data), size_t(count)); };
    auto start = std::chrono::steady_clock::now();
    // As with the character wait, an empty line returns 0 after the full 60 ms and sets no error.
    EXPECT_EQ(XR_PortGetBlock(kCom1, data, 16, 60), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_EQ(XR_PortGetError(), MORVANE_OK);

    peer.Send("abcdefgh");
    ASSERT_EQ(XR_PortWaitForChar(kCom1, 2000), 1);
    EXPECT_EQ(XR_PortGetChar(kCom1) & 0xFF, 'a');
    // The rest of what one read took, in two pieces, without a wait.
    ASSERT_EQ(XR_PortGetBlock(kCom1, data, 4, 0), 4);
    EXPECT_EQ(text(4), "bcde");
    // Asked for 16 with only 3 held, the read returns those 3 at once rather than waiting to fill
    // the buffer.
    ASSERT_EQ(XR_PortGetBlock(kCom1, data, 16, 0), 3);
    EXPECT_EQ(text(3), "fgh");
    EXPECT_EQ(XR_PortGetBlock(kCom1, data, 16, 0), 0);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 0);

    // A wait that something ends early.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        peer.Send("xy");
    });
    start = std::chrono::steady_clock::now();
    // The read returns as soon as anything arrives, which may be only "x" if "y" comes in a later
    // read; the check below compares just the bytes returned.
    const int32_t got = XR_PortGetBlock(kCom1, data, 16, 20000);
    late.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
    ASSERT_GE(got, 1);
    EXPECT_EQ(text(got), std::string("xy").substr(0, size_t(got)));

    // Refusals name themselves; nothing to take is no refusal.
    const struct {
        uint8_t* data;
        int32_t length;
        PortId port;
        int32_t error;
    } refusals[] = {
        {data, -1, kCom1, MORVANE_E_COMMAND_INVALID},
        {nullptr, 5, kCom1, MORVANE_E_COMMAND_INVALID},
        {nullptr, 0, kCom1, MORVANE_OK},
        {data, 4, 0x7FFF0000, MORVANE_E_PORT_TYPE},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.length);
        EXPECT_EQ(XR_PortGetBlock(r.port, r.data, r.length, 10), 0);
        EXPECT_EQ(XR_PortGetError(), r.error);
    }
}

TEST_F(ComPortTest, AHungUpLineEndsTheBlockReadAtOnce)
{
    auto peer = std::make_unique<PtyPeer>();
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    peer.reset();
    uint8_t data[4];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(XR_PortGetBlock(kCom1, data, 4, 20000), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COM_CLOSED);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10000));
}

TEST_F(ComPortTest, PutBlockSendsEveryByteInOrder)
{
    PtyPeer::Script script;
    // With echo off the peer only collects, so Received holds exactly the bytes sent.
    script.echo = false;
    PtyPeer peer(script);
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    std::string bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * 7 + 3) % 251);
    ASSERT_EQ(XR_PortPutBlock(kCom1, reinterpret_cast<const uint8_t*>(bytes.data()), 3000), 1);
    ASSERT_TRUE(peer.WaitReceived(bytes.size(), 5000));
    EXPECT_EQ(peer.Received(), bytes);

    // Refusals name themselves; nothing to put is no refusal.
    EXPECT_EQ(XR_PortPutBlock(kCom1, reinterpret_cast<const uint8_t*>(bytes.data()), -1), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COMMAND_INVALID);
    EXPECT_EQ(XR_PortPutBlock(kCom1, nullptr, 5), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_COMMAND_INVALID);
    // Unlike the block read, a null buffer with nothing to put counts as success and returns 1.
    EXPECT_EQ(XR_PortPutBlock(kCom1, nullptr, 0), 1);
    EXPECT_EQ(XR_PortGetError(), MORVANE_OK);
}

TEST_F(ComPortTest, CloseDiscardsUnreadInput)
{
    PtyPeer peer;
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    peer.Send("stale");
    ASSERT_TRUE(morvane::ComPort().WaitForInput(kCom1, 2000));
    ASSERT_EQ(XR_PortClose(kCom1), 1);
    // A fresh open must start empty: close drops the "stale" bytes already read in.
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);
    EXPECT_EQ(XR_PortIsCharAvailable(kCom1), 0);
}

TEST_F(ComPortTest, PeerThatStopsReadingDoesNotHoldTheCaller)
{
    ScopedTimeScale scale("0.05");  // echo limit 250 ms
    PtyPeer::Script script;
    // A peer that never reads lets the terminal's buffer fill until a write can no longer go out.
    script.read = false;
    PtyPeer peer(script);
    ASSERT_NE(morvane::ComPort().Open("com1"), 0u);

    int sent = 0;
    auto start = std::chrono::steady_clock::now();
    // The cap of 1 << 22 characters ends the loop should the line never back up; the first PutChar
    // that returns 0 ends it otherwise.
    while (XR_PortPutChar(kCom1, 'A') == 1 && sent < (1 << 22))
        ++sent;
    ASSERT_LT(sent, 1 << 22) << "the line never backed up";
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_NO_ECHO);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(250));
    // Bounded by the scaled limit, far below the unscaled 5 s.
    EXPECT_LT(elapsed, std::chrono::milliseconds(4000));
    // A block stuck behind it gives up after the same limit.
    const std::vector<uint8_t> block(4096, 'B');
    start = std::chrono::steady_clock::now();
    // The limit holds per call, so this block gives up after about another 250 ms.
    EXPECT_EQ(XR_PortPutBlock(kCom1, block.data(), static_cast<int32_t>(block.size())), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_NO_ECHO);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4000));
    // Closing with output stuck is bounded too: by the 250 ms drain limit.
    start = std::chrono::steady_clock::now();
    // Close still returns 1 with output stuck.
    EXPECT_EQ(XR_PortClose(kCom1), 1);
    elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, std::chrono::milliseconds(4000));
}

TEST_F(ComPortTest, AliasOpenTwiceClosesTheFirstPort)
{
    PtyPeer::Script script;
    // The scripted generator answers "VERF?" with a version line and its prompt, and every other
    // line with the prompt alone.
    script.reply = [](const std::string& line) { return line == "VERF?" ? std::string("3.53\r\n>") : ">"; };
    PtyPeer peer(script);
    ASSERT_EQ(port_open("com1"), MORVANE_OK);
    // Without the close the second open would find the slot taken.
    ASSERT_EQ(port_open("com1"), MORVANE_OK);
    EXPECT_EQ(XR_PortValidateId(kCom1), 1);

    char reply[MORVANE_ALIAS_BUFFER_SIZE];
    // The reply comes back without the closing prompt.
    EXPECT_EQ(port_command("VERF?", reply), MORVANE_OK);
    EXPECT_STREQ(reply, "3.53\r\n");
    // With no buffer the reply is kept, and port_response hands it out later; port_response
    // without a buffer is refused with MORVANE_E_BUFFER_TOO_SMALL.
    EXPECT_EQ(port_command("VERF?", nullptr), MORVANE_OK);
    EXPECT_EQ(port_response(reply), MORVANE_OK);
    EXPECT_STREQ(reply, "3.53\r\n");
    EXPECT_EQ(port_response(nullptr), MORVANE_E_BUFFER_TOO_SMALL);
    EXPECT_EQ(port_shutdown(), 0);
    EXPECT_EQ(port_init(), MORVANE_OK);

    EXPECT_EQ(port_close(), 1);
    EXPECT_EQ(XR_PortValidateId(kCom1), 0);
    // With the alias port already closed, a second close returns 0 and sets MORVANE_E_PORT_TYPE.
    EXPECT_EQ(port_close(), 0);
    EXPECT_EQ(XR_PortGetError(), MORVANE_E_PORT_TYPE);
    EXPECT_EQ(port_open("lpt1"), MORVANE_E_PORT_TYPE);
}

}  // namespace
