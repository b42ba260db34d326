/*
 * Pixel-exact drawing and hit-testing helpers for primitives. Boxes are built from two corners in
 * any order and include both corners. An oval is reduced to one span of pixels per row, and
 * OvalContains, OvalIntersects, DrawOvalOutline and FillOval all use those same spans, so the
 * pixels hit-testing finds are the ones painted. Lines use a cosmetic pen, text is placed by its
 * top edge, and pattern brushes are built once per pattern and colour and then reused.
 */
#include "PrimitivePainting.h"

#include "CFillPattern.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

// The fills are made once per pattern and colour; a canvas paints them often.
constexpr qsizetype kMaxCachedBrushes = 256;

} // namespace

// Example: (5,2) and (1,7) give left 1, top 2, right 5, bottom 7, so the box is 5 × 6 pixels.
QRect BoxPixels(const QPoint &p, const QPoint &q)
{
    return QRect(QPoint(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                 QPoint(std::max(p.x(), q.x()), std::max(p.y(), q.y())));
}

// A pixel belongs to a row's span when its centre lies inside the ellipse. Example: a 4 × 2 box at
// the origin gives a = 2, b = 1 and centre (2,1). For row 0, dy = -0.5 and half = 2 × √0.75 ≈
// 1.732, so left = ceil(-0.232) = 0 and right = floor(3.232) = 3. Row 1 is the same.
std::vector<OvalSpan> OvalSpans(const QRect &box)
{
    std::vector<OvalSpan> spans;
    if (box.isEmpty())
        return spans;
    // In pixel-edge coordinates the box runs from left to right + 1; pixel
    // centres lie at + 0.5.
    const double a = box.width() / 2.0;
    const double b = box.height() / 2.0;
    const double cx = box.left() + a;
    const double cy = box.top() + b;
    spans.reserve(size_t(box.height()));
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double dy = (y + 0.5 - cy) / b;
        const double half = a * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        const int left = int(std::ceil(cx - half - 0.5));
        const int right = int(std::floor(cx + half - 0.5));
        // Rows where no pixel centre fits are left out, so there can be fewer spans than box rows.
        if (left <= right)
            spans.push_back({y, std::max(left, box.left()), std::min(right, box.right())});
    }
    return spans;
}

// The spans are rebuilt on every call, so each test costs one pass over the box's rows.
bool OvalContains(const QRect &box, const QPoint &pixel)
{
    if (!box.contains(pixel))
        return false;
    for (const OvalSpan &span : OvalSpans(box)) {
        if (span.y == pixel.y())
            return pixel.x() >= span.left && pixel.x() <= span.right;
    }
    return false;
}

// Rejects at once when the bounding boxes miss; otherwise true on the first span inside rect's
// rows whose pixels overlap rect's columns.
bool OvalIntersects(const QRect &box, const QRect &rect)
{
    const QRect rows = box.intersected(rect);
    if (rows.isEmpty())
        return false;
    for (const OvalSpan &span : OvalSpans(box)) {
        if (span.y >= rows.top() && span.y <= rows.bottom() && span.right >= rect.left() && span.left <= rect.right())
            return true;
    }
    return false;
}

// Example: a 3 × 3 box gets a 3-pixel top and bottom and 1-pixel sides. A 1-row box gets only the
// top strip, and a 2-row box gets top and bottom without sides.
void DrawBoxOutline(QPainter &painter, const QRect &box, const QColor &colour)
{
    if (box.isEmpty())
        return;
    // Four strips that do not overlap: top, bottom, and the sides between.
    painter.fillRect(QRect(box.left(), box.top(), box.width(), 1), colour);
    if (box.height() > 1)
        painter.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), colour);
    if (box.height() > 2) {
        painter.fillRect(QRect(box.left(), box.top() + 1, 1, box.height() - 2), colour);
        if (box.width() > 1)
            painter.fillRect(QRect(box.right(), box.top() + 1, 1, box.height() - 2), colour);
    }
}

