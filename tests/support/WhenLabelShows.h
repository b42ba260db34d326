#pragma once
// Runs a step of the test once, the first time a label that matches is
// painted: a progress dialog's line tells where the operation under test
// stands, so the test acts there (cuts the link, presses Cancel, changes a
// file) as a user or a fault would, without a clock.

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include <functional>
#include <utility>

class WhenLabelShows : public QObject {
public:
    using Match = std::function<bool(const QLabel &)>;
    using Step = std::function<void(QLabel &)>;

    WhenLabelShows(Match match, Step step) : m_match(std::move(match)), m_step(std::move(step))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~WhenLabelShows() override { QCoreApplication::instance()->removeEventFilter(this); }
    WhenLabelShows(const WhenLabelShows &) = delete;
    WhenLabelShows &operator=(const WhenLabelShows &) = delete;

    bool Done() const { return m_done; }

    // A label whose text begins with prefix.
    static Match TextStarts(QString prefix)
    {
        return [prefix = std::move(prefix)](const QLabel &label) { return label.text().startsWith(prefix); };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!m_done && event->type() == QEvent::Paint && label && m_match(*label)) {
            m_done = true;
            m_step(*label);
        }
        return false;
    }

private:
    Match m_match;
    Step m_step;
    bool m_done = false;
};
