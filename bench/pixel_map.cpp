// Pixel maps: a 64 x 64 map of depth 8 sent (CPixelMap::SendToGenerator)
// and recalled (CPixelMap::RecallFromGenerator) on a bare pty and on a paced
// line, each beside the time the line itself needs (on the paced line also
// beside the minimal peer's same commands); the editor's overview
// of a 1024 x 1024 map of depth 8 repainted whole at zoom 1, 2 and 4,
// beside one drawImage of the same picture in the same run; and that map's
// source export (CPixelMapEditor::GenerateSource: the text made, written
// beside and renamed over) beside one plain write of the same bytes.
//
//   build/bench/bench_pixel_map [rate] [runs]

#include "BenchSupport.h"
#include "CGenerator.h"
#include "CMapViewPane.h"
#include "CPixelMap.h"
#include "CPixelMapEditor.h"
#include "CProgressDlg.h"
#include "Numbers.h"
#include "PortWorker.h"
#include "gensim/Simulator.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>

namespace {

// Answers the export's save dialog with one path.
class ExportPrompter : public BenchPrompter {
public:
    // Every file dialog is answered as accepted with the single path set in RunExport.
    FileResult File(const FileRequest &) override { return {true, {path}, 1}; }
    QString path;
};

// The fixed seed 7 makes every call with the same side and depth yield identical pixels.
// RunRepaints and RunExport therefore use the same 1024 map.
PixelMapData RandomMap(int side, int depth)
{
    PixelMapData map;
    map.Resize(side, side, depth);
    std::mt19937 random(7);
    // Each 32-bit word is filled from the generator, whatever the depth. Bits beyond the depth are
    // left to PixelMapData.
    for (std::uint32_t &word : map.pixels)
        word = std::uint32_t(random());
    // Each LUT entry is i times 0x010203, kept to 24 bits. For example, i = 2 gives 0x020406.
    for (std::size_t i = 0; i < map.lut.size(); ++i)
        map.lut[i] = std::uint32_t(i * 0x010203u) & 0xFFFFFF;
    return map;
}

// The input must be non-empty. With an even count this picks the upper middle value, and with 5
// values it picks the third after sorting.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool RunLine(const BenchLine &line, int rate, int runs)
{
    gensim::GeneratorOptions options = BenchGenerator(rate, line);
    // Pixel maps need firmware above 7.02, so the simulator is set to 7.05.
    options.firmware = "7.05"; // pixel maps from above 7.02
    gensim::Simulator sim;
    gensim::Generator &g = sim.addGenerator(options);
    sim.start();
    setenv("MORVANE_COM1", g.comPath().c_str(), 1);
    auto generator = std::make_unique<CGenerator>(nullptr);
    if (!generator->OpenPort())
        return false;
    CPixelMap map;
    map.SetName(QStringLiteral("Bench"));
    map.SetData(RandomMap(64, 8));
    Figures send, recall;
    for (int run = 0; run < runs; ++run) {
        g.trace().clear();
        std::uint64_t handOffs = PortWorker::HandOffCount();
        auto t0 = std::chrono::steady_clock::now();
        {
            // The progress dialog lives in its own block, so its teardown falls inside the timed
            // span.
            CProgressDlg progress(nullptr, true);
            if (!map.SendToGenerator(generator.get(), &progress))
                return false;
        }
        send.seconds.push_back(Seconds(t0));
        send.Count(g.trace().entries());
        send.handOffs = PortWorker::HandOffCount() - handOffs;

        CPixelMap back;
        g.trace().clear();
        handOffs = PortWorker::HandOffCount();
        t0 = std::chrono::steady_clock::now();
        {
            CProgressDlg progress(nullptr, true);
            // Only the pixels are compared, so a LUT that came back different would not fail the
            // run.
            if (!back.RecallFromGenerator(QStringLiteral("Bench"), generator.get(), &progress) ||
                back.Data().pixels != map.Data().pixels)
                return false;
        }
        recall.seconds.push_back(Seconds(t0));
        recall.Count(g.trace().entries());
        recall.handOffs = PortWorker::HandOffCount() - handOffs;
    }
    // The connection is closed so that PrintPeer can open the same pty for the minimal peer's
    // commands.
    generator.reset(); // the peer takes the line
    send.Print(line, "send of 64 x 64 x 8", rate);
    if (line.lineTime && !send.PrintPeer(g.comPath(), rate, runs))
        return false;
    recall.Print(line, "recall of 64 x 64 x 8", rate);
    return !line.lineTime || recall.PrintPeer(g.comPath(), rate, runs);
}

void RunRepaints(int runs)
{
    // The pane is shown at 1100 x 1100, and processEvents lets it lay out. The viewport size read
    // next is therefore the real shown area, and the target image is made to match it.
    const PixelMapData map = RandomMap(1024, 8);
    CMapViewPane pane(map);
    pane.resize(1100, 1100);
    pane.show();
    QApplication::processEvents();
    const QSize view = pane.viewport()->size();
    QImage target(view, QImage::Format_ARGB32_Premultiplied);
    std::vector<double> plain;
    // The baseline run covers a white fill and one drawImage of pane.Picture() at the pane's
    // margin. The painter is ended before the clock is read, so the flush is counted.
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        QPainter painter(&target);
        painter.fillRect(target.rect(), Qt::white);
        painter.drawImage(QPoint(CMapViewPane::kMargin, CMapViewPane::kMargin), pane.Picture());
        painter.end();
        plain.push_back(Seconds(t0));
    }
    const double once = Median(plain);
    std::printf("one drawImage of 1024 x 1024 x 8: %.4f s\n", once);
    // Each zoom is set once and then rendered runs times into the same target. Every ratio is
    // taken against the single baseline median.
    for (int zoom : {1, 2, 4}) {
        pane.SetZoom(zoom);
        std::vector<double> repaints;
        for (int run = 0; run < runs; ++run) {
            const auto t0 = std::chrono::steady_clock::now();
            pane.viewport()->render(&target);
            repaints.push_back(Seconds(t0));
        }
        const double median = Median(repaints);
        std::printf("overview repaint, zoom %d (%dx%d shown): %.4f s, ratio %.2f\n", zoom, view.width(), view.height(),
                    median, median / once);
    }
}

