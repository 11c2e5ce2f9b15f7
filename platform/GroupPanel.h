#pragma once

#include "platform/ControlNames.h"

#include <QFrame>
#include <QGroupBox>
#include <QStringList>

#include <functional>
#include <vector>

// Controls made when they are first needed, not with the widget that holds
// them: `make` runs once, at the holder's first show, at the first look-up of
// one of the names given (FindControl) or at MakeControls().
class DeferredControls {
public:
    bool ControlsMade() const { return !make_; }
    void MakeControls();
    // Runs `run` once the controls are made: at once when they are.
    void WhenMade(std::function<void()> run);
    QWidget* Holder() const { return holder_; }

protected:
    explicit DeferredControls(QWidget* holder) : holder_(holder) {}
    virtual ~DeferredControls() = default;
    // `self`: the object whose life the deferral shares (the holder, or its helper).
    void Defer(QObject* self, std::function<void()> make, ControlNames names);

private:
    QWidget* holder_;
    std::function<void()> make_;
    std::vector<std::function<void()>> whenMade_;
};

// A register-group panel: a group box placed by absolute geometry on a scrolled
// page. Its Tag is non-zero (the height of the open panel). Its frame takes the
// whole panel and its title lies inside the frame, in bold, at the top left.
class GroupPanel : public QGroupBox, public DeferredControls {
    Q_OBJECT
public:
    explicit GroupPanel(QWidget* parent = nullptr);
    GroupPanel(const QString& title, QWidget* parent = nullptr);

    // The panel's controls made when first needed (see DeferredControls).
    void DeferControls(std::function<void(GroupPanel&)> make, ControlNames names);

    // Its Tag and whether its title is translated, kept here rather than as
    // properties: every start sets them on every panel.
    long long PanelTag = 0;
    bool TitleIsTranslated = false;

protected:
    void showEvent(QShowEvent* event) override;
};

// Some of the controls of `holder` (a page's canvas) made when first needed:
// at its first show, at the first look-up of one of `names`, or by
// MakePanelControls(holder).
void DeferControlsOf(QWidget* holder, std::function<void()> make, ControlNames names);
// The controls `holder` (a group panel or a holder of DeferControlsOf) still
// has to make; nullptr when it has none.
DeferredControls* DeferredOf(const QObject* holder);

// Makes the deferred controls of `panel` (a group panel or any holder).
void MakePanelControls(const QObject* panel);
// Makes the deferred controls of root and of every holder under it.
void MakeDeferredControls(const QObject* root);
// Makes the controls of the deferred holder at or under root that holds a
// control named `name`; false when there is none.
bool MakeDeferredNamed(const QObject* root, const QString& name);
// The deferred controls at or under root that will make the control named
// `name`; nullptr when none still has to make it.
DeferredControls* DeferredFor(const QObject* root, const QString& name);
// What every holder does once its deferred controls are made (the window's
// language, say), with the controls it made, before its own WhenMade steps;
// one at a time.
void OnControlsMade(std::function<void(const QList<QWidget*>& made)> run);

// Gives any group box the panel's frame: the frame over the whole box and the
// title inside it (the style answers for the title's place, so what is drawn
// and what is asked of the style agree).
void UsePanelFrame(QGroupBox* box);
// Makes the panel frame the application's own for every group box, so that
// none needs a style of its own; before the first window.
void UsePanelFrameEverywhere();

// Where a panel's title starts inside its frame.
inline constexpr int PanelTitleLeft = 8;
inline constexpr int PanelTitleTop = 3;

// A plain panel of the window frame.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget* parent = nullptr);
};
