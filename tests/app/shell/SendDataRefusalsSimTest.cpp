// Send Data of an item a generator cannot take, or whose name it cannot
// look up, through the main window against two simulated generators: the
// user hears one box that says why, and nothing is stored or replaced.

#include "TwoComGenerators.h"

#include "BoxScreenshot.h"

#include "CGenData.h"
#include "ResourceIds.h"
#include "ShellImages.h"

#include <QMessageBox>

#include <string>
#include <vector>

namespace send_data_refusals_sim_test {
namespace {

class SendDataRefusalsSimTest : public TwoComGenerators {
protected:
    explicit SendDataRefusalsSimTest(const char *firmware) : TwoComGenerators(firmware) {}

    // A new item of the kind, named and saved as far as the send can tell.
    void NewItem(int icon, const QString &name)
    {
        CGenData *item = Data().NewItem(icon);
        ASSERT_NE(item, nullptr);
        item->SetName(name);
        item->SetModified(false);
        Data().RefreshItem(item);
    }

    // Send Data of the data list's row to COM1, confirmed; then the one box.
    void SendRowToCom1(int row, const PromptMatch &box)
    {
        ClickData(row);
        ClickGenerator(0);
        prompter.ExpectDialog(PromptMatch::Caption("Data Transfer"), [](QDialog &d) { d.accept(); });
        prompter.ExpectMessage(box, IDOK);
        ASSERT_TRUE(window->Router().Execute(ID_SEND_DATA));
        prompter.VerifyAllUsed();
    }

    std::vector<std::string> LinesSince(size_t mark)
    {
        const std::vector<std::string> lines = sim.generator(0).trace().lines();
        return {lines.begin() + long(std::min(mark, lines.size())), lines.end()};
    }
};

// Firmware 7.011 takes neither fonts nor pixel maps.
class SendToOldFirmwareSimTest : public SendDataRefusalsSimTest {
protected:
    SendToOldFirmwareSimTest() : SendDataRefusalsSimTest("7.011") {}
};

TEST_F(SendToOldFirmwareSimTest, AKindTheGeneratorCannotHoldIsRefusedInOneBoxBeforeAnyQuestion)
{
    const struct {
        int icon;
        const char *family; // the commands of the kind, none of which may go out
        QString box;
    } cases[] = {
        {kIconFont, "FNT", "The Com-1 does not support font editing."},
        {kIconPixelMap, "MAP", "The generator on Com-1 does not support pixel maps."},
    };
    Connect(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.family);
        Data().DeleteAll();
        NewItem(c.icon, QStringLiteral("X"));
        const size_t mark = sim.generator(0).trace().size();
        SendRowToCom1(0, PromptMatch::Text(c.box).AndCaption("Transmit Error..."));
        SaveLastBoxScreenshot(prompter, QMessageBox::Critical, QStringLiteral("send_data_one_box_%1").arg(c.family));
        for (const std::string &line : LinesSince(mark))
            EXPECT_NE(line.rfind(c.family, 0), 0u) << line;
    }
}

class SendWithRefusedLookupSimTest : public SendDataRefusalsSimTest {
protected:
    SendWithRefusedLookupSimTest() : SendDataRefusalsSimTest("7.05") {}
};

// The generator refuses the query that asks whether it holds the name: the
// refusal is told once, and taken for no answer, never for "it exists".
TEST_F(SendWithRefusedLookupSimTest, ARefusedExistenceQueryIsNoAnswerForEveryKind)
{
    const struct {
        int icon;
        const char *query;
        const char *store; // the command that would have stored it
    } cases[] = {
        {kIconFormat, "FMTL? \"X\"", "FMTA"},  {kIconImage, "IMGL? X", "IMGA"},
        {kIconSequence, "SEQL? X", "SEQA"},    {kIconKnobList, "DIRL? X", "DIRA"},
        {kIconFont, "FNTL? X", "FNTA"},        {kIconPixelMap, "MAPL? X", "MAPA"},
    };
    Connect(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        Data().DeleteAll();
        NewItem(c.icon, QStringLiteral("X"));
        sim.generator(0).fault(gensim::Fault::scriptedReply(c.query, "Command invalid\r\n>"));
        const size_t mark = sim.generator(0).trace().size();
        PromptMatch refusal = PromptMatch::Id(IDS_COMMAND_ERROR).AndCaption("Communication Error");
        refusal.text = QStringLiteral("Command: \"%1\"\nThe sent command string was invalid.").arg(c.query);
        SendRowToCom1(0, refusal); // no "already exists" question, no second box
        if (c.icon == kIconFont)
            SaveLastBoxScreenshot(prompter, QMessageBox::Warning, QStringLiteral("send_data_refused_lookup_one_box"));
        const std::vector<std::string> lines = LinesSince(mark);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), c.query);
        for (const std::string &line : lines)
            EXPECT_NE(line.rfind(c.store, 0), 0u) << line;
        sim.generator(0).clearFaults();
    }
}

} // namespace
} // namespace send_data_refusals_sim_test
