#pragma once

#include <QFrame>
#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

// A register-group panel: a group box placed by absolute geometry on a scrolled
// page. Its Tag is non-zero (the height of the open panel). Its frame takes the
// whole panel and its title lies inside the frame, in bold, at the top left.
class GroupPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);
    GroupPanel(const QString& title, QWidget* parent = nullptr);

    // Controls made when they are first needed, not with the panel: `make`
    // runs once, at the panel's first show, at the first look-up of one of
    // `names` (FindControl) or at MakeControls().
    void DeferControls(std::function<void(GroupPanel&)> make, const QStringList& names);
    bool ControlsMade() const { return !make_; }
    void MakeControls();
    // Runs `run` once the panel's controls are made: at once when they are.
    void WhenMade(std::function<void()> run);

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(GroupPanel&)> make_;
    std::vector<std::function<void()>> whenMade_;
};

// Makes the deferred controls of `panel` when it is a group panel.
void MakePanelControls(const QObject* panel);
// Makes the deferred controls of root (a panel) and of every panel under it.
void MakeDeferredControls(const QObject* root);
// Makes the controls of the deferred panel at or under root that holds a
// control named `name`; false when there is none.
bool MakeDeferredNamed(const QObject* root, const QString& name);
// The panel at or under root that will make the control named `name`;
// nullptr when no panel still has to make it.
GroupPanel* DeferredPanelOf(const QObject* root, const QString& name);
// What every panel does once its deferred controls are made, before the
// panel's own WhenMade steps (the window's language, say); one at a time.
void OnControlsMade(std::function<void(GroupPanel&)> run);

// Gives any group box the panel's frame: the frame over the whole box and the
// title inside it (the style answers for the title's place, so what is drawn
// and what is asked of the style agree).
void UsePanelFrame(QGroupBox* box);

// Where a panel's title starts inside its frame.
inline constexpr int PanelTitleLeft = 8;
inline constexpr int PanelTitleTop = 3;

// A plain panel of the window frame.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};
