#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <map>

class QWidget;

// Which control queued the command waiting. The user's presses and keys are
// watched in every window of the program; the control last acted on among
// those whose handlers queue commands (Wiring::Queues) is kept. A command
// queued by that control's handler is named after it.
class CommandSource final : public QObject {
public:
    explicit CommandSource(const std::multimap<std::int32_t, QString>& queued) : queued_(queued) {}

    // Starts watching (once).
    void Watch();
    // The control last acted on when its handler queues `code`; null when
    // another control, or none, did.
    QWidget* ControlFor(std::int32_t code) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const QSet<QString>& Names();

    const std::multimap<std::int32_t, QString>& queued_;
    QSet<QString> names_;
    std::size_t namesFrom_ = 0;
    QPointer<QWidget> last_;
    bool watching_ = false;
};

// The caption of a control as the window shows it: a button's own text, else
// the caption label beside it in its row (the nearest to its left) or right
// under it (a picture's caption); empty when it has none.
QString ShownCaption(const QWidget* control);
