// The printed summary of a format: its lines written by hand from the
// printout's table, the page set-up, and the page as it comes out of a
// PDF printer.

#include "CGeneralFormatData.h"
#include "FormatPrintout.h"
#include "PdfText.h"
#include "PreparePrintPage.h"
#include "TestSupport.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using Change = std::function<void(CGeneralFormatData &)>;

// The default format, line by line (lines 0 to 43; gaps are empty).
const QStringList kDefaultLines = {
    "",
    "",
    "Format Name : default",
    "",
    "                       Timing Specs",
    "================================================================",
    "| Rates                                                        |",
    "|       Pixel:  25.175 MHz    39.722 nS    Pulse: OFF          |",
    "|        Horz:  31.469 KHz                                     |",
    "|        Vert:  59.941  Hz                                     |",
    "|--------------------------------------------------------------|",
    "|        |       Horizontal         |         Vertical         |",
    "| Active | 640  pixs     25.422 uS  | 480  lines    15.253 mS  |",
    "| Blank  | 160  pixs     6.355  uS  | 45   lines    1.430  mS  |",
    "| Period | 800  pixs     31.777 uS  | 525  lines    16.683 mS  |",
    "|--------|--------------------------|--------------------------|",
    "| Size   |   11.200 in  284.480 mm  | 8.400  in    213.360 mm  |",
    "|--------|--------------------------|--------------------------|",
    "|P Delay | 16   pixs     0.636  uS  | 10   lines    0.318  mS  |",
    "|P Width | 96   pixs     3.813  uS  | 2    lines    0.064  mS  |",
    "|--------|-----------------------------------------------------|",
    "|Equaliz |   Before: 0     lines        After: 0     lines     |",
    "|--------------------------------------------------------------|",
    "|   Scan Type: Progressive                                     |",
    "| RepeatField: OFF                                             |",
    "================================================================",
    "",
    "",
    "",
    "                  Options",
    "==================================================",
    "|    ACS Kind:  American ORed                    |",
    "|    DCS Kind:  American ORed                    |",
    "|    DSS Kind:  American Separate                |",
    "|   Sync Kind:  DSS                              |",
    "|  Video Kind:  Analog RGB (color)               |",
    "| Video Swing:  0.700                            |",
    "|  Sync Swing:  0.300                            |",
    "|       Gamma:  OFF                              |",
    "|    Pedestal:  OFF                              |",
    "|        Sync:     G                             |",
    "|     DS Gate:  H  V  C                          |",
    "| DS Polarity:  H- V- C-                         |",
    "==================================================",
};

TEST(FormatPrintout, TheDefaultFormatLineByLine)
{
    // A default-constructed format must give exactly 44 lines, each compared at its own index so a
    // mismatch names the line.
    const QStringList lines = FormatPrintout::Lines(CGeneralFormatData());
    // ASSERT rather than EXPECT, so the loop never indexes past a shorter list.
    ASSERT_EQ(lines.size(), 44);
    for (int n = 0; n < 44; ++n)
        EXPECT_EQ(lines[n], kDefaultLines[n]) << "line " << n;
}

