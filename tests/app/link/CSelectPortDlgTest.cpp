/*
 * These tests drive the port selection dialog, which picks a port type with one of four radio
 * buttons (1005 to 1008) and a number. The number sits in edit 1010 beside label 1009 and spin
 * 1011, and label 1013 holds a PCI message instead when no number can be shown. Each test seeds
 * the profile's "Port" section and sets how many PCI cards the fake backend reports. The prompter
 * catches the modal dialog by its caption, inspects it and closes it with OK or Cancel. The test
 * then checks the chosen address and what was written back to the profile.
 */
#include "CSelectPortDlg.h"

#include "CSpinButtonCtrl.h"
#include "DialogUnits.h"
#include "PortBackend.h"
#include "Profile.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>

#include <map>
#include <optional>

namespace {

// The card driver is absent here: the test says how many cards there are.
class CardCountPort : public PortBackend {
public:
    // The table's cards value comes back as is: 0 gives the "no cards" message, and -1 gives the
    // failed-scan message.
    int32_t CountPciCards() override { return cards; }
    int cards = 0;
};

using Profile = std::map<QString, int>;

// The default of -99 matches no stored value, so reading -99 shows the key was never written.
int ReadPortKey(const QString &key, int def = -99)
{
    return GetProfileInt(QStringLiteral("Port"), key, def);
}

class SelectPortDlgTest : public PlatformTest {
protected:
    // The backend is installed before any dialog in the test is built, and removed on teardown so
    // no later code calls into the destroyed member.
    SelectPortDlgTest() { InstallPortBackend(&port); }
    ~SelectPortDlgTest() override { InstallPortBackend(nullptr); }

    // An empty map writes nothing, which leaves the first-run state.
    static void Store(const Profile &values)
    {
        for (const auto &[key, value] : values)
            WriteProfileInt(QStringLiteral("Port"), key, value);
    }

    // Runs the dialog modally; inspect sees it open, then OK or Cancel closes it.
    int Run(CSelectPortDlg &dialog, const std::function<void(QDialog &)> &inspect, bool ok, const QString &shot)
    {
        // The handler is registered before DoModal and runs once the dialog with this caption is
        // open; the button click ends the modal loop, and DoModal returns that button's id.
        prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Select a Port...")), [&](QDialog &d) {
            inspect(d);
            SaveScreenshot(d, shot);
            FindControl<QPushButton>(&d, ok ? IDOK : IDCANCEL)->click();
        });
        return DoModal(dialog);
    }

    CardCountPort port;
};

struct OpenCase {
    const char *name;
    Profile stored;
    int cards;
    bool noSerial;
    std::vector<int> clicks;       // type buttons clicked after opening
    int checked;                   // the checked type button
    int type;                      // port type after OK
    std::optional<int> number;     // shown number; none: the PCI message instead
    int lower, upper;              // spin range when a number is shown
    QString message;               // the PCI message when no number is shown
};

// Stored numbers are clamped to the type's range. ISA 9 shows 7 (range 0 to 7), serial 0 shows 1
// (range 1 to 4), and PCI 5 with two cards shows 2 (range 1 to 2). An unknown Type 7 opens as ISA.
// With no PCI cards, or a failed scan, OK stores type 0.
const std::vector<OpenCase> kOpenCases = {
    {"first run", {}, 0, false, {}, 1005, 1, 0, 0, 7, {}},
    {"isa clamped", {{"Type", 1}, {"Isa", 9}}, 0, false, {}, 1005, 1, 7, 0, 7, {}},
    {"unknown type is isa", {{"Type", 7}, {"Isa", 5}}, 0, false, {}, 1005, 1, 5, 0, 7, {}},
    {"serial", {{"Type", 2}, {"Com", 3}}, 0, false, {}, 1006, 2, 3, 1, 4, {}},
    {"serial clamped", {{"Type", 2}, {"Com", 0}}, 0, false, {}, 1006, 2, 1, 1, 4, {}},
    {"no serial keeps stored serial", {{"Type", 2}, {"Com", 2}}, 0, true, {}, 1006, 2, 2, 1, 4, {}},
    {"gpib without address", {{"Type", 4}}, 0, false, {}, 1008, 4, 1, 0, 30, {}},
    {"gpib clamped", {{"Type", 4}, {"Gpib", 31}}, 0, false, {}, 1008, 4, 30, 0, 30, {}},
    {"serial then gpib", {{"Type", 4}}, 0, false, {1006, 1008}, 1008, 4, 15, 0, 30, {}},
    {"gpib then isa", {{"Type", 4}, {"Gpib", 12}}, 0, false, {1005}, 1005, 1, 0, 0, 7, {}},
    {"pci clamped to cards", {{"Type", 3}, {"Pci", 5}}, 2, false, {}, 1007, 3, 2, 1, 2, {}},
    {"pci clicked", {}, 3, false, {1007}, 1007, 3, 1, 1, 3, {}},
    {"no pci cards", {{"Type", 3}, {"Pci", 2}}, 0, false, {}, 1007, 0, {}, 0, 0,
     QStringLiteral("No Veltrane PCI cards were detected.")},
    {"pci scan failed", {}, -1, false, {1007}, 1007, 0, {}, 0, 0, QStringLiteral("Unable to scan the PCI bus!")},
    {"back from missing pci", {}, 0, false, {1007, 1005}, 1005, 1, 0, 0, 7, {}},
};