bool RunExport(int runs, ExportPrompter &prompter)
{
    // The temporary folder and both files in it are removed when RunExport returns.
    QTemporaryDir folder;
    CPixelMap map;
    map.SetName(QStringLiteral("Bench"));
    map.SetData(RandomMap(1024, 8));
    CPixelMapEditor editor(map);
    // The export's save dialog receives this path through ExportPrompter::File.
    prompter.path = folder.filePath(QStringLiteral("Bench.cc"));
    std::vector<double> exports, writes;
    for (int run = 0; run < runs; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        editor.GenerateSource();
        exports.push_back(Seconds(t0));
        // If no file was made, the run fails. The read-back stays outside both timings and
        // supplies the exact bytes for the plain write.
        QFile made(prompter.path);
        if (!made.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = made.readAll();
        QFile plain(folder.filePath(QStringLiteral("plain.cc")));
        t0 = std::chrono::steady_clock::now();
        // A short write also fails the run, so the ratio always compares equal byte counts.
        if (!plain.open(QIODevice::WriteOnly) || plain.write(bytes) != bytes.size())
            return false;
        plain.close();
        writes.push_back(Seconds(t0));
    }
    const double exported = Median(exports), written = Median(writes);
    std::printf("source export of 1024 x 1024 x 8 (%lld bytes): %.4f s beside one write %.4f s, ratio %.2f\n",
                QFile(prompter.path).size(), exported, written, exported / written);
    // The prompter is shared with the transfer runs. main has already failed on any earlier box,
    // so only boxes raised by the export can fail here.
    return prompter.boxes == 0;
}

} // namespace

int main(int argc, char **argv)
{
    const int rate = argc > 1 ? std::atoi(argv[1]) : 115200;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetNumericLocale();
    ExportPrompter prompter;
    InstallPrompter(&prompter);
    std::printf("pixel maps at %d baud, %d runs\n", rate, runs);
    for (const BenchLine &line : kBenchLines) {
        if (!RunLine(line, rate, runs) || prompter.boxes != 0) {
            std::fprintf(stderr, "%s: a transfer failed\n", line.name);
            return 1;
        }
    }
    // Repaints and export use at least 5 runs, even when fewer were asked for the transfers.
    RunRepaints(std::max(runs, 5));
    if (!RunExport(std::max(runs, 5), prompter)) {
        std::fprintf(stderr, "the export failed\n");
        return 1;
    }
    InstallPrompter(nullptr);
    return 0;
}