TEST(FormatPrintout, SwitchesKindsAndLongValues)
{
    struct Case {
        const char *what;
        Change change;
        int line;
        const char *expected;
    };
    // Each case moves one default and checks a single line by index. Values too wide for their
    // field push the rest of the line right instead of being cut.
    const Case cases[] = {
        {"gamma on", [](CGeneralFormatData &f) { f.gammaOn = 1; },
         38, "|       Gamma:  2.200                            |"},
        {"pedestal on", [](CGeneralFormatData &f) { f.pedestalOn = 1; },
         39, "|    Pedestal:  7.500                            |"},
        {"pixel clock pulse", [](CGeneralFormatData &f) { f.pcpg = 1; },
         7, "|       Pixel:  25.175 MHz    39.722 nS    Pulse: ON           |"},
        {"interlaced", [](CGeneralFormatData &f) { f.interlaced = 1; },
         23, "|   Scan Type: Interlaced                                      |"},
        {"repeat field", [](CGeneralFormatData &f) { f.repeatField = 1; },
         24, "| RepeatField: ON                                              |"},
        {"sync on red and blue", [](CGeneralFormatData &f) { f.syncOnRed = 1, f.syncOnGreen = 0, f.syncOnBlue = 1; },
         40, "|        Sync:  R     B                          |"},
        {"no sync on any colour", [](CGeneralFormatData &f) { f.syncOnGreen = 0; },
         40, "|        Sync:                                   |"},
        {"only the V gate", [](CGeneralFormatData &f) { f.hSyncGate = 0, f.cSyncGate = 0; },
         41, "|     DS Gate:     V                             |"},
        {"H and C positive", [](CGeneralFormatData &f) { f.hSyncPolarity = 1, f.cSyncPolarity = 1; },
         42, "| DS Polarity:  H+ V- C+                         |"},
        {"equalisation", [](CGeneralFormatData &f) { f.eqBefore = 3, f.eqAfter = 123456; },
         21, "|Equaliz |   Before: 3     lines        After: 123456 lines    |"},
        {"other kinds", [](CGeneralFormatData &f) { f.syncSelect.SetCode(13), f.videoKind.SetIndex(4); },
         34, "|   Sync Kind:  DPMS ON                          |"},
        {"a long kind text", [](CGeneralFormatData &f) { f.videoKind.SetIndex(4); },
         35, "|  Video Kind:  Analog TV EYC (color Subcarrier) |"},
        // Back porch mode prints the pulse delays, not the porches.
        {"back porch mode", [](CGeneralFormatData &f) { f.backPorchMode = 1, f.hBackPorchPixels = 48, f.vBackPorchLines = 33; },
         18, "|P Delay | 16   pixs     0.636  uS  | 10   lines    0.318  mS  |"},
        {"a long name", [](CGeneralFormatData &f) { f.name = QString(70, u'N'); },
         2, "Format Name : NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"},
        // Past column 63 or 49: no pad, the bar follows at once.
        {"a rate past column 63", [](CGeneralFormatData &f) { f.pixelRate = 1e15, f.pixelPeriod = 1e-3; },
         7, "|       Pixel:  1000000000.000 MHz    1000000.000 nS    Pulse: OFF|"},
        {"a line rate past column 63", [](CGeneralFormatData &f) { f.lineRate = std::ldexp(1000.0, 150); },
         8, "|        Horz:  1427247692705959881058285969449495136382746624.000 KHz|"},
        {"a swing past column 49", [](CGeneralFormatData &f) { f.videoSwing = 1e35; },
         36, "| Video Swing:  99999999999999996863366107917975552.000|"},
        {"a rate below %3.3f's width", [](CGeneralFormatData &f) { f.fieldRate = 0.5; },
         9, "|        Vert:  0.500  Hz                                      |"},
        {"counts wider than four", [](CGeneralFormatData &f) { f.hTotal = 12345, f.vTotal = 99999; },
         14, "| Period | 12345 pixs     31.777 uS  | 99999 lines    16.683 mS  |"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CGeneralFormatData format;
        c.change(format);
        // value() gives an empty string for a missing index, so a result that is too short fails
        // the comparison instead of crashing.
        EXPECT_EQ(FormatPrintout::Lines(format).value(c.line), QString::fromLatin1(c.expected));
    }
}

TEST(PreparePrintPage, ASquareOfThousandUnitsOnThePrintableArea)
{
    // Each printable area is mapped onto a square of 1000 by 1000 units.
    struct Case {
        QSize printable;
        QPointF origin;    // where (0, 0) lands
        QPointF farCorner; // where (1000, 1000) lands
    };
    // The origin is a hundredth of each side by integer division, and the shorter side sets the
    // scale. For 9921 by 14031 the origin is (99, 140) and the scale 9.921, so (1000, 1000) lands
    // at (10020, 10061).
    const Case cases[] = {
        {{1000, 1000}, {10, 10}, {1010, 1010}},
        {{2000, 3000}, {20, 30}, {2020, 2030}},   // portrait: the width sets the scale
        {{3000, 2000}, {30, 20}, {2030, 2020}},   // landscape: the height does
        {{9921, 14031}, {99, 140}, {10020, 10061}}, // A4 at 1200 dpi, less the margins
        {{199, 1501}, {1, 15}, {200, 214}},       // origin by integer division
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.printable.width());
        const QTransform t = PrintPageTransform(c.printable);
        EXPECT_EQ(t.map(QPointF(0, 0)), c.origin);
        EXPECT_EQ(t.map(QPointF(1000, 1000)), c.farCorner);
        // Equal diagonal entries keep the characters' proportions the same on both axes.
        EXPECT_DOUBLE_EQ(t.m11(), t.m22()); // one scale for both axes
    }
}

// Uses the fixture's temporary paths and its scripted print prompter.
class FormatPrintoutPdfTest : public PlatformTest {};

// Characters Noto Sans Mono draws twice as wide as the rest, which a
// fixed-pitch face of the desktop (DejaVu Sans Mono) draws as wide as any.
const QString kWideInNotoSansMono = QStringLiteral("\u01A2\u1F0A");

CGeneralFormatData Named(const QString &name)
{
    // A default format with only its name changed.
    CGeneralFormatData format;
    format.name = name;
    return format;
}

// The desktop's own choice for "Monospace".
QFontInfo DesktopMonospace()
{
    QFont monospace(QStringLiteral("Monospace"));
    monospace.setStyleHint(QFont::TypeWriter);
    // QFontInfo reports the face the font matcher actually picked for the family and hint.
    return QFontInfo(monospace);
}

