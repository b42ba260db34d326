// Fonts: a 96-character font of 16 rows (codes 32..127, 8 pixels wide)
// sent (CFontData::SendToGenerator) and recalled
// (CFontData::RecallFromGenerator) on a bare pty and on a paced line, each
// beside the time the line itself needs for the same run's characters; on
// the paced line also beside the minimal peer's same commands.
//
//   build/bench/bench_font_traffic [rate] [runs]

#include "BenchSupport.h"
#include "CFontData.h"
#include "CGenerator.h"
#include "CProgressDlg.h"
#include "Numbers.h"
#include "PortWorker.h"
#include "gensim/Fonts.h"
#include "gensim/Simulator.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The simulator's sample font as the program holds it.
FontData BenchFont()
{
    // The sample font is built with codes 32 to 127, 8 pixels wide and 16 rows high. The round
    // trip in RunLine compares against this converted copy, not against the simulator's tables.
    const gensim::StoredItem sample = gensim::sampleFont("Bench", true, 32, 127, 8, 16, 5);
    const gensim::FontTables &t = sample.font;
    FontData f;
    // header[k] takes the simulator's header slot headerSlots[k], so the loop reads as many slots
    // as FontData holds. Slots 0 and 8 are never read.
    const int headerSlots[] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12};
    std::array<std::int32_t, FontData::kHeaderValues> header{};
    for (std::size_t k = 0; k < header.size(); ++k)
        header[k] = t.header[std::size_t(headerSlots[k])];
    f.SetHeader(header);
    // The four simulator tables map to the program's fields by position: 0 is the bitmap, 1 is
    // locTable, 2 is owTable and 3 is imageWidths.
    f.bitmap = t.tables[0];
    f.locTable.assign(t.tables[1].begin(), t.tables[1].end());
    f.owTable.assign(t.tables[2].begin(), t.tables[2].end());
    f.imageWidths.assign(t.tables[3].begin(), t.tables[3].end());
    return f;
}

bool RunLine(const BenchLine &line, int rate, int runs)
{
    // The options take the rate and the line's pacing from BenchGenerator. Only the firmware is
    // changed afterwards.
    gensim::GeneratorOptions options = BenchGenerator(rate, line);
    options.firmware = "7.05"; // fonts from above 7.02
    gensim::Simulator sim;
    gensim::Generator &g = sim.addGenerator(options);
    sim.start();
    // COM1 is pointed at this simulator's pty before the connection below opens its port. This
    // ties each RunLine to its own simulator.
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    auto generator = std::make_unique<CGenerator>(nullptr);
    if (!generator->OpenPort())
        return false;
    CFontData font;
    font.SetName(QStringLiteral("Bench"));
    font.SetData(BenchFont());
    // An invalid font ends the line before any timing starts.
    if (!font.Data().Valid())
        return false;
    Figures send, recall;
    for (int run = 0; run < runs; ++run) {
        // The trace is cleared before each send and each recall, so Count sees only that
        // transfer's commands.
        g.trace().clear();
        std::uint64_t handOffs = PortWorker::HandOffCount();
        auto t0 = std::chrono::steady_clock::now();
        {
            CProgressDlg progress(nullptr, true);
            if (!font.SendToGenerator(generator.get(), &progress))
                return false;
        }
        send.seconds.push_back(Seconds(t0));
        send.Count(g.trace().entries());
        // handOffs is assigned, not added to, so after the loop it holds only the last run's
        // count. The seconds list grows by one entry per run.
        send.handOffs = PortWorker::HandOffCount() - handOffs;

        // A fresh CFontData each run makes the recall rebuild everything from the generator. Any
        // difference from the sent data fails the line, and that comparison is also inside the
        // timed span.
        CFontData back;
        g.trace().clear();
        handOffs = PortWorker::HandOffCount();
        t0 = std::chrono::steady_clock::now();
        {
            CProgressDlg progress(nullptr, true);
            if (!back.RecallFromGenerator(QStringLiteral("Bench"), generator.get(), &progress) ||
                back.Data() != font.Data())
                return false;
        }
        recall.seconds.push_back(Seconds(t0));
        recall.Count(g.trace().entries());
        recall.handOffs = PortWorker::HandOffCount() - handOffs;
    }
    // The connection is closed so that PrintPeer can drive the same pty. Both PrintPeer calls
    // therefore come after it.
    generator.reset(); // the peer takes the line
    send.Print(line, "send of 96 characters x 16 rows", rate);
    // The peer comparison runs only on lines with a line time, that is, the paced line.
    if (line.lineTime && !send.PrintPeer(g.comPath(), rate, runs))
        return false;
    recall.Print(line, "recall of 96 characters x 16 rows", rate);
    return !line.lineTime || recall.PrintPeer(g.comPath(), rate, runs);
}

} // namespace

int main(int argc, char **argv)
{
    const int rate = argc > 1 ? std::atoi(argv[1]) : 115200;
    // A missing or non-numeric runs argument gives at least 1 run, because atoi returns 0. The
    // rate argument is used as given.
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    // The platform must be set before QApplication is constructed, since the platform is chosen
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetNumericLocale();
    BenchPrompter prompter;
    InstallPrompter(&prompter);
    std::printf("fonts at %d baud, %d runs\n", rate, runs);
    for (const BenchLine &line : kBenchLines) {
        // Any box the prompter counted fails the run, even when every transfer returned true.
        if (!RunLine(line, rate, runs) || prompter.boxes != 0) {
            std::fprintf(stderr, "%s: a transfer failed\n", line.name);
            return 1;
        }
    }
    // The prompter is uninstalled before it goes out of scope at the end of main.
    InstallPrompter(nullptr);
    return 0;
}
