/*
 * Holds what modules register and runs it for the shell. Readers are kept by name and command
 * cases by code, and a lookup gives nullptr for an unknown key and for an entry with an empty
 * callable. The codes a control queues, the mode steps and the callback lists are each kept in the
 * order they were added.
 */
#include "shell/Wiring.h"

#include "platform/GroupPanel.h"

void Wiring::AddReader(Reader reader)
{
    // The key is copied out first, so it is taken before the reader is moved into the map. A later
    // reader with the same name replaces the earlier one.
    std::string name = reader.name;
    readers_.insert_or_assign(std::move(name), std::move(reader));
}

const Reader* Wiring::FindReader(std::string_view name) const
{
    const auto it = readers_.find(name);
    // A reader registered without a body counts as absent, just like an unknown name.
    return it == readers_.end() || !it->second.body ? nullptr : &it->second;
}

std::vector<std::string> Wiring::ReaderNames() const
{
    std::vector<std::string> names;
    // Names come out in the map's sorted order, not in the order they were added.
    for (const auto& [name, reader] : readers_)
        names.push_back(name);
    return names;
}

void Wiring::AddCommand(std::int32_t code, CommandCase run, CaseKind kind)
{
    commands_.insert_or_assign(code, std::move(run));
    // Re-adding a code resets its kind as well. A code added again as Run leaves singleWrites_, so
    // IsRun turns true.
    if (kind == CaseKind::SingleWrite)
        singleWrites_.insert(code);
    else
        singleWrites_.erase(code);
}

const CommandCase* Wiring::FindCommand(std::int32_t code) const
{
    const auto it = commands_.find(code);
    return it == commands_.end() || !it->second ? nullptr : &it->second;
}

std::vector<std::int32_t> Wiring::CommandCodes() const
{
    std::vector<std::int32_t> codes;
    for (const auto& [code, run] : commands_)
        codes.push_back(code);
    return codes;
}

void Wiring::Queues(const QString& control, std::initializer_list<std::int32_t> codes)
{
    // The multimap keeps duplicates, so one code queued by two controls is listed under both
    // names.
    for (std::int32_t code : codes)
        queued_.emplace(code, control);
}

void Wiring::AddModeStep(int step, std::function<void(TForm_Main&)> run)
{
    modeSteps_.emplace(step, std::move(run));
}

void Wiring::RunModeSteps(TForm_Main& form, int first, int last) const
{
    // Both ends are inclusive: (5, 13) runs every step numbered 5 to 13.
    for (auto it = modeSteps_.lower_bound(first); it != modeSteps_.end() && it->first <= last; ++it)
        it->second(form);
}

std::vector<int> Wiring::ModeSteps() const
{
    std::vector<int> steps;
    for (const auto& [step, run] : modeSteps_)
        steps.push_back(step);
    return steps;
}

void Wiring::OnLinkClosed(std::function<void()> run)
{
    closed_.push_back(std::move(run));
}

void Wiring::LinkClosed() const
{
    for (const auto& run : closed_)
        run();
}

void Wiring::OnFileDropped(std::function<bool(const QString& path)> run)
{
    dropped_.push_back(std::move(run));
}

bool Wiring::FileDropped(const QString& path) const
{
    bool taken = false;
    for (const auto& run : dropped_)
        taken = run(path) || taken;
    return taken;
}

Binder Wiring::Bind(const QObject* root, const QString& owner)
{
    // Every Binder appends to these two shared lists through pointers, so this Wiring must outlive
    // them.
    return Binder(root, owner, &unresolved_, &absent_);
}

void Wiring::BindEverything(const QObject* root)
{
    MakeDeferredControls(root);
    // Each late bind dereferences its Later, which forces it to bind. One whose Later is already
    // destroyed does nothing, because it holds only a weak pointer.
    for (const auto& bind : lateBinds_)
        bind();
}