// HasOneAdvance is expected to be true only when every character of the text has the same advance
// and is drawn by the font's own face.
TEST_F(FormatPrintoutPdfTest, OneAdvanceIsEveryCharacterAsWideAndNoneFromAnotherFace)
{
    struct Case {
        const char *family;
        QString text;
        bool one;
    };
    const QString ascii = QStringLiteral("| Rates 0123456789 =-.:()+ABCXYZabcxyz");
    const Case cases[] = {
        {"DejaVu Sans Mono", ascii, true},
        {"DejaVu Sans Mono", kWideInNotoSansMono, true},
        {"DejaVu Sans", QStringLiteral("iW"), false},                 // a proportional face
        {"DejaVu Sans Mono", QStringLiteral("A\u4E00"), false},      // drawn by another face
        {"Noto Sans Mono", ascii, true},
        {"Noto Sans Mono", QStringLiteral("A") + kWideInNotoSansMono, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        QFont font(QString::fromLatin1(c.family));
        font.setPixelSize(20);
        // The face must really be installed. Otherwise the matcher would substitute another face
        // and the case would test that one instead.
        ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(c.family)) << "./zot installs the face";
        EXPECT_EQ(HasOneAdvance(font, c.text), c.one) << qPrintable(c.text);
    }
}

TEST_F(FormatPrintoutPdfTest, EveryCharacterPrintedHasOneAdvanceAtTwentyUnits)
{
    // Its own ctest entry runs it under a font set whose monospace face
    // declares no fixed pitch.
    if (const QByteArray face = qgetenv("ZOT_MONOSPACE_FACE"); !face.isEmpty()) {
        // When the variable is set, the desktop must really pick the named face, and that face
        // must not report fixed pitch.
        ASSERT_EQ(DesktopMonospace().family(), QString::fromUtf8(face));
        EXPECT_FALSE(DesktopMonospace().fixedPitch());
    }
    for (const QString &name : {QStringLiteral("default"), QStringLiteral("SVGA_") + kWideInNotoSansMono}) {
        SCOPED_TRACE(qPrintable(name));
        const QString text = FormatPrintout(Named(name)).Text();
        // PrintFont chooses a font for the whole printed text, including the name's wide
        // characters.
        const QFont font = PrintFont(text);
        EXPECT_TRUE(HasOneAdvance(font, text)) << qPrintable(QFontInfo(font).family());
        EXPECT_NEAR(QFontMetricsF(font).height(), kPrintFontHeight, 1.5);
        // Sixty-four characters fit a portrait page's thousand units.
        EXPECT_LT(QFontMetricsF(font).horizontalAdvance(QString(64, u'=')), 1000);
    }
    // Lines are placed 18 units apart on the 1000-unit page.
    EXPECT_EQ(kPrintLineHeight, 18);
    // A character no fixed-pitch face has: the frame still lines up.
    const QString frame = FormatPrintout(Named(QStringLiteral("default"))).Text();
    // The font is chosen for the frame plus a character that no fixed-pitch face has, and yet
    // every character of the frame must still share one advance.
    EXPECT_TRUE(HasOneAdvance(PrintFont(frame + QStringLiteral("\u4E00")), frame));
}

TEST_F(FormatPrintoutPdfTest, TheColumnsLineUpOnThePage)
{
    const QString pdf = TempPath(QStringLiteral("columns.pdf"));
    // The prompter answers the print dialog with a PDF printer that writes to this path.
    prompter.ExpectPrint(ScriptedPrint::Pdf(pdf));
    ASSERT_TRUE(PrintFormatSummary(nullptr, Named(QStringLiteral("SVGA_") + kWideInNotoSansMono)));
    const std::vector<pdf_text::Word> words = pdf_text::Words(pdf);
    ASSERT_FALSE(words.empty());
    // The top rule, 64 characters, gives the advance.
    const auto rule = std::find_if(words.begin(), words.end(), [](const pdf_text::Word &w) {
        return w.text == QString(64, u'=');
    });
    ASSERT_NE(rule, words.end());
    // One character cell: the rule's span divided by its 64 characters.
    const double advance = (rule->xMax - rule->xMin) / 64;
    // Each line's last word, by the line's top.
    std::map<long, pdf_text::Word> lastOfLine;
    // Words are keyed by their top edge to a tenth of a unit; on each line, the last word in the
    // returned order is the one kept.
    for (const pdf_text::Word &w : words)
        lastOfLine[std::lround(w.yMin * 10)] = w;
    int boxed = 0;
    for (const auto &[top, last] : lastOfLine) {
        // Headings, rules and blank lines end without a bar and are skipped.
        if (!last.text.endsWith(u'|'))
            continue;
        ++boxed;
        // The closing bar after 63 characters of the timing box or 49 of the options box.
        const double column = (last.xMax - rule->xMin) / advance;
        EXPECT_TRUE(std::abs(column - 64) < 0.05 || std::abs(column - 50) < 0.05)
            << qPrintable(last.text) << " ends at column " << column;
    }
    // 19 barred lines in the timing box and 12 in the options box, as in kDefaultLines.
    EXPECT_EQ(boxed, 19 + 12);
    const auto name = std::find_if(words.begin(), words.end(), [](const pdf_text::Word &w) {
        return w.text.startsWith(QLatin1String("SVGA_"));
    });
    ASSERT_NE(name, words.end());
    // SVGA_ plus the two wide characters is seven characters, so the name must span seven cells.
    EXPECT_NEAR((name->xMax - name->xMin) / advance, 7, 0.05) << "every character of the name one column";
}

