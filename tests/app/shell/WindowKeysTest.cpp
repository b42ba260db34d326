// A key pressed in a window acts in that window: each Alt+letter a window's
// buttons or menu bar own reaches only that window, and the letters of the
// generator window's and main window's menus, pressed in a window over
// them, reach neither. Every window over a generator window is pressed in,
// the generator window's own children, the main window's tools and every
// item editor; the shortcut the key would trigger is taken before it acts.

#include "CGenData.h"
#include "CGeneratorView.h"
#include "CToolWindow.h"
#include "MainWindowFixture.h"
#include "ShellImages.h"
#include "ShellTestSupport.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Whose shortcut each key press would trigger; the shortcut is taken, so nothing acts.
class ShortcutSpy : public QObject {
public:
    struct Hit {
        QWidget *window;
        bool ambiguous;
        QString receiver;
    };

    ShortcutSpy() { qApp->installEventFilter(this); }
    ~ShortcutSpy() override { qApp->removeEventFilter(this); }

    std::vector<Hit> hits;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        hits.push_back({WindowOf(watched), static_cast<QShortcutEvent *>(event)->isAmbiguous(),
                        QString::fromLatin1(watched->metaObject()->className()) + ' ' + watched->objectName()});
        return true;
    }

private:
    static QWidget *WindowOf(QObject *object)
    {
        if (auto *widget = qobject_cast<QWidget *>(object))
            return widget->window();
        if (auto *action = qobject_cast<QAction *>(object)) {
            for (QObject *owner : action->associatedObjects()) {
                auto *widget = qobject_cast<QWidget *>(owner);
                if (auto *menu = qobject_cast<QMenu *>(owner); menu && menu->parentWidget())
                    widget = menu->parentWidget();
                if (widget)
                    return widget->window();
            }
        }
        return nullptr;
    }
};

// The Alt+letter keys a window's visible buttons and menu bar titles own.
QList<QKeySequence> OwnKeys(QWidget &window)
{
    QList<QKeySequence> keys;
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>())
        if (button->window() == &window && button->isVisibleTo(&window) && button->isEnabled()
            && !button->shortcut().isEmpty())
            keys.append(button->shortcut());
    for (QMenuBar *bar : window.findChildren<QMenuBar *>())
        for (QAction *title : bar->actions())
            if (const QKeySequence key = QKeySequence::mnemonic(title->text()); !key.isEmpty())
                keys.append(key);
    return keys;
}

class WindowKeysTest : public ProgramWindowTest {
protected:
    void Activate(QWidget &target)
    {
        target.show();
        target.raise();
        target.activateWindow();
        QTRY_VERIFY(QGuiApplication::focusWindow() == target.windowHandle());
    }

    void Press(QWidget &target, const QKeySequence &key)
    {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &target ? focus : &target, key[0].key(), key[0].keyboardModifiers());
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    QuietPort port;
};

TEST_F(WindowKeysTest, AKeyPressedInAWindowActsInThatWindowOnly)
{
    window = ShowMainWindow();
    // The view goes before the main window; its children go with it.
    std::unique_ptr<TestGeneratorView> owned(new TestGeneratorView(0x00020001, window.get()));
    TestGeneratorView *view = owned.get();
    view->CreateFrame();
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    const QList<QKeySequence> parentKeys = OwnKeys(*view) + OwnKeys(*window);
    ASSERT_GE(parentKeys.size(), 10);

    const auto child = [view](ViewChildKind kind) -> QWidget * {
        return FindViewChildFactory(kind)(view, view->GetGenerator());
    };
    const auto tool = [this](ToolSlot slot) -> QWidget * {
        return window->ShowTool(slot) ? window->Tool(slot) : nullptr;
    };
    const auto editor = [this](int icon) -> QWidget * {
        return window->GetDataListView()->NewItem(icon)->OpenEditor();
    };
    const struct {
        const char *what;
        std::function<QWidget *()> open;
    } windows[] = {
        {"CMD Terminal", [&] { return child(ViewChildKind::CmdTerminal); }},
        {"Diagnostics", [&] { return child(ViewChildKind::Diagnostics); }},
        {"sequence player", [&] { return child(ViewChildKind::SequencePlayer); }},
        {"Archive Extraction", [&] { return tool(ToolSlot::Extraction); }},
        {"Archive Restoration", [&] { return tool(ToolSlot::Restoration); }},
        {"Firmware Upgrade", [&] { return tool(ToolSlot::Firmware); }},
        {"Image Download", [&] { return tool(ToolSlot::ImageDownload); }},
        {"format editor", [&] { return editor(kIconFormat); }},
        {"image editor", [&] { return editor(kIconImage); }},
        {"sequence editor", [&] { return editor(kIconSequence); }},
        {"knob list editor", [&] { return editor(kIconKnobList); }},
        {"font editor", [&] { return editor(kIconFont); }},
        {"pixel map editor", [&] { return editor(kIconPixelMap); }},
    };
    for (const auto &w : windows) {
        SCOPED_TRACE(w.what);
        QWidget *opened = w.open();
        ASSERT_NE(opened, nullptr);
        Activate(*opened);
        const QList<QKeySequence> own = OwnKeys(*opened);
        for (const QKeySequence &key : own + parentKeys) {
            SCOPED_TRACE(key.toString().toStdString());
            Activate(*opened);
            ShortcutSpy spy;
            Press(*opened, key);
            for (const ShortcutSpy::Hit &hit : spy.hits) {
                EXPECT_EQ(hit.window, opened) << hit.receiver.toStdString() << " in "
                                              << (hit.window ? hit.window->windowTitle().toStdString() : "?");
                // Two controls of one window with the same letter take turns, as the system's do.
                EXPECT_TRUE(!hit.ambiguous || own.count(key) > 1) << hit.receiver.toStdString();
            }
            if (own.contains(key)) {
                EXPECT_EQ(spy.hits.size(), 1u) << "the window's own key";
            }
        }
        EXPECT_TRUE(view->isVisible());
        EXPECT_TRUE(window->isVisible());
        opened->hide();
    }
}

} // namespace
