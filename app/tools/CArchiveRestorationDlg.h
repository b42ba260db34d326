#pragma once
// The Archive Restoration tool (dialog 266): the memory files of a data
// folder with their integrity (CArchiveRestorationDlgScan.cpp), their
// conversion to a later revision into a second folder, and their restore
// into the selected compatible generators (CArchiveRestorationDlgRestore.cpp),
// with a log of all of it.

#include "CToolWindow.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

class CGenerator;
class CProgressDlg;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CArchiveRestorationDlg : public CToolWindow
{
public:
    explicit CArchiveRestorationDlg(CMainWindow* owner);
    ~CArchiveRestorationDlg() override;

    void AddGenerator(CGeneratorView* view) override;
    void RemoveGenerator(CGeneratorView* view) override;
    void SetBusy(int busy) override;
    void RescanIfFolder(const QString& folder) override;
    bool IsBusyOperating() const override { return m_operating; }

    // The data folder (ending with the separator) is scanned into the tree.
    void ScanFolder(const QString& folder);
    void OnConvert();
    void OnRestore();
    // One generator's checked files; false when one did not arrive whole.
    bool Restore(CGeneratorView* view, CProgressDlg& progress);
    void SetDestination(const QString& folder);
    void SetConvertTo(double revision);

    QTreeWidget* Tree() const { return m_tree; }
    QTreeWidget* Generators() const { return m_generators; }
    QTreeWidget* Log() const { return m_log; }
    QStringList LogLines() const;
    QPushButton* RestoreButton() const { return m_restore; }
    QPushButton* ConvertButton() const { return m_convert; }
    bool IsR40() const { return m_r40; }
    double Revision() const { return m_revision; }
    // Whether a generator of firmware f may take the loaded data.
    bool IsCompatible(double firmware) const;

private:
    void AddLog(const QString& line);
    static bool TakesMemoryFiles(const CGenerator& generator);
    void ScanFile(QTreeWidgetItem* row, const QString& path);
    QStringList CheckedFiles() const;
    CGeneratorView* ViewOf(const QTreeWidgetItem* row) const;
    void UpdateGenerators();
    void UpdateButtons();
    void OnSelectionChanged();
    // names and the bytes of each, as ReadChecked read them.
    bool RestoreOverCard(CGenerator& generator, const QString& rowText, const QStringList& names,
                         const QList<QByteArray>& bytes, CProgressDlg& progress);
    // answering: false when a failed transfer left the generator silent.
    bool RestoreOverCom(CGenerator& generator, const QString& rowText, const QStringList& names,
                        const QList<QByteArray>& bytes, CProgressDlg& progress, bool& answering);
    // Each file read once, into bytes: what is sent is what was checked
    // here. False, with its box shown, at the first file that cannot be read
    // or (revision-7 data) no longer holds by the scan's own judgement.
    bool ReadChecked(const QStringList& names, QList<QByteArray>& bytes);
    void showEvent(QShowEvent* event) override;

    QLineEdit* m_dataFolderEdit = nullptr;
    QLineEdit* m_destinationEdit = nullptr;
    QLineEdit* m_convertTo = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidget* m_generators = nullptr;
    QTreeWidget* m_log = nullptr;
    QPushButton* m_dataBrowse = nullptr;
    QPushButton* m_destinationBrowse = nullptr;
    QPushButton* m_convert = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_close = nullptr;

    bool m_loaded = false;
    bool m_r40 = false;
    double m_revision = 0;
    QString m_dataFolder;
    QString m_sameFolderLogged; // the destination that was logged as the data folder
    bool m_operating = false;
    bool m_busy = false;
};