TEST_F(FormatPrintoutPdfTest, OnePageWithEveryLineInOrder)
{
    struct Case {
        QPageSize::PageSizeId size;
        const char *pageSize;
    };
    for (const Case &c : {Case{QPageSize::A4, "(A4)"}, Case{QPageSize::Letter, "(letter)"}}) {
        SCOPED_TRACE(c.pageSize);
        // The file is named by the page size id, so the two cases write separate files.
        const QString pdf = TempPath(QStringLiteral("summary%1.pdf").arg(int(c.size)));
        prompter.ExpectPrint(ScriptedPrint::Pdf(pdf, c.size));
        ASSERT_TRUE(PrintFormatSummary(nullptr, CGeneralFormatData()));
        // The whole summary must fit on a single page.
        EXPECT_EQ(pdf_text::Info(pdf, "Pages"), "1");
        EXPECT_EQ(pdf_text::Info(pdf, "Title"), "default") << "titled by the format it prints";
        EXPECT_TRUE(pdf_text::Info(pdf, "Page size").endsWith(QLatin1String(c.pageSize)));
        // The text comes back in the page's order; the tool spaces words by
        // their places, so blanks are compared as one.
        QStringList expected;
        // Empty lines leave no text in the PDF, so they are dropped from the expected list.
        for (const QString &line : kDefaultLines) {
            if (!line.isEmpty())
                expected.append(line.simplified());
        }
        EXPECT_EQ(pdf_text::Lines(pdf, pdf_text::kSimplified), expected);
    }
    // One print request per case; the dialog must offer page 1 as both the first and the last
    // page.
    ASSERT_EQ(prompter.PrintRequests().size(), 2u);
    EXPECT_EQ(prompter.PrintRequests()[0].fromPage, 1);
    EXPECT_EQ(prompter.PrintRequests()[0].maxPage, 1);
}

TEST_F(FormatPrintoutPdfTest, CancelPrintsNothing)
{
    prompter.ExpectPrint(ScriptedPrint::Cancel());
    EXPECT_FALSE(PrintFormatSummary(nullptr, CGeneralFormatData()));
    // Cancelling the dialog returns false and shows no message at all.
    EXPECT_EQ(prompter.Messages().size(), 0u);
}

TEST_F(FormatPrintoutPdfTest, APrinterThatCannotWriteSaysSo)
{
    const QString pdf = TempPath(QStringLiteral("no/such/folder/summary.pdf"));
    prompter.ExpectPrint(ScriptedPrint::Pdf(pdf));
    // One message box with OK and an exclamation icon, whose text mentions that the file could not
    // be written.
    prompter.ExpectMessage(PromptMatch::Contains(QStringLiteral("could not be written")), IDOK, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_FALSE(PrintFormatSummary(nullptr, CGeneralFormatData()));
    // The failed print must leave no partial PDF behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(FormatPrintoutPdfTest, ThePageAsAPicture)
{
    // A4 at 100 dots an inch, portrait and landscape.
    for (const QSize size : {QSize(827, 1169), QSize(1169, 827)}) {
        // Page 0 of the printout rendered into an image of each size.
        const QImage page = PrintedPageImage(FormatPrintout(Named(QStringLiteral("VGA_m4") + kWideInNotoSansMono)), 0, size);
        SaveScreenshot(page, QStringLiteral("format_printout_%1x%2").arg(size.width()).arg(size.height()));
        // Ink inside the page, the widest line short of the right edge.
        int right = -1, bottom = -1;
        for (int y = 0; y < page.height(); ++y) {
            for (int x = 0; x < page.width(); ++x) {
                // Any pixel with a grey level below 128 counts as ink.
                if (qGray(page.pixel(x, y)) < 128) {
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
            }
        }
        // Ink past a third of the width shows the lines were drawn at full scale, and the 5-pixel
        // margins show that no line ran off the right or bottom edge.
        EXPECT_GT(right, size.width() / 3);
        EXPECT_LT(right, size.width() - 5);
        EXPECT_LT(bottom, size.height() - 5);
    }
}

} // namespace