void DrawDottedBoxOutline(QPainter &painter, const QRect &box, const QColor &colour)
{
    if (box.isEmpty())
        return;
    QPolygon dots;
    const auto dot = [&dots](int x, int y) {
        // Only pixels with even x + y are drawn, so the dot pattern follows canvas coordinates,
        // not the box corner.
        if ((x + y) % 2 == 0)
            dots << QPoint(x, y);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        dot(x, box.top());
        if (box.height() > 1)
            dot(x, box.bottom());
    }
    for (int y = box.top() + 1; y < box.bottom(); ++y) {
        dot(box.left(), y);
        if (box.width() > 1)
            dot(box.right(), y);
    }
    painter.save();
    painter.setPen(QPen(colour, 0));
    painter.drawPoints(dots);
    painter.restore();
}

void DrawOvalOutline(QPainter &painter, const QRect &box, const QColor &colour)
{
    // An empty box gives no spans, so nothing is drawn.
    const std::vector<OvalSpan> spans = OvalSpans(box);
    QPolygon pixels;
    for (size_t i = 0; i < spans.size(); ++i) {
        const OvalSpan &row = spans[i];
        // A pixel of the row lies on the outline when the row above or below
        // does not reach it (or there is none), or it ends the row.
        const OvalSpan *above = i > 0 ? &spans[i - 1] : nullptr;
        const OvalSpan *below = i + 1 < spans.size() ? &spans[i + 1] : nullptr;
        for (int x = row.left; x <= row.right; ++x) {
            const bool inAbove = above && x >= above->left && x <= above->right;
            const bool inBelow = below && x >= below->left && x <= below->right;
            if (x == row.left || x == row.right || !inAbove || !inBelow)
                pixels << QPoint(x, row.y);
        }
    }
    painter.save();
    painter.setPen(QPen(colour, 0));
    painter.drawPoints(pixels);
    painter.restore();
}

void DrawLinePixels(QPainter &painter, const QPoint &a, const QPoint &b, const QColor &colour)
{
    painter.save();
    // A cosmetic pen with square caps lights both end pixels, each once.
    QPen pen(colour, 0);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.drawLine(a, b);
    painter.restore();
}

void FillBox(QPainter &painter, const QRect &box, const QBrush &brush)
{
    painter.fillRect(box, brush);
}

void FillOval(QPainter &painter, const QRect &box, const QBrush &brush)
{
    for (const OvalSpan &span : OvalSpans(box))
        painter.fillRect(QRect(span.left, span.y, span.right - span.left + 1, 1), brush);
}

// topLeft is the top of the text: the baseline is placed one font ascent below it. With a
// background colour, the text cell is filled opaque behind the glyphs.
void DrawTextAt(QPainter &painter, const QPoint &topLeft, const QString &text, const QFont &font, const QColor &colour,
                const std::optional<QColor> &background)
{
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    if (background) {
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(*background);
    } else {
        painter.setBackgroundMode(Qt::TransparentMode);
    }
    painter.setPen(colour);
    painter.drawText(QPoint(topLeft.x(), topLeft.y() + metrics.ascent()), text);
    painter.restore();
}

// The key puts the pattern in the high 32 bits and the colour's rgb() in the low 32. Bitmap pixels
// with index 0 take the colour and every other index turns black. When 256 brushes are cached, the
// whole cache is dropped before the new one is added.
QBrush PatternBrush(int pattern, const QColor &colour)
{
    // One brush a pattern and colour, whatever paints it. Kept to the end
    // of the process, as the GUI's own resources are.
    static auto &g_patternBrushes = *new QHash<quint64, QBrush>;
    const quint64 key = (quint64(quint32(pattern)) << 32) | colour.rgb();
    const auto known = g_patternBrushes.constFind(key);
    if (known != g_patternBrushes.constEnd())
        return *known;
    const CFillPattern fill(pattern);
    const QImage &bits = fill.GetBitmap(pattern);
    QImage tile(bits.size(), QImage::Format_RGB32);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            tile.setPixel(x, y, bits.pixelIndex(x, y) == 0 ? colour.rgb() : qRgb(0, 0, 0));
    if (g_patternBrushes.size() >= kMaxCachedBrushes)
        g_patternBrushes.clear();
    return g_patternBrushes.insert(key, QBrush(tile)).value();
}
