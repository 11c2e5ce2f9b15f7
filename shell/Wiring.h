#pragma once

#include "shell/Binder.h"
#include "shell/CommandSource.h"
#include "shell/Commands.h"
#include "shell/Readers.h"
#include "shell/RunGuard.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class TForm_Main;
class Wiring;

// A subsystem: everything it adds to the program goes through Register, called
// once after the main window is built and before it is shown. The module keeps
// its own state; what it registers may refer to it for the module's lifetime.
class Module {
public:
    virtual ~Module() = default;
    virtual const char* Name() const = 0;
    virtual void Register(Wiring& wiring, TForm_Main& form) = 0;
};

// What the modules plug into the shell: readers by name, command cases by
// code, the codes that controls queue, the steps they add to a mode change,
// what they do when a link closes and with a dropped file. The shell calls only what is here,
// and every list it calls has a module behind it in the program.
class Wiring {
public:
    // Readers: one per name; a later one replaces an earlier one. The cycle's
    // order is ReaderOrder(); a step without a reader is skipped.
    void AddReader(Reader reader);
    [[nodiscard]] const Reader* FindReader(std::string_view name) const;
    std::vector<std::string> ReaderNames() const;

    // Command cases: one per code; a code without a case is dropped by the processor.
    // A case is a run (it holds the run guard while it works) unless it is a
    // single write of the current inverter.
    enum class CaseKind { Run, SingleWrite };
    void AddCommand(std::int32_t code, CommandCase run, CaseKind kind = CaseKind::Run);
    [[nodiscard]] const CommandCase* FindCommand(std::int32_t code) const;
    [[nodiscard]] bool IsRun(std::int32_t code) const { return singleWrites_.count(code) == 0; }
    std::vector<std::int32_t> CommandCodes() const;

    // The codes a control's handler queues, with the control's name.
    void Queues(const QString& control, std::initializer_list<std::int32_t> codes);
    const std::multimap<std::int32_t, QString>& QueuedCodes() const { return queued_; }
    // Which of those controls the user acted on last.
    CommandSource& Sources() { return sources_; }

    // Steps of a mode change, numbered as the mode change counts them: steps 5
    // to 13 apply the mode's options after its settings are read; step 14 runs
    // once design mode is set or cleared; steps from 16 run once its first page
    // is shown. Steps of one number run in the order added.
    void AddModeStep(int step, std::function<void(TForm_Main&)> run);
    void RunModeSteps(TForm_Main& form, int first, int last) const;
    std::vector<int> ModeSteps() const;

    // What modules do when a link is closed.
    void OnLinkClosed(std::function<void()> run);
    void LinkClosed() const;
    std::size_t LinkClosedCount() const { return closed_.size(); }

    // What modules blank beside the value labels when what the window shows
    // stops being the polled inverter's (a new link, another mode, another
    // inverter): the indicators they keep of it start blank, as before a
    // first link.
    void OnValuesBlanked(std::function<void()> run) { blanked_.push_back(std::move(run)); }
    void ValuesBlanked() const
    {
        for (const auto& run : blanked_)
            run();
    }

    // What modules do with a file dropped on the window: true when one takes
    // it (it reads the file, which stays where it is).
    void OnFileDropped(std::function<bool(const QString& path)> run);
    [[nodiscard]] bool FileDropped(const QString& path) const;
    std::size_t FileDroppedCount() const { return dropped_.size(); }

    // The data log's row at the end of each completed polling cycle while
    // logging runs: true when the row was written (only those are counted).
    void OnCycleRow(std::function<bool()> write) { cycleRow_ = std::move(write); }
    [[nodiscard]] bool CycleRow() const { return cycleRow_ && cycleRow_(); }
    bool HasCycleRow() const { return static_cast<bool>(cycleRow_); }

    // What modules do at the end of every polling cycle, once its command ran
    // or was dropped.
    void OnCycleEnd(std::function<void()> run) { cycleEnd_.push_back(std::move(run)); }
    void CycleEnd() const
    {
        for (const auto& run : cycleEnd_)
            run();
    }

    // The page layouts of the layout module: the layout file of the page shown
    // read onto it, the page's layout saved (in design mode), the pages
    // scrolled back to their top. Without the module they do nothing.
    struct PageLayouts {
        std::function<void()> load;
        std::function<void()> save;
        std::function<void()> resetScroll;
    };
    void SetPageLayouts(PageLayouts layouts) { layouts_ = std::move(layouts); }
    void LoadPageLayout() const { Call(layouts_.load); }
    void SavePageLayout() const { Call(layouts_.save); }
    void ResetPageScroll() const { Call(layouts_.resetScroll); }

    // The guard of the line: the runs of every module take it.
    RunGuard& Runs() { return runs_; }

    // Resolves controls under `root` for `owner`; names that do not resolve are
    // collected in Unresolved(), controls of groups that are not in the window
    // yet in Absent().
    Binder Bind(const QObject* root, const QString& owner);
    const QStringList& Unresolved() const { return unresolved_; }
    // Controls bound at their first use (see Later); BindEverything binds them
    // all at once, and makes every deferred control under `root` (for checks).
    template <class T, class F>
    std::shared_ptr<Later<T>> BindLater(const QObject* root, const QString& owner, F bindAll)
    {
        return BindLater<T>(Bind(root, owner), std::move(bindAll));
    }
    template <class T, class F>
    std::shared_ptr<Later<T>> BindLater(const Binder& bind, F bindAll)
    {
        auto later = std::make_shared<Later<T>>(bind, std::move(bindAll));
        lateBinds_.push_back([weak = std::weak_ptr<Later<T>>(later)] {
            if (auto bound = weak.lock())
                **bound;
        });
        return later;
    }
    void BindEverything(const QObject* root);
    const QStringList& Absent() const { return absent_; }

private:
    static void Call(const std::function<void()>& run)
    {
        if (run)
            run();
    }

    std::map<std::string, Reader, std::less<>> readers_;
    PageLayouts layouts_;
    std::map<std::int32_t, CommandCase> commands_;
    std::set<std::int32_t> singleWrites_;
    RunGuard runs_;
    std::multimap<std::int32_t, QString> queued_;
    CommandSource sources_{queued_};
    std::multimap<int, std::function<void(TForm_Main&)>> modeSteps_;
    std::vector<std::function<void()>> closed_;
    std::vector<std::function<void()>> blanked_;
    std::vector<std::function<bool(const QString&)>> dropped_;
    std::function<bool()> cycleRow_;
    std::vector<std::function<void()>> cycleEnd_;
    QStringList unresolved_;
    QStringList absent_;
    std::vector<std::function<void()>> lateBinds_;
};
