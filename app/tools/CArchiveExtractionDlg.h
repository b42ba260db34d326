#pragma once
// The Archive Extraction tool (dialog 262): a tree of the connected
// generators, each with its destination folder and the kinds of memory
// files to copy there, and "&Archive", which extracts every selected
// generator in tree order (CArchiveExtractionDlgExtract.cpp). A generator
// whose memory layout is unknown, or whose port carries no memory files,
// is locked with a line that says why.
//
// An extraction never leaves a half-written archive: the files go to a
// fresh staging folder inside the destination first, and only once all of
// them arrived are the old memory files there replaced. The log under the
// tree keeps a line per generator: what was extracted and where, or why not.

#include "CToolWindow.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CGenerator;
class CProgressDlg;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One generator's choices; each of its rows finds it through its root row.
struct ExtractItem
{
    QPointer<CGeneratorView> view;
    bool selected = false;
    bool locked = false; // the generator cannot be chosen
    bool formats = true;
    bool images = true;
    bool sequences = true;
    bool knobs = true; // knob lists, or directory and path memory
    bool fonts = false;
    bool luts = false;
    bool bitmaps = false;
    bool aliases = false;
    bool firmware = false;
    bool allFormats = false; // "fmtsall.mem" instead of "format.mem"
    bool allFonts = false;   // "fontsall.mem" instead of "font.mem"
    QString folder;          // ends with the separator; empty: none chosen
    QTreeWidgetItem* root = nullptr;
};

class CArchiveExtractionDlg : public CToolWindow
{
public:
    // Row kinds, as the tree's pictures tell them.
    enum Picture {
        kFormatRow = 0,
        kComRow = 3,
        kCardRow = 4,
        kImageRow = 5,
        kSequenceRow = 6,
        kKnobRow = 7,
        kFolderRow = 8,
        kInfoRow = 9,
        kFontRow = 12,
        kLutRow = 13,
        kBitmapRow = 14,
        kAliasRow = 15,
        kFirmwareRow = 16,
        kUnknownRow = 17,
    };

    explicit CArchiveExtractionDlg(CMainWindow* owner);
    ~CArchiveExtractionDlg() override;

    void AddGenerator(CGeneratorView* view) override;
    void RemoveGenerator(CGeneratorView* view) override;
    void SetBusy(int busy) override;
    void SetRestorationLink(CToolWindow* restoration) override { m_restoration = restoration; }
    bool IsBusyOperating() const override { return m_operating; }

    // How one generator's extraction ended.
    enum class Outcome {
        Done,
        Kept,    // failed; the folder is as it was
        Changed, // failed; old files that could not be put back lie aside
        Stopped, // the user's Cancel; the folder is as it was
    };

    // "&Archive".
    void OnArchive();
    // One generator's files into its folder, all or none. why (when given)
    // says what failed: a file that could not be written or put in place,
    // a transfer that stopped, a command the generator did not take; and
    // what became of the folder.
    Outcome Extract(ExtractItem& item, CProgressDlg& progress, QString* why = nullptr);

    // A click on a row's check box: flips it, as the mouse on the box and
    // Space on the row do; the record follows (OnCheckChanged).
    void OnClick(QTreeWidgetItem* row);
    // A double click on a row: the folder choice (on the folder or its
    // heading) and the "all" files. Return on a row, and Space on a row
    // without a box, do the same.
    void OnDoubleClick(QTreeWidgetItem* row);

    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* ArchiveButton() const { return m_archive; }
    const std::vector<std::unique_ptr<ExtractItem>>& Items() const { return m_items; }
    QStringList LogLines() const;
    static int PictureOf(const QTreeWidgetItem* row);

private:
    ExtractItem* ItemOf(QTreeWidgetItem* row) const;
    static bool* FieldOf(ExtractItem& item, const QTreeWidgetItem* row);
    void OnCheckChanged(QTreeWidgetItem* row);
    QTreeWidgetItem* AddRow(QTreeWidgetItem* parent, const QString& text, int picture);
    QTreeWidgetItem* AddCheckRow(QTreeWidgetItem* parent, unsigned textId, int picture, bool checked);
    void UpdateArchive();
    // Why the item cannot be extracted now (its folder); empty: it can.
    bool CheckFolders(const std::vector<ExtractItem*>& chosen);
    bool ExtractOverCard(ExtractItem& item, CGenerator& generator, const QString& staging, CProgressDlg& progress,
                         QString& why);
    // answering: the generator takes commands after the transfer; when it
    // does not, what puts it back waits for a reconnect, and outputsOff
    // tells that its outputs were on and are off until then.
    bool ExtractOverCom(ExtractItem& item, CGenerator& generator, const QString& staging, CProgressDlg& progress,
                        QString& why, bool& answering, bool& outputsOff);
    // The log's line for one generator's extraction (rowText, into folder):
    // the files the folder holds now, or what became of it and why.
    void LogExtraction(const QString& rowText, const QString& folder, Outcome outcome, const QString& why);
    void AddLog(const QString& line);
    // Widens the window, within the screen, until every row stands whole.
    void FitWidthToRows();
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    QTreeWidget* m_tree = nullptr;
    QListWidget* m_log = nullptr;
    QPushButton* m_archive = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<std::unique_ptr<ExtractItem>> m_items;
    QPointer<CToolWindow> m_restoration;
    bool m_operating = false;
};