TEST_F(SelectPortDlgTest, OpensOnTheStoredChoiceAndOkStoresIt)
{
    for (const OpenCase &c : kOpenCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty profile, so keys stored by the previous case cannot leak
        // in.
        ClearTestProfile();
        Store(c.stored);
        port.cards = c.cards;
        // With noSerial the serial button is disabled, yet a stored serial choice still opens
        // checked, as the "no serial keeps stored serial" row expects.
        CSelectPortDlg dialog(nullptr, c.noSerial);
        const int answer = Run(
            dialog,
            [&](QDialog &d) {
                // The clicks come before the checks, so each row's expectations describe the
                // dialog after it switched types.
                for (int id : c.clicks)
                    FindControl<QRadioButton>(&d, id)->click();
                EXPECT_TRUE(FindControl<QRadioButton>(&d, c.checked)->isChecked());
                EXPECT_EQ(FindControl(&d, 1006)->isEnabled(), !c.noSerial);
                const auto *number = FindControl<QLineEdit>(&d, 1010);
                const auto *message = FindControl<QLabel>(&d, 1013);
                const auto *spin = FindControl<CSpinButtonCtrl>(&d, 1011);
                // The number, its label and the spin are shown or hidden together, and the message
                // is visible exactly when they are hidden.
                EXPECT_EQ(number->isVisible(), c.number.has_value());
                EXPECT_EQ(FindControl(&d, 1009)->isVisible(), c.number.has_value());
                EXPECT_EQ(spin->isVisible(), c.number.has_value());
                EXPECT_EQ(message->isVisible(), !c.number.has_value());
                if (c.number) {
                    EXPECT_EQ(number->text(), QString::number(*c.number));
                    EXPECT_EQ(spin->Lower(), c.lower);
                    EXPECT_EQ(spin->Upper(), c.upper);
                } else {
                    EXPECT_EQ(message->text(), c.message);
                }
            },
            true, QStringLiteral("SelectPort-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        EXPECT_EQ(answer, IDOK);
        // The profile's types: 0 none, 1 ISA, 2 serial, 3 PCI, 4 GPIB.
        const PortType kinds[] = {PortType::None, PortType::Isa, PortType::Com, PortType::Pci, PortType::Gpib};
        // kinds and keys are indexed by the profile's type value; the no-PCI rows expect type 0,
        // that is PortType::None.
        EXPECT_EQ(dialog.Address().Kind(), kinds[c.type]);
        EXPECT_EQ(ReadPortKey(QStringLiteral("Type")), c.type);
        const char *keys[] = {nullptr, "Isa", "Com", "Pci", "Gpib"};
        if (c.number) {
            EXPECT_EQ(dialog.Address().Number(), *c.number);
            // keys[c.type] is never null here, because every row that shows a number has a type
            // from 1 to 4.
            EXPECT_EQ(ReadPortKey(QString::fromLatin1(keys[c.type])), *c.number);
        } else {
            // Nothing usable was chosen: no number is remembered.
            const auto pci = c.stored.find(QStringLiteral("Pci"));
            // The Pci key keeps what was stored: "no pci cards" stored 2 and still reads 2, while
            // "pci scan failed" stored nothing and reads -99.
            EXPECT_EQ(ReadPortKey(QStringLiteral("Pci")), pci == c.stored.end() ? -99 : pci->second);
        }
    }
}

TEST_F(SelectPortDlgTest, ArrowsStepWithinTheRangeAndOkStoresTheShownNumber)
{
    Store({{"Type", 1}, {"Isa", 6}});
    CSelectPortDlg dialog(nullptr, false);
    Run(
        dialog,
        [](QDialog &d) {
            auto *spin = FindControl<CSpinButtonCtrl>(&d, 1011);
            // The spin has two arrow buttons; the up arrow is picked by its arrow type, not by
            // child order.
            const auto arrows = spin->findChildren<QToolButton *>();
            ASSERT_EQ(arrows.size(), 2);
            QToolButton *up = arrows[0]->arrowType() == Qt::UpArrow ? arrows[0] : arrows[1];
            // Starting from 6, three up steps stop at 7, the ISA upper bound, so stepping never
            // passes the range.
            for (int i = 0; i < 3; ++i)
                up->click();
            EXPECT_EQ(FindControl<QLineEdit>(&d, 1010)->text(), QStringLiteral("7"));
        },
        true, QStringLiteral("SelectPort-arrows"));
    EXPECT_EQ(dialog.Address(), PortAddress::Isa(7));
    EXPECT_EQ(ReadPortKey(QStringLiteral("Isa")), 7);
}

// The number takes typing: digits only; OK takes a typed number within the
// type's range, refuses one outside it with the range and stays open.
TEST_F(SelectPortDlgTest, TypedNumberIsTakenWithinTheRangeAndRefusedOutside)
{
    struct Case {
        const char *typed;
        const char *shown; // what the validator lets stand
        bool refused;
    };
    // "2x" loses the x to the validator and 2 is taken. "31" is above the GPIB range of 0 to 30,
    // and an empty field is refused too.
    const Case cases[] = {{"5", "5", false}, {"2x", "2", false}, {"31", "31", true}, {"", "", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        ClearTestProfile();
        Store({{"Type", 4}, {"Gpib", 15}});
        CSelectPortDlg dialog(nullptr, false);
        prompter.ExpectDialog(PromptMatch::Caption(QStringLiteral("Select a Port...")), [&](QDialog &d) {
            auto *number = FindControl<QLineEdit>(&d, 1010);
            EXPECT_FALSE(number->isReadOnly());
            number->setFocus();
            number->selectAll();
            // The whole number is selected, so a single backspace leaves the field empty.
            if (*c.typed == '\0')
                QTest::keyClick(number, Qt::Key_Backspace); // the selected number goes
            else
                QTest::keyClicks(number, QString::fromLatin1(c.typed));
            EXPECT_EQ(number->text(), QString::fromLatin1(c.shown));
            FindControl<QPushButton>(&d, IDOK)->click();
            // A refused number leaves the dialog open; typing 7 and pressing OK again ends the
            // modal loop.
            EXPECT_EQ(d.isVisible(), c.refused) << "a refused number keeps the dialog open";
            if (c.refused) {
                number->setText(QStringLiteral("7"));
                FindControl<QPushButton>(&d, IDOK)->click();
            }
        });
        // The range message is expected only for refused cases, and VerifyAllUsed fails if an
        // expected prompt never came.
        if (c.refused)
            prompter.ExpectMessage(PromptMatch::Text(QStringLiteral("Type a port number from 0 to 30.")), IDOK);
        EXPECT_EQ(DoModal(dialog), IDOK);
        prompter.VerifyAllUsed();
        // A refused case ends with the 7 typed afterwards; otherwise the stored number is the text
        // that was shown.
        const int expected = c.refused ? 7 : QString::fromLatin1(c.shown).toInt();
        EXPECT_EQ(dialog.Address(), PortAddress::Gpib(expected));
        EXPECT_EQ(ReadPortKey(QStringLiteral("Gpib")), expected);
    }
}

TEST_F(SelectPortDlgTest, CancelStoresNothing)
{
    Store({{"Type", 2}, {"Com", 3}});
    CSelectPortDlg dialog(nullptr, false);
    // Switching to GPIB and then cancelling must leave the stored serial choice as it was.
    const int answer = Run(
        dialog, [](QDialog &d) { FindControl<QRadioButton>(&d, 1008)->click(); }, false,
        QStringLiteral("SelectPort-cancel"));
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(ReadPortKey(QStringLiteral("Type")), 2);
    EXPECT_EQ(ReadPortKey(QStringLiteral("Com")), 3);
    // Gpib still reads -99, so cancelling wrote no key at all.
    EXPECT_EQ(ReadPortKey(QStringLiteral("Gpib")), -99);
}

TEST_F(SelectPortDlgTest, NumberAndMessageColours)
{
    // The dialog is never shown: its colours are already set when it is constructed.
    CSelectPortDlg dialog(nullptr, false);
    const QPalette number = FindControl(&dialog, 1010)->palette();
    // The number is drawn green on a black, auto-filled background, and the message in dark red.
    EXPECT_EQ(number.color(QPalette::Text), QColor(0, 255, 0));
    EXPECT_EQ(number.color(QPalette::Base), QColor(Qt::black));
    EXPECT_TRUE(FindControl(&dialog, 1010)->autoFillBackground());
    EXPECT_EQ(FindControl(&dialog, 1013)->palette().color(QPalette::WindowText), QColor(128, 0, 0));
}

} // namespace
