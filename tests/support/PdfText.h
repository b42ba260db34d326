#pragma once
// What a PDF printout holds, read back by the poppler tools (./zot installs
// poppler-utils): its text laid out as on the page, and its document info.

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <vector>

#include <gtest/gtest.h>

namespace pdf_text {

// stdout of a tool; a missing tool or a failed run fails the test.
inline QString Run(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << qPrintable(tool) << " did not run (./zot installs poppler-utils): "
                      << qPrintable(process.errorString()) << " " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

enum Blanks { kAsLaidOut, kSimplified };

// The lines of page first to last (from 1; 0: all) as pdftotext -layout
// gives them, trailing blanks cut (or every run of blanks made one),
// empty lines dropped.
inline QStringList Lines(const QString &path, Blanks blanks = kAsLaidOut, int first = 0, int last = 0)
{
    QStringList arguments{QStringLiteral("-layout")};
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    arguments << path << QStringLiteral("-");
    QStringList lines;
    for (QString line : Run(QStringLiteral("pdftotext"), arguments).split(QLatin1Char('\n'))) {
        line.remove(QLatin1Char('\f'));
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        if (blanks == kSimplified)
            line = line.simplified();
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

// A field of pdfinfo ("Pages", "Title", "Page size").
inline QString Info(const QString &path, const QString &field)
{
    for (const QString &line : Run(QStringLiteral("pdfinfo"), {path}).split(QLatin1Char('\n'))) {
        if (line.startsWith(field + QLatin1Char(':')))
            return line.mid(field.size() + 1).trimmed();
    }
    return {};
}

// A word of a page and its box, in points from the page's top left corner.
struct Word {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// The words of page (from 1) as pdftotext -bbox places them, in the page's order.
inline std::vector<Word> Words(const QString &path, int page = 1)
{
    const QString page_ = QString::number(page);
    const QString html = Run(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), page_, QStringLiteral("-l"), page_, path,
                              QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                         m.captured(4).toDouble()});
    }
    return words;
}

} // namespace pdf_text
