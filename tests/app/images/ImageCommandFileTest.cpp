// Image command files: the lines written, byte for byte; lines that no
// command line can carry stop the writing before the file is touched; the
// import's name, comments and the lines it cannot build; the token import.

#include "CCommandReader.h"
#include "CImage.h"
#include "CLine.h"
#include "COval.h"
#include "CRectangle.h"
#include "ImageTestSupport.h"
#include "TestSupport.h"

#include <QFile>

namespace {

using namespace imagetest;

// An unreadable file yields a marker that no expected content equals, so a missing file fails the
// comparison rather than matching empty bytes.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class ImageCommandFileTest : public PlatformTest {
protected:
    // Lines as the data list hands them over: a placeholder first, the
    // file's lines after its two header lines, an empty last one.
    static QStringList FileLines(const QStringList &lines)
    {
        // Import is given the list this way: an empty entry in front, then the file's lines, then
        // an empty last entry.
        return QStringList{QString()} + lines + QStringList{QString()};
    }
};

TEST_F(ImageCommandFileTest, ANewImageWritesItsBlockEmpty)
{
    CImage image;
    const QString path = TempPath("new.cmd");
    QString failure;
    EXPECT_TRUE(image.WriteCommandFile(path, "New", failure)) << failure.toStdString();
    // The layout is two "//" header lines, OUTG 0, IMGN and IMGB, the primitives' lines, then
    // IMGE, IMGA, OUTG 1 and the closing queries, each line ending in CR LF.
    EXPECT_EQ(ReadAll(path), QByteArray("// RARU\r\n// 2.000\r\nOUTG 0\r\nIMGN New\r\nIMGB\r\nIMGE\r\nIMGA New\r\n"
                                        "OUTG 1\r\nIMGU?\r\nIMGN?\r\nALLU;*OPC?\r\n"));
}

// A primitive with no line (the base's blank) writes none.
TEST_F(ImageCommandFileTest, PrimitivesWriteTheirLinesInOrder)
{
    CImage image;
    image.AddPrimitive(std::make_unique<CLine>(0, 0, 639, 479, 1));
    image.AddPrimitive(std::make_unique<CPrimitive>());
    image.AddPrimitive(std::make_unique<CRectangle>(5, 6, 14, 25));
    image.AddPrimitive(std::make_unique<COval>(0, 0, 9, 9));
    const QString path = TempPath("three.cmd");
    QString failure;
    EXPECT_TRUE(image.WriteCommandFile(path, "Three", failure)) << failure.toStdString();
    // Colour 1 writes as Red, and the rectangle at (5,6)-(14,25) writes its size 10 by 20 before
    // its origin 5 6.
    EXPECT_EQ(ReadAll(path), QByteArray("// RARU\r\n// 2.000\r\nOUTG 0\r\nIMGN Three\r\nIMGB\r\n"
                                        "LINE Red 0 0 639 479\r\n"
                                        "RECT White  10 20  5 6  GrayPat0\r\n"
                                        "OVAL White  9 9  0 0  GrayPat0\r\n"
                                        "IMGE\r\nIMGA Three\r\nOUTG 1\r\nIMGU?\r\nIMGN?\r\nALLU;*OPC?\r\n"));
}

// Every line is checked before the file is touched: the old file stays,
// the image keeps its primitives, the failure names the primitive.
TEST_F(ImageCommandFileTest, ALineNoCommandLineCarriesStopsTheWritingBeforeTheFile)
{
    // QuotedTextPrimitive writes TEXT White 1 1 sys16 and then its text in quotes, which is 22
    // characters before the text and one after it, so 233 x's make a 256-character line and 232
    // make 255.
    const struct {
        const char *what;
        QString text;
        QString name;
        QString message;
    } cases[] = {
        {"a quote in a text", "say \"hi\"", "Q",
         "The image \"Q\" was not written: primitive 2 (Text): The name holds a double quote, which a command line "
         "cannot carry."},
        {"a line of 256 characters", QString(233, u'x'), "L",
         "The image \"L\" was not written: primitive 2 (Text) makes a line of 256 characters; a command line holds at "
         "most 255."},
        {"a line end in the name", "fine", "Two\r\nLines",
         "The image \"Two\\x0D\\x0ALines\" was not written: The name holds a carriage return, which a command line "
         "cannot carry."},
    };
    // Each case first writes "old contents", so the later read shows that a refused write never
    // opened or truncated the file.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = TempPath("kept.cmd");
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        CImage image;
        image.AddPrimitive(std::make_unique<CLine>());
        image.AddPrimitive(std::make_unique<QuotedTextPrimitive>(c.text));
        QString failure;
        EXPECT_FALSE(image.WriteCommandFile(path, c.name, failure));
        EXPECT_EQ(failure, c.message);
        EXPECT_EQ(ReadAll(path), QByteArray("old contents"));
        EXPECT_EQ(image.Primitives().size(), 2u);
    }
    // 255 characters go.
    CImage image;
    // With 232 x's the line is exactly 255 characters, the largest length allowed.
    image.AddPrimitive(std::make_unique<QuotedTextPrimitive>(QString(232, u'x')));
    QString failure;
    EXPECT_TRUE(image.WriteCommandFile(TempPath("fits.cmd"), "F", failure)) << failure.toStdString();
    EXPECT_TRUE(ReadAll(TempPath("fits.cmd")).contains("TEXT White 1 1 sys16 \"" + QByteArray(232, 'x') + "\"\r\n"));
}

