/*
 * Builds the page set-up every printout shares, chooses a face for a document's characters, and
 * drives printing or previewing of a PrintedDocument. PrintFont tries the candidate families at
 * the print height: first the face the desktop resolves for Monospace, then each fixed-pitch
 * family. It keeps the first whose raw face gives every character of the text one advance.
 * DrawOnePage applies the page transform, the font and a black pen before the document draws its
 * page. PrintDocument and PrintedPageImage both go through it, so a printed page and a preview
 * picture get the same drawing.
 */
#include "PreparePrintPage.h"

#include "StringTable.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// Advances this close are one: a column drifts less than a point a page.
constexpr qreal kAdvanceTolerance = 0.01;

// Builds the 95 characters from space to tilde, the fallback set PrintFont checks when no face
// passes for the document's own text.
QString PrintableAscii()
{
    QString text;
    for (char c = ' '; c <= '~'; ++c)
        text += QLatin1Char(c);
    return text;
}

// The height is that of the whole character cell, as the line spacing assumes.
QFont AtPrintHeight(const QString &family)
{
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setPixelSize(kPrintFontHeight);
    // The first pixel size is only a probe. For example, a cell 25 high at size 20 gives 20 × 20 /
    // 25 = 16, which brings the cell to about 20. The max keeps at least 1 pixel, and a cell of 0
    // leaves size 20.
    const qreal cell = QFontMetricsF(font).height();
    if (cell > 0)
        font.setPixelSize(std::max(1, qRound(kPrintFontHeight * kPrintFontHeight / cell)));
    return font;
}

// The desktop's monospace face first, then every face that declares a fixed pitch.
QStringList CandidateFamilies()
{
    QFont monospace(QStringLiteral("Monospace"));
    monospace.setStyleHint(QFont::TypeWriter);
    monospace.setFixedPitch(true);
    // QFontInfo reports the family actually resolved for the Monospace request, so that family
    // comes first and the loop below does not add it twice.
    QStringList families{QFontInfo(monospace).family()};
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !families.contains(family))
            families.append(family);
    }
    return families;
}

std::optional<QFont> FirstWithOneAdvance(const QStringList &families, const QString &text)
{
    for (const QString &family : families) {
        QFont font = AtPrintHeight(family);
        if (HasOneAdvance(font, text))
            return font;
    }
    return std::nullopt;
}

void DrawOnePage(QPainter &painter, const PrintedDocument &document, const QFont &font, int page)
{
    PreparePrintPage(painter);
    painter.setFont(font);
    painter.setPen(Qt::black);
    document.DrawPage(painter, page);
}

} // namespace

QTransform PrintPageTransform(const QSize &printable)
{
    const int width = printable.width();
    const int height = printable.height();
    // Example: a 4000 × 6000 printable area gives scale 4, so the 1000-unit square spans the
    // 4000-pixel side. The origin sits at 40, 60, computed by integer division.
    const double scale = std::min(width, height) / 1000.0;
    return QTransform(scale, 0, 0, scale, width / 100, height / 100);
}

void PreparePrintPage(QPainter &painter)
{
    const QPaintDevice *device = painter.device();
    painter.setTransform(PrintPageTransform(QSize(device->width(), device->height())));
}

bool HasOneAdvance(const QFont &font, const QString &text)
{
    // The face itself: the font's metrics would answer for the faces that
    // stand in for its missing characters too.
    const QRawFont face = QRawFont::fromFont(font);
    if (!face.isValid())
        return false;
    std::optional<qreal> advance;
    std::set<char32_t> seen;
    for (const char32_t c : text.toUcs4()) {
        // A repeated character is measured only once.
        if (!seen.insert(c).second)
            continue;
        if (!face.supportsCharacter(c))
            return false;
        const QList<QPointF> advances = face.advancesForGlyphIndexes(face.glyphIndexesForString(QString::fromUcs4(&c, 1)));
        // A character that maps to anything other than one glyph fails the face.
        if (advances.size() != 1)
            return false;
        // The first character's advance is the reference; every later one must lie within
        // kAdvanceTolerance of it.
        if (!advance)
            advance = advances.first().x();
        else if (std::abs(advances.first().x() - *advance) > kAdvanceTolerance)
            return false;
    }
    return true;
}

QFont PrintFont(const QString &text)
{
    const QStringList families = CandidateFamilies();
    if (std::optional<QFont> font = FirstWithOneAdvance(families, text))
        return *font;
    if (std::optional<QFont> font = FirstWithOneAdvance(families, PrintableAscii()))
        return *font;
    // When no face passes even for printable ASCII, the first candidate is used anyway at the
    // print height. The list is never empty because it starts with the resolved monospace family.
    return AtPrintHeight(families.first());
}

QFont PrintFont()
{
    return PrintFont(PrintableAscii());
}

void DrawPrintLines(QPainter &painter, const QStringList &lines)
{
    for (int line = 0; line < lines.size(); ++line) {
        // An empty line draws nothing but still takes its slot, so line n stands at y = n × 18.
        if (!lines[line].isEmpty())
            painter.drawText(0, line * kPrintLineHeight, lines[line]);
    }
}

bool PrintDocument(QPrinter &printer, const PrintedDocument &document, QString *error)
{
    printer.setDocName(document.DocumentName());
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = printer.outputFileName().isEmpty()
                         ? LoadString(IDS_PRINT_NOT_OPENED)
                         : LoadString(IDS_PRINT_FILE_NOT_WRITTEN).arg(printer.outputFileName());
        return false;
    }
    const QFont font = PrintFont(document.Text());
    for (int page = 0; page < document.PageCount(); ++page) {
        // Each page after the first needs a new printer page. If that fails, the painter is ended
        // before returning.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            if (error)
                *error = LoadString(IDS_PRINT_NO_FURTHER_PAGE);
            return false;
        }
        DrawOnePage(painter, document, font, page);
    }
    // The printer's output is finished only by end(), so its failure is reported separately.
    if (!painter.end()) {
        if (error)
            *error = LoadString(IDS_PRINT_NOT_FINISHED);
        return false;
    }
    return true;
}

QImage PrintedPageImage(const PrintedDocument &document, int page, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The face is chosen again from the document's text for each picture.
    DrawOnePage(painter, document, PrintFont(document.Text()), page);
    return picture;
}
