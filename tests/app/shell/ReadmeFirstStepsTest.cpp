// The README's first steps, as a new user follows them: the menu path and
// the dialog it names are the program's own, and each port its table gives
// is one the port dialog offers and a generator of the demo set answers on.

#include "CMainWindow.h"
#include "CSelectPortDlg.h"
#include "DialogUnits.h"
#include "ResourceIds.h"
#include "StringTable.h"
#include "TestSupport.h"

#include "gensim/DemoPreset.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>

#include <set>

namespace {

// The README's section under heading, up to the next heading of its level.
QString ReadmeSection(const QString &readme, const QString &heading)
{
    const qsizetype start = readme.indexOf(QStringLiteral("\n## ") + heading + u'\n');
    if (start < 0)
        return {};
    const qsizetype end = readme.indexOf(QStringLiteral("\n## "), start + 1);
    return readme.mid(start, end < 0 ? -1 : end - start);
}

// Where the main window's menu holds the command: "&Menu/&Item...".
QString CommandMenuPath(CMainWindow &window, int command)
{
    const QAction *item = window.findChild<QAction *>(QStringLiteral("cmd%1").arg(command));
    for (QAction *top : window.menuBar()->actions()) {
        if (top->menu() && item && top->menu()->actions().contains(item))
            return top->text() + u'/' + item->text().section(u'\t', 0, 0);
    }
    return {};
}

// The ports of the demo set, as the program's port specs name them.
std::set<QString> DemoSetPorts()
{
    std::set<QString> ports;
    int pci = 0;
    for (const gensim::GeneratorOptions &g : gensim::demoGenerators(std::string())) {
        if (!g.link.empty())
            ports.insert(QString::fromStdString(g.link));
        if (g.gpib)
            ports.insert(QStringLiteral("gpib%1:%2").arg(g.gpib->address).arg(g.gpib->board));
        if (g.isaSlot >= 0)
            ports.insert(QStringLiteral("isa%1").arg(g.isaSlot));
        if (g.pciCard)
            ports.insert(QStringLiteral("pci%1").arg(++pci));
    }
    return ports;
}

class ReadmeFirstStepsTest : public PlatformTest {};

TEST_F(ReadmeFirstStepsTest, TheFirstStepsReachTheDemoSetThroughTheProgramsOwnMenuAndPorts)
{
    QFile file(QStringLiteral(ZOT_README));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString readme = QString::fromUtf8(file.readAll());
    const QString steps = ReadmeSection(readme, QStringLiteral("First steps"));
    ASSERT_FALSE(steps.isEmpty()) << "the README begins with its first steps";
    EXPECT_LT(readme.indexOf(steps), readme.indexOf(QStringLiteral("\n## Commands"))) << "before the commands";

    CMainWindow window;
    const QString connect = CommandMenuPath(window, ID_CONNECT);
    ASSERT_FALSE(connect.isEmpty());
    EXPECT_TRUE(steps.contains(u'"' + connect + u'"')) << qPrintable(connect);
    CSelectPortDlg dialog(nullptr, false);
    EXPECT_TRUE(steps.contains(u'"' + dialog.windowTitle() + u'"')) << qPrintable(dialog.windowTitle());

    // Each port of the table: a choice of the dialog and a generator of the
    // demo set, which the README's demo table lists too.
    const struct {
        int control;
        QString spec;
    } kinds[] = {{IDC_SERIAL, QStringLiteral("com%1")},
                 {IDC_GPIB, QStringLiteral("gpib%1:0")},
                 {IDC_ISA_CARD, QStringLiteral("isa%1")},
                 {IDC_PCI_CARD, QStringLiteral("pci%1")}};
    std::map<QString, QString> specOfChoice;
    for (const auto &kind : kinds)
        specOfChoice[FindControl<QRadioButton>(&dialog, kind.control)->text().remove(u'&')] = kind.spec;
    const std::set<QString> demo = DemoSetPorts();
    const QString demoTable = ReadmeSection(readme, QStringLiteral("Commands"));
    static const QRegularExpression choice(QStringLiteral("\"([^\"]+)\" (\\d+)"));
    int rows = 0;
    bool body = false; // past the table's heading
    for (const QString &line : steps.split(u'\n')) {
        const QStringList cells = line.split(u'|', Qt::SkipEmptyParts);
        body = body || line.startsWith(QStringLiteral("|---"));
        if (!body || !line.startsWith(u'|') || line.startsWith(QStringLiteral("|---")) || cells.size() != 2)
            continue;
        ++rows;
        auto found = choice.globalMatch(cells[1]);
        ASSERT_TRUE(found.hasNext()) << qPrintable(line);
        while (found.hasNext()) {
            const auto match = found.next();
            const auto spec = specOfChoice.find(match.captured(1));
            ASSERT_NE(spec, specOfChoice.end()) << "no such port type: " << qPrintable(match.captured(1));
            const QString port = spec->second.arg(match.captured(2));
            EXPECT_TRUE(demo.count(port)) << qPrintable(port) << " is not in the demo set";
            EXPECT_TRUE(demoTable.contains(u'`' + port + u'`')) << qPrintable(port) << " is not in the demo table";
        }
    }
    EXPECT_GE(rows, 5) << "the table of the tools' ports";
}

} // namespace