TEST_F(ImageCommandFileTest, AFileThatCannotBeMadeSaysSo)
{
    CImage image;
    const QString path = TempPath("no/such/folder/x.cmd");
    QString failure;
    EXPECT_FALSE(image.WriteCommandFile(path, "X", failure));
    // The failure carries the title, a blank line, the quoted path and the system's reason.
    EXPECT_EQ(failure, "Error Creating File\n\n\"" + path + "\" could not be written: No such file or directory.");
}

TEST_F(ImageCommandFileTest, ImportTakesTheNameAndTheLinesItBuilds)
{
    const struct {
        const char *what;
        QStringList lines;
        QString name;
        QStringList built;
        // The message expected in the box; an empty string means no box is expected and the line
        // count left out is 0.
        QString leftOut; // the box's text; empty: no box
    } cases[] = {
        {"a file as written, the name between blanks",
         {"OUTG 0", "IMGN   Spaced  ", "IMGB", "LINE Red 0 0 639 479", "RECT White  10 20  5 6  GrayPat0", "IMGE",
          "IMGA Spaced", "OUTG 1", "IMGU?", "IMGN?", "ALLU;*OPC?"},
         "Spaced",
         {"LINE Red 0 0 639 479", "RECT White  10 20  5 6  GrayPat0"},
         {}},
        {"lines in lower case", {"imgn low", "imgb", "oval white 9 9 0 0 graypat0", "imge"}, "low",
         {"OVAL White  9 9  0 0  GrayPat0"}, {}},
        {"a comment names a mnemonic", {"IMGN C", "IMGB", "// draw a LINE here", "  // and a RECT", "IMGE"}, "C", {}, {}},
        {"the query does not name the image", {"IMGN?", "IMGN Named", "IMGB", "IMGE"}, "Named", {}, {}},
        {"a line of a class the program cannot build",
         {"IMGN U", "IMGB", "LINE Red 1 1 2 2", "AROW White 1 2 3 4", "XYZW 1", "IMGE"},
         "U",
         {"LINE Red 1 1 2 2"},
         "The image \"U\" was imported without 2 line(s) this program cannot build:\nAROW White 1 2 3 4\nXYZW 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OwnerWindow owner;
        CImage image(&owner);
        // The prompter is told about a box only when a case expects one, so any other box makes
        // the case fail.
        if (!c.leftOut.isEmpty())
            prompter.ExpectMessage(PromptMatch::Text(c.leftOut), IDOK);
        QStringList lines = FileLines(c.lines);
        EXPECT_TRUE(image.ImportCommandLines(lines));
        // Import takes the list by reference and consumes every entry, including the placeholder
        // and the empty last one.
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(image.GetName(), c.name);
        EXPECT_EQ(Lines(image), c.built);
        EXPECT_EQ(image.LinesLeftOut(), c.leftOut.isEmpty() ? 0 : 2);
        EXPECT_TRUE(image.IsModified());
        // Exactly one WM_DATA_CHANGED message goes to the owner, carrying the image's address, for
        // every case, even one that builds no lines.
        EXPECT_EQ(owner.received, (std::vector<OwnerWindow::Message>{{WM_DATA_CHANGED, ToLParam(&image)}}));
    }
}

// What the writer writes, the import builds again.
TEST_F(ImageCommandFileTest, AWrittenFileImportsToTheSameLines)
{
    CImage image;
    image.AddPrimitive(std::make_unique<COval>(3, 4, 50, 60, 5, 0));
    image.AddPrimitive(std::make_unique<COval>(3, 4, 50, 60, 5, 20));
    image.AddPrimitive(std::make_unique<CLine>(9, 8, 7, 6, 70));
    const QString path = TempPath("again.cmd");
    QString failure;
    EXPECT_TRUE(image.WriteCommandFile(path, "Again", failure)) << failure.toStdString();
    QStringList lines = QString::fromLatin1(ReadAll(path)).split(QStringLiteral("\r\n"));
    // Splitting on CR LF leaves an empty entry after the final line end; mid(2, size - 3) drops
    // the two "//" header lines and that empty entry before FileLines wraps the rest.
    lines = FileLines(lines.mid(2, lines.size() - 3));
    CImage read;
    read.ImportCommandLines(lines);
    EXPECT_EQ(read.GetName(), "Again");
    EXPECT_EQ(Lines(read), Lines(image));
}

// The reader's text starts with the name and the import reads tokens up to IMGE or IMGA; without
// either one it returns false and keeps the default name "Image" with no lines.
TEST_F(ImageCommandFileTest, TokenImportRunsToTheBlocksEnd)
{
    const struct {
        const char *text;
        bool taken;
        QString name;
        QStringList lines;
    } cases[] = {
        {"Tok LINE Red 0 0 1 1 RECT White 2 2 0 0 GrayPat0 IMGE", true, "Tok",
         {"LINE Red 0 0 1 1", "RECT White  2 2  0 0  GrayPat0"}},
        {"Tok IMGA Tok", true, "Tok", {}},
        {"Tok LINE Red 0 0 1 1", false, "Image", {}},
        {"Tok OUTG 0", false, "Image", {}},
        {"", false, "Image", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CCommandReader reader;
        reader.SetText(QString::fromLatin1(c.text));
        CImage image;
        EXPECT_EQ(image.ImportTokens(reader), c.taken);
        EXPECT_EQ(image.GetName(), c.name);
        EXPECT_EQ(Lines(image), c.lines);
    }
}

} // namespace
