/*
 * Gives the test doubles declared with ShellTest their behaviour, and sets up and tears down the
 * fixture around them. CTestItem counts its live instances in s_alive, and TearDown expects that
 * count back at zero. Its archive form is the name followed by the payload. The generator view and
 * ToolDouble record what they were told: busy calls, sent names, and journal lines kept in order.
 * SetUp registers two test kinds and one ToolDouble factory per tool slot, and TearDown destroys
 * the window before it clears them.
 */
#include "ShellTestSupport.h"

#include "Archive.h"
#include "CDataListView.h"
#include "CGenerator.h"
#include "CGeneratorListView.h"
#include "DataKindRegistry.h"
#include "ShellImages.h"

#include <QFile>

IMPLEMENT_SERIAL(CTestItem, CGenData, VERSIONABLE_SCHEMA | 1)
IMPLEMENT_SERIAL(CTestKnobList, CTestItem, VERSIONABLE_SCHEMA | 1)

bool CTestItem::s_failStore = false;
int CTestItem::s_alive = 0;

CTestItem::CTestItem(QObject *owner) : CGenData(owner)
{
    m_name = QStringLiteral("Test");
    ++s_alive;
}

CTestItem::~CTestItem()
{
    --s_alive;
}

void CTestItem::Serialize(CArchive &ar)
{
    if (ar.IsStoring()) {
        ar << m_name << payload;
        // Thrown only after name and payload are written, so the archive holds part of an object.
        if (s_failStore)
            throw CArchiveException(CArchiveException::generic, "disk went away");
    } else {
        ar >> m_name >> payload;
        // A freshly loaded item counts as unchanged.
        m_modified = false;
    }
}

QWidget *CTestItem::OpenEditor()
{
    // One editor per item, made on the first open and kept until CloseEditor; each open gives it
    // the current name as its title.
    if (!m_editor)
        m_editor = std::make_unique<QWidget>();
    m_editor->setWindowTitle(m_name);
    return m_editor.get();
}

bool CTestItem::ImportLegacyBinary(CArchive &ar)
{
    qint32 value = 0;
    ar >> value;
    m_name = QStringLiteral("L%1").arg(value);
    // For example, 7 gives the name "L7" and succeeds; -1 gives "L-1" and fails, but the name is
    // still replaced.
    return value >= 0;
}

bool CTestItem::ImportCommandLines(QStringList &lines)
{
    importedLines = lines;
    // A line starting "FMTN " in any case sets the name to the rest of the line, and the last such
    // line wins. The first line starting "FMTX" fails the import, after earlier name lines have
    // taken effect.
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("FMTN "), Qt::CaseInsensitive))
            m_name = line.mid(5);
        if (line.startsWith(QLatin1String("FMTX"), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

bool CTestItem::WriteCommandFile(const QString &path, const QString &name, QString &failure)
{
    writtenPath = path;
    writtenName = name;
    failure = writeFailure;
    // An empty writeFailure means success; otherwise its text goes out as the reason.
    return writeFailure.isEmpty();
}

TestGeneratorView::TestGeneratorView(PortId port, CMainWindow *mainWindow)
    : CGeneratorView(new CGenerator(nullptr, port), mainWindow)
{
}

void TestGeneratorView::SetBusy(bool busy)
{
    // The base call runs first, then the call is recorded in order.
    CGeneratorView::SetBusy(busy);
    busyCalls.push_back(busy);
}

bool TestGeneratorView::SendItem(CGenData *item, CProgressDlg *)
{
    // A refused item is not added to sent.
    if (item->GetName() == refuse)
        return false;
    sent.append(item->GetName());
    return true;
}

ToolDouble::~ToolDouble()
{
    m_journal.append(m_name + QStringLiteral(" deleted"));
}

void ToolDouble::AddGenerator(CGeneratorView *view)
{
    generators.append(view);
    m_journal.append(m_name + QStringLiteral(" add"));
}

void ToolDouble::RemoveGenerator(CGeneratorView *view)
{
    generators.removeOne(view);
    m_journal.append(m_name + QStringLiteral(" remove"));
}

void ToolDouble::SetBusy(int busy)
{
    m_journal.append(m_name + QStringLiteral(" busy %1").arg(busy));
}

void ToolDouble::SetRestorationLink(CToolWindow *restoration)
{
    link = restoration;
}

void ShellTest::SetUp()
{
    PlatformTest::SetUp();
    DataKinds::Unregister(kIconImage); // another test of the run may have registered the program's kinds
    DataKinds::Register(MakeDataKind<CTestItem>(kIconFormat, CGenData::kFormat, 32990));
    DataKinds::Register(MakeDataKind<CTestKnobList>(kIconKnobList, CGenData::kKnobList, 32993));
    const struct {
        ToolSlot slot;
        const char *name;
    } tools[] = {{ToolSlot::Extraction, "extraction"},
                 {ToolSlot::Restoration, "restoration"},
                 {ToolSlot::Firmware, "firmware"},
                 {ToolSlot::ImageDownload, "download"}};
    for (const auto &tool : tools) {
        // Each factory captures the fixture and the slot's name, so every double writes lines such
        // as "firmware add" into this fixture's journal.
        RegisterToolFactory(tool.slot, [this, name = QString::fromLatin1(tool.name)](CMainWindow *) {
            return new ToolDouble(journal, name);
        });
    }
    // Reset so that a store failure set by one test does not carry into the next.
    CTestItem::s_failStore = false;
}

void ShellTest::TearDown()
{
    // The window is destroyed while kinds and factories are still registered, before the live item
    // count is checked.
    window.reset();
    // An empty function clears the slot, so no later test gets a double bound to this fixture's
    // journal.
    for (int slot = 0; slot < kToolSlotCount; ++slot)
        RegisterToolFactory(ToolSlot(slot), {});
    UnregisterProgramDataKinds(); // also what a test's RegisterProgramDataKinds added
    EXPECT_EQ(CTestItem::s_alive, 0) << "items left behind";
    PlatformTest::TearDown();
}

CMainWindow &ShellTest::MakeWindow()
{
    // The old window is destroyed before the new one is built, so two never exist at once.
    window.reset();
    window = std::make_unique<CMainWindow>();
    window->CreateFrame();
    return *window;
}

TestGeneratorView *ShellTest::AddGenerator(PortId portId, const QString &model, const QString &portName)
{
    auto *view = new TestGeneratorView(portId, window.get());
    // Fixed version, serial and status text fill the row's other columns.
    window->GetGeneratorListView()->AppendRow(view, {model, portName, QStringLiteral("3.10"),
                                                     QStringLiteral("SN1"), QStringLiteral("N/A")});
    return view;
}

CDataListView &ShellTest::List()
{
    return *window->GetDataListView();
}

QString ShellTest::WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TempPath(name);
    QFile file(path);
    // A failed open is only recorded as a test failure; the path is still returned.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}
