#pragma once
// The window the user works in. A box or dialog opened from it belongs to
// it (its parent, so it opens over it), and when a box, dialog or an
// operation's progress dialog closes, that window has the keyboard again:
// the window system would otherwise activate whatever the closed window's
// parent was (the main window for an editor's name dialog).

#include <QPointer>
#include <QWidget>

// The program's active window, or nullptr while another program has the focus.
QWidget *ActiveUserWindow();

// The parent a box or dialog gets: the window the user works in when
// requested is none or another window; requested when no window is active.
QWidget *PromptOwner(QWidget *requested);

// Notes the window the user works in as it is made, and gives it the
// keyboard back as it goes: when the window that had it has closed (the
// box, the dialog, the progress dialog), not when the user or the program
// has gone on to another window meanwhile (an editor a recall opened), and
// not when it has closed or gone itself.
class UserWindowReturn {
public:
    UserWindowReturn();
    ~UserWindowReturn();
    UserWindowReturn(const UserWindowReturn &) = delete;
    UserWindowReturn &operator=(const UserWindowReturn &) = delete;

    QWidget *Window() const { return m_window.data(); }
    // Gives it the keyboard now (and raises it), as the destructor does.
    void Restore() const;

private:
    QPointer<QWidget> m_window;
};
