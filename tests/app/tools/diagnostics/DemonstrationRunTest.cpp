// The run a Diagnostics method is given: it reads the drawing state it was
// made with and no other, and it goes on until its own Stop is pressed or a
// call of its library has failed.

#include "DemonstrationRun.h"
#include "RoutineStop.h"
#include "ToolLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A library whose last call failed with a code the test gives.
class FailedCallLibrary : public ToolLibrary {
public:
    void Fail(int32_t code) { SetError(code); }
};

TEST(DemonstrationRun, GoesOnUntilItsStopIsPressedOrACallFails)
{
    struct Case {
        const char *what;
        bool withStop;
        bool stopPressed;
        int32_t lastError;
        bool goesOn;
    };
    const Case cases[] = {
        {"a row that ends by itself", false, false, 0, true},
        {"Stop not pressed", true, false, 0, true},
        {"Stop pressed", true, true, 0, false},
        {"the last call failed", true, false, 40010, false},
        {"the last call failed, no Stop", false, false, 10000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FailedCallLibrary lib;
        lib.Fail(c.lastError);
        RoutineStop stop;
        if (c.stopPressed)
            stop.Request();
        const RemoteCallContext context{};
        const DemonstrationRun run(lib, context, c.withStop ? &stop : nullptr);
        EXPECT_EQ(run.KeepRunning(), c.goesOn);
        EXPECT_EQ(&run.Library(), &lib);
    }
    // Another window's Stop is not this run's.
    FailedCallLibrary lib;
    RoutineStop mine, theirs;
    const RemoteCallContext context{};
    const DemonstrationRun run(lib, context, &mine);
    theirs.Request();
    EXPECT_TRUE(run.KeepRunning());
    mine.Request();
    EXPECT_FALSE(run.KeepRunning());
}

TEST(DemonstrationRun, ReadsOnlyTheDrawingStateItWasGiven)
{
    RemoteCallContext isa{}, pci{};
    isa.words[RCC_WIDTH] = 640;
    pci.words[RCC_WIDTH] = 1024;
    isa.words[RCC_WHITE] = 0x0F;
    isa.words[RCC_GRAY50] = 0x07;
    pci.words[RCC_WHITE] = 0xFF; // its grey is missing: the card left its word 0
    pci.words[RCC_TOP] = 0xFFFFFFF6u;
    const double aspect = 1.25;
    std::memcpy(&isa.words[RCC_ASPECTSIZE], &aspect, sizeof aspect);
    FailedCallLibrary lib;
    const DemonstrationRun first(lib, isa), second(lib, pci);
    EXPECT_EQ(first.Word(RCC_WIDTH), 640u);
    EXPECT_EQ(second.Word(RCC_WIDTH), 1024u);
    EXPECT_EQ(first.Word(RCC_WHITE), 0x0Fu);
    EXPECT_EQ(second.Int(RCC_TOP), -10);
    EXPECT_DOUBLE_EQ(first.Double(RCC_ASPECTSIZE), 1.25);
    EXPECT_DOUBLE_EQ(second.Double(RCC_ASPECTSIZE), 0.0);
    EXPECT_TRUE(first.Holds({RCC_WHITE, RCC_GRAY50}));
    EXPECT_FALSE(second.Holds({RCC_WHITE, RCC_GRAY50}));
    EXPECT_TRUE(second.Holds({}));
    // The window's state as it is when the routine reads it, not a copy.
    isa.words[RCC_WIDTH] = 800;
    EXPECT_EQ(first.Word(RCC_WIDTH), 800u);
}

} // namespace
