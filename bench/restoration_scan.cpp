// The Archive Restoration tool's scan of a folder whose dir.mem is as large
// as a memory file may be: one list of 2,000,000 names (16 MB). The scan
// reads and judges every byte but lists only the first names, so its time
// and the memory it takes stay near what the file itself needs.
//
//   build/bench/bench_restoration_scan [runs]

#include "BenchSupport.h"
#include "CArchiveRestorationDlg.h"
#include "CMainWindow.h"
#include "MemoryFileWriter.h"
#include "MemoryRecords.h"
#include "Numbers.h"
#include "Prompts.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetNumericLocale();
    const BenchProfile profile; // the windows save their sizes and folders there
    BenchPrompter prompter;
    InstallPrompter(&prompter);

    constexpr uint32_t kNames = 2000000;
    MemoryFileWriter writer(MemoryObjectType::NameLists);
    writer.BeginObject("fmt");
    writer.AppendU32(kNames);
    QByteArray names;
    names.reserve(qsizetype(kNames) * 8);
    for (uint32_t i = 0; i < kNames; ++i)
        names += PaddedName("n" + QByteArray::number(i));
    writer.Append(names);
    writer.EndObject();
    QTemporaryDir folder;
    QFile file(folder.path() + "/dir.mem");
    if (!file.open(QIODevice::WriteOnly) || file.write(writer.Finish()) <= 0)
        return 1;
    file.close();
    names.clear();

    CMainWindow window;
    window.CreateFrame();
    CArchiveRestorationDlg tool(&window);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::printf("a dir.mem of %u names (%lld bytes), %d runs\n", kNames, static_cast<long long>(file.size()), runs);
    Figures figures;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        tool.ScanFolder(folder.path());
        figures.seconds.push_back(Seconds(t0));
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    int rows = 0;
    for (QTreeWidgetItemIterator it(tool.Tree()); *it; ++it)
        ++rows;
    std::printf("scan: median %.3f s, %d rows, peak memory %ld MB (%ld MB before the scans)\n", figures.Median(), rows,
                after.ru_maxrss / 1024, before.ru_maxrss / 1024);
    InstallPrompter(nullptr);
    return prompter.boxes == 0 && rows > 0 ? 0 : 1;
}
