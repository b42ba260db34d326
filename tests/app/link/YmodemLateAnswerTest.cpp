// Answers that come late or not at all, on a line simulated in the process
// (its own clock: no real time passes): what a generator answers late is
// still the transfer's and taken by it, not left for the next command; a
// lost ACK of the EOT is made up for by the request after it.

#include "CGenerator.h"
#include "YmodemTransfer.h"

#include "SimulatedLine.h"
#include "TestPorts.h"
#include "TestSupport.h"

#include "gensim/FirmwareImage.h"
#include "gensim/Generator.h"
#include "gensim/Ymodem.h"

#include <string>

namespace {

using Fault = gensim::YmodemFault;
using Kind = Fault::Kind;

QList<YmodemTransfer::Outgoing> Restore()
{
    return {{QStringLiteral("format.mem"), QByteArray(3000, 'f')}, {QStringLiteral("image.mem"), QByteArray(700, 'i')}};
}

class YmodemLateAnswerTest : public PlatformTest
{
protected:
    CGenerator gen{nullptr, kCom1};
};

// A generator may write its memory before it answers the batch end's empty
// header: the send waits for that answer, so nothing of it is left on the
// line for the command that follows.
TEST_F(YmodemLateAnswerTest, ALateAnswerToTheBatchEndIsTakenByTheSend)
{
    for (int rate : {115200, 2400})
        for (int lateMs : {150, 300, 1000, 3000, 9000}) {
            SCOPED_TRACE(testing::Message() << lateMs << " ms late at " << rate);
            gensim::Generator generator({.firmware = "7.041", .baudRate = rate});
            generator.ymodem().fault(Fault::at(Kind::LateAnswer, Fault::kAtBatchEnd, lateMs));
            SimulatedLine line(generator, rate);
            line.Command("YMDI");
            const YmodemTransfer::Sent sent = gen.YmodemSend(Restore(), nullptr);
            EXPECT_TRUE(sent.whole) << sent.error.toStdString();
            EXPECT_EQ(sent.taken, 2);
            line.RunFor(20000);
            EXPECT_EQ(line.IsCharAvailable(kCom1), 0) << "the answer is left for the next command";
            EXPECT_EQ(line.WritesAfterSign(), 0);
        }
}

// The generator took the firmware but its ACK of the EOT was lost: its
// request for the next header shows the EOT arrived, and the download is
// whole at once, no other EOT sent.
TEST_F(YmodemLateAnswerTest, ARequestAfterALostAckOfTheEotShowsItArrived)
{
    const gensim::firmware::Image image = gensim::firmware::makeHeaderImage(7.051, 8 * 1024, 5);
    for (int rate : {115200, 2400}) {
        SCOPED_TRACE(rate);
        gensim::Generator generator({.firmware = "7.041", .baudRate = rate, .rebootMs = 0});
        generator.ymodem().fault(Fault::at(Kind::DropAnswer, Fault::kAtEot));
        SimulatedLine line(generator, rate);
        line.Command("YMDI");
        const int64_t start = line.NowMs();
        const YmodemTransfer::Sent sent =
            gen.YmodemSend({{QStringLiteral("firmware.bin"), QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size()))}},
                           nullptr, YmodemTransfer::Ending::ReceiverRestarts);
        EXPECT_TRUE(sent.whole) << sent.error.toStdString();
        EXPECT_EQ(generator.flashCount(), 1);
        EXPECT_EQ(generator.firmware(), "7.051");
        EXPECT_LT(line.NowMs() - start, 60000) << "no wait for an ACK that never comes";
    }
}

} // namespace
