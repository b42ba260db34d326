/*
 * Turns format-list entries into text lines. FormatListEntryLines makes each entry's six lines,
 * and both the text report and the printout are built from them. The report joins every line with
 * CR LF and puts two empty lines after each entry. The printout lays entries eight to a page at
 * fixed line numbers under a page head. Text and DrawPage both take their lines from PageLines, so
 * the text form and the paper show the same lines.
 */
#include "FormatListPrintout.h"

#include "DataPaneKinds.h"

#include <algorithm>

namespace {

QString ListColumn(const CFormatListEntry &entry, int column)
{
    return FormatListColumnText(entry, column);
}

} // namespace

QString FormatListRule(int count)
{
    return QString(count, QLatin1Char('='));
}

// rightJustified pads on the left and never cuts. For example, "(640 x 480), " is 13 characters
// and stays as it is, while "(1 x 1), " is 9 characters and gains 2 leading spaces.
QStringList FormatListEntryLines(const CFormatListEntry &e)
{
    const QString resolution = QStringLiteral("(") + ListColumn(e, kColHRes) + QStringLiteral(" x ") + ListColumn(e, kColVRes)
                               + QStringLiteral("), ");
    // Only the user-format icon reads "User"; every other icon, the not-held mark included, reads
    // "Built-in".
    const bool user = e.icon == DataPaneKinds::kIconUserFormat;
    return {
        ListColumn(e, kColName) + QStringLiteral(": ") + resolution.rightJustified(11) + ListColumn(e, kColScan).rightJustified(11)
            + QStringLiteral(", ") + (user ? QStringLiteral("User") : QStringLiteral("Built-in")),
        FormatListRule(70),
        QStringLiteral("    Horz. Rate: ") + ListColumn(e, kColHRate) + QStringLiteral(" KHz"),
        QStringLiteral("    Vert. Rate: ") + ListColumn(e, kColVRate) + QStringLiteral(" Hz"),
        QStringLiteral("    Video Type: ") + ListColumn(e, kColVideoType),
        QStringLiteral("     Sync Type: ") + ListColumn(e, kColSyncType),
    };
}

QByteArray FormatListReportText(const QList<CFormatListEntry> &entries)
{
    // Every line of the report, the heading and the blank separator lines included, ends in CR LF.
    const QString end = QStringLiteral("\r\n");
    // resource-rule-ok: the text report's heading, a line of the file as its printout's
    QString text = QStringLiteral("Format List") + end + FormatListRule(50) + end + end;
    for (const CFormatListEntry &entry : entries)
        text += FormatListEntryLines(entry).join(end) + end + end + end;
    return text.toLatin1();
}

int FormatListPrintout::PageCount() const
{
    // This is a ceiling division: 17 entries give (17 + 7) / 8 = 3 pages. An empty list gives 0,
    // which the max raises to 1.
    return std::max(1, int((m_entries.size() + kEntriesPerPage - 1) / kEntriesPerPage));
}

QStringList FormatListPrintout::PageLines(int page) const
{
    // Page 1 covers entries 8 up to, but not including, min(size, 16). A page past the end has
    // last below first and therefore no entries.
    const int first = page * kEntriesPerPage;
    const int last = std::min(int(m_entries.size()), first + kEntriesPerPage);
    // The list is sized to the page's last entry. With 3 entries it holds 6 + 3 * 8 = 30 empty
    // strings. Each entry fills 6 of its 8 slots, so two blank lines separate one entry from the
    // next.
    QStringList lines(kFirstEntryLine + std::max(0, last - first) * kEntryLines);
    // Pages are numbered from 1 on paper, although callers pass them from 0.
    lines[kHeadLine] = QStringLiteral("Page: %1        Format List").arg(page + 1);
    lines[kHeadLine + 1] = FormatListRule(50);
    for (int i = first; i < last; ++i) {
        const QStringList entry = FormatListEntryLines(m_entries[i]);
        const int at = kFirstEntryLine + (i - first) * kEntryLines;
        for (int k = 0; k < entry.size(); ++k)
            lines[at + k] = entry[k];
    }
    return lines;
}

QString FormatListPrintout::Text() const
{
    QString text;
    for (int page = 0; page < PageCount(); ++page)
        text += PageLines(page).join(QString());
    return text;
}

void FormatListPrintout::DrawPage(QPainter &painter, int page) const
{
    // Paper shows the same lines that PageLines gives for Text, with the gaps kept as empty lines.
    DrawPrintLines(painter, PageLines(page));
}
