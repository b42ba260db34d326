#pragma once
// A window's header: the scan reports nothing here.

class CSelectPortDlg : public QDialog {
public:
    explicit CSelectPortDlg(QWidget *parent);
    void Run() { exec(); }
};
