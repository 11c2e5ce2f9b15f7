#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

// One run owns the line. While a long operation (an upgrade, a scan, an
// export, a device sequence...) holds the guard, the user's clicks, keys,
// shortcuts, drops and menus reach only scroll bars, in every window of the
// program (the main window, drop-down lists, menus, popups, tool windows and
// dialogs that are not modal); everything else is refused with a short note
// at the pointer. A list or menu open when the run starts is closed. Modal
// dialogs (the run's own questions and messages) work as usual, and so does
// the stop button: it is the run's own stop. The guard also knows how to stop
// the run: the line then refuses to send, so the run ends the way a broken
// line ends it.
class RunGuard final : public QObject {
public:
    // Held for the life of one run; holds taken inside a run belong to it.
    class Hold {
    public:
        Hold(Hold&& other) noexcept : guard_(other.guard_) { other.guard_ = nullptr; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold();

    private:
        friend class RunGuard;
        explicit Hold(RunGuard* guard) : guard_(guard) {}
        RunGuard* guard_;
    };

    // The window the guard's notes are shown over.
    void Watch(QWidget* window) { window_ = window; }
    // The stop button: its clicks and keys reach it during a run.
    void LetThrough(QWidget* stop) { stop_ = stop; }
    // What stops the line (on) and frees it again (off) when a stopped run ended.
    void OnHaltLine(std::function<void(bool on)> halt) { halt_ = std::move(halt); }
    // Called after the outermost hold ended.
    void OnReleased(std::function<void()> run) { released_.push_back(std::move(run)); }

    // Starts a run named `name`, or a part of the run already held.
    [[nodiscard]] Hold Take(const QString& name);

    [[nodiscard]] bool Held() const { return depth_ > 0; }
    const QString& Name() const { return name_; }
    // Asks the run held to end through its own failure path; false when none is.
    bool RequestStop();
    [[nodiscard]] bool Stopping() const { return stopping_; }

    // Inputs refused while runs held the guard, and the last note shown.
    int Refused() const { return refused_; }
    const QString& LastNote() const { return note_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();
    static void CloseOpenPopups();

    QPointer<QWidget> window_;
    QPointer<QWidget> stop_;
    std::function<void(bool)> halt_;
    std::vector<std::function<void()>> released_;
    QString name_;
    int depth_ = 0;
    bool stopping_ = false;
    int refused_ = 0;
    QString note_;
};
