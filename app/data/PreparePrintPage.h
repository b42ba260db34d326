#pragma once
// The page set-up every printout of the program shares: a square of
// 1000 x 1000 page units laid on the printable area with one scale for both
// axes, its origin a hundredth of the area in from the top left corner; a
// font 20 units high in which every character printed has one advance, so
// the columns line up, and lines 18 units apart, text standing on its
// baseline. A printout is a PrintedDocument; the same drawing goes to a
// printer or into a picture.

#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTransform>

class QPainter;
class QPrinter;

// The name of the format list's printout.
inline constexpr char kPrintDocumentName[] = "FormatList";

class PrintedDocument {
public:
    virtual ~PrintedDocument() = default;
    virtual int PageCount() const = 0;
    // Draws page (from 0) in page units, with the page set-up already made.
    virtual void DrawPage(QPainter &painter, int page) const = 0;
    // The name the print queue and a PDF's title show: what it prints.
    virtual QString DocumentName() const { return QString::fromLatin1(kPrintDocumentName); }
    // Every character the document prints, for the choice of its face.
    virtual QString Text() const = 0;
};

inline constexpr int kPrintFontHeight = 20;
// Nine tenths of the font height, truncated.
inline constexpr int kPrintLineHeight = kPrintFontHeight * 9 / 10;

// Page units to device pixels for a printable area of that size.
QTransform PrintPageTransform(const QSize &printable);
// Sets the painter's transform for its device's printable area.
void PreparePrintPage(QPainter &painter);
// The face at the printout's height (in page units) that gives every
// character of text one advance: the desktop's monospace face when it
// does, else the first fixed-pitch face that does. A desktop's monospace
// face need not (one that declares no fixed spacing, whose other glyphs
// differ, or that lacks a character another face then draws). Where no
// face does for text, the one that does for the printouts' own characters.
QFont PrintFont(const QString &text);
// For the printouts' own characters: printable ASCII.
QFont PrintFont();
// Whether every character of text has one advance in font, none drawn by
// another face.
bool HasOneAdvance(const QFont &font, const QString &text);

// Line n of lines at x 0 and y n x the line height, on its baseline.
void DrawPrintLines(QPainter &painter, const QStringList &lines);

// Draws every page of document on printer, each after the page set-up;
// false (with the reason) when the printer could not take them.
bool PrintDocument(QPrinter &printer, const PrintedDocument &document, QString *error = nullptr);
// One page drawn on a white picture of the given size, as a printer gets it.
QImage PrintedPageImage(const PrintedDocument &document, int page, const QSize &size);
