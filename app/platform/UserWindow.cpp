/*
 * Chooses which window owns a prompt and gives the keyboard back to a remembered window.
 * UserWindowReturn records the visible active window at construction and restores focus to it in
 * Restore or its destructor, but only when no other visible window or modal widget has taken over.
 */
#include "UserWindow.h"

#include <QApplication>

QWidget *ActiveUserWindow()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()) == nullptr)
        return nullptr;
    QWidget *active = QApplication::activeWindow();
    return active && active->isVisible() ? active : nullptr;
}

QWidget *PromptOwner(QWidget *requested)
{
    QWidget *user = ActiveUserWindow();
    // The request is kept when no window is active or when it already lies in the active window;
    // otherwise the active window owns the prompt.
    if (user == nullptr || (requested != nullptr && requested->window() == user))
        return requested;
    return user;
}

UserWindowReturn::UserWindowReturn() : m_window(ActiveUserWindow()) {}

UserWindowReturn::~UserWindowReturn()
{
    Restore();
}

namespace {

void GiveKeyboardBack(QWidget &window)
{
    if (!window.isVisible())
        return;
    const QWidget *active = QApplication::activeWindow();
    if (active == &window || (active != nullptr && active->isVisible()))
        return;
    // A box or dialog up by now has the keyboard.
    const QWidget *modal = QApplication::activeModalWidget();
    // A modal widget other than this window keeps the keyboard, so raising the window would take
    // it away from that widget.
    if (modal != nullptr && modal != &window)
        return;
    window.raise();
    window.activateWindow();
}

} // namespace

void UserWindowReturn::Restore() const
{
    if (QWidget *window = m_window.data())
        GiveKeyboardBack(*window);
}
