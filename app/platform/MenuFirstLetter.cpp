/*
 * Gives a menu choice by first letter: an event filter on the menu sees each key press before the
 * menu does and either lets it through or moves the menu's active item, sending Return when only
 * one item matches.
 */
#include "MenuFirstLetter.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

namespace {

bool IsMnemonicOf(const QAction *action, QChar letter)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
    return !mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(letter.toUpper().unicode());
}

bool HasMnemonic(const QAction *action)
{
    return !QKeySequence::mnemonic(action->text()).isEmpty();
}

class FirstLetterFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl, Meta or any other modifier lets the key through; Shift and Alt still pick, so "P"
        // works as "p" does.
        if (key->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier))
            return false;
        const QString text = key->text();
        if (text.size() != 1 || !text.at(0).isLetterOrNumber())
            return false;
        return Pick(static_cast<QMenu *>(watched), text.at(0));
    }

private:
    // False: the key goes on to the menu's own handling.
    static bool Pick(QMenu *menu, QChar letter)
    {
        QList<QAction *> matches;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // Checked before the enabled state, so even a disabled item whose mnemonic is this
            // letter keeps it, and the menu's own mnemonic handling gets the key.
            if (IsMnemonicOf(action, letter))
                return false;
            if (action->isEnabled() && !HasMnemonic(action)
                && action->text().trimmed().startsWith(letter, Qt::CaseInsensitive))
                matches.append(action);
        }
        if (matches.isEmpty())
            return false;
        // With no match active, indexOf gives -1 and the first match is picked; with three matches
        // and the third active, (2 + 1) % 3 steps back to the first.
        const qsizetype current = matches.indexOf(menu->activeAction());
        menu->setActiveAction(matches.at((current + 1) % matches.size()));
        if (matches.size() == 1) {
            // As Return on the item: the menus close, then the command runs.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &enter);
        }
        return true;
    }
};

} // namespace

void PickItemsByFirstLetter(QMenu *menu)
{
    menu->installEventFilter(new FirstLetterFilter(menu));
}
