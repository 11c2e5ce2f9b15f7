#pragma once

#include "shell/Wiring.h"
#include "upgrade/UpgradeTool.h"

#include <QPointer>
#include <memory>

class Binder;
class OpenDialog;
class QAbstractButton;
class QComboBox;
#include "shell/Mymessage.h"

// Outcome of a serial run: completed, software version not confirmed, failed.
enum SerialOutcome { SerialCompleted = 0, SerialUncertain = 1, SerialFailed = 2 };

// The firmware upgrade: the upgrade tool and the upgrade page (the open
// dialog, a dropped file, the meta-block panel, the grids, the start button,
// the result window and the upgrade log file).
class UpgradeModule : public Module {
public:
    const char* Name() const override { return "upgrade"; }
    void Register(Wiring& wiring, TForm_Main& form) override;

    // The tool, with the page made and bound.
    UpgradeTool& Tool();

    // Loads the image named in Edit_HEXPath, its kind taken from that name.
    void LoadFirmwareFile();
    // A file chosen in the open dialog or dropped on the window: it goes into
    // Edit_HEXPath and is loaded when the page holds the line, else nothing
    // changes. True when it was loaded (or refused as no image), false when
    // the page may not load now.
    bool LoadFile(const QString& path);
    // The load button: the open dialog, then the load; a cancelled dialog
    // disables the start button.
    void Btn_LoadHEXClick();
    void Btn_UpgradeStartClick();
    void RunSerialUpgrade();
    void RunSubAddressUpgrade();
    // One inverter over its access point or the bridge, up to three attempts.
    void RunNetUpgrade(bool bridge);

    // The result window of the last run; created when the program made none.
    TForm_Message& ResultWindow();
    // The file the last run's log went to (empty when none was written).
    QString LastLogFile;

private:
    // The page's controls made when first shown or used, and bound then.
    void BindPage(Binder& bind);
    void MakePage();
    void TakeLink();
    // A load may start now; the message when no link is open.
    bool CanLoad();
    // Where the open dialog starts.
    QString DialogFolder() const;
    // Reads the compatibility table of the profile; a line when it cannot.
    void ReadCompatibilityTable();
    void ArrangePage();
    void CheckLine();
    // The load's ID scan through the gateway over the network: the search
    // range, the found list and the tree, as the scan on a serial line gives them.
    void ScanThroughGateway();
    int StartTime();
    // `reason`: why a failed run failed, for its result.
    void Closing(int outcome, int start, bool serial, const QString& reason = QString());
    // The result window's texts and colours for the outcome; a run the user
    // stopped shows as failed and says it was stopped, another failed run
    // shows `reason` (empty: none known).
    static void SetResult(TForm_Message& window, int outcome, bool stopped, const QString& reason);
    // The message of a failed load, in the window's language; a load the user
    // stopped says it was stopped.
    QString LoadFailure(const QString& message) const;
    void WriteUpgradeLog();
    void RunVersionCheck(int& outcome);
    // Queries every inverter programmed in the run until its internal process
    // reports 100 %; false when one does not answer.
    bool WaitForInternalProcess();
    void SetBusy(bool busy);
    // A load or run under way: the load button is off until it ends, and the
    // line its frames hold is let go then, whichever way it ends (a return, a
    // failure, an exception).
    class Busy {
    public:
        explicit Busy(UpgradeModule& module);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        UpgradeModule& module_;
    };
    // The window is closing and the user asked to stop the run.
    bool StopAsked() const;
    static QString RunName() { return QStringLiteral("the firmware upgrade"); }

    UpgradeTool tool_;
    TForm_Main* form_ = nullptr;
    QPointer<QWidget> page_;  // the page's canvas
    QLineEdit* path_ = nullptr;
    OpenDialog* dialog_ = nullptr;
    QAbstractButton* openPort_ = nullptr;
    QAbstractButton* load_ = nullptr;
    QAbstractButton* start_ = nullptr;
    QComboBox* delay_ = nullptr;  // Combo_Delay: the packet delay of the run
    // Made when the program made none; the window owns it.
    QPointer<TForm_Message> ownResult_;
    bool busy_ = false;
};

// The message of a line whose service exchanges succeeded in 80 % or fewer of
// their tries; empty when the line is good or nothing was tried.
QString LineQualityMessage(int tries, int failures);

std::unique_ptr<Module> MakeUpgradeModule();
