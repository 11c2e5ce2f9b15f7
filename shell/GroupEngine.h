#pragma once

// The one engine of the register groups: it reads a group described by a
// GroupSpec with one reader and turns its editors' input into the pending
// command. What the tables cannot say comes in as named hooks.

#include "shell/Formats.h"
#include "shell/GroupSpec.h"
#include "shell/Readers.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Binder;
class Wiring;
struct PendingCommandRecord;
struct StationState;

namespace groups {

// The reply of one request of a pass, its words copied out of the link (a coil
// read gives its first data byte as word 0).
struct Reply {
    bool sent = false;
    bool usable = false;
    std::vector<std::uint16_t> words;

    std::uint16_t Word(int i) const
    {
        return i >= 0 && static_cast<std::size_t>(i) < words.size() ? words[static_cast<std::size_t>(i)] : 0;
    }
};

// The replies of a pass so far, by request index.
struct Pass {
    std::vector<Reply> replies;
};

// What an editor hook gets: the station's options, the editor's register, the
// edit's text, the combo's index, and the check box's state before the click.
struct EditInput {
    const StationState& station;
    std::int32_t reg = 0;
    QString text;
    int index = -1;
    bool checked = false;
};

// What an editor queues: the register and value, or why nothing.
struct EditResult {
    bool ok = false;
    std::int32_t reg = 0;
    std::int64_t value = 0;
    QString refusal;
    // The code queued; 0 for the editor's own action.
    std::int32_t action = 0;
};

struct GroupHooks {
    // After a request (see Request::after): 1 ends the cycle (a request failed
    // at the transport), 0 goes on.
    std::map<std::string, std::function<int(ReaderContext&, const Pass&)>, std::less<>> after;
    // A request's condition (When::Hook).
    std::map<std::string, std::function<bool(const ReaderContext&)>, std::less<>> when;
    // A field's text (Text::Hook) from its value and the words of its reply (for
    // texts of several words); nullopt keeps the label's text.
    std::map<std::string, std::function<std::optional<QString>(std::int64_t, Words, const StationState&)>, std::less<>>
        text;
    // An editor's register and value (Convert::Hook); the engine adds the
    // Ind/Cap rule, the range, the confirmation and the queuing.
    std::map<std::string, std::function<EditResult(const EditInput&)>, std::less<>> edit;
};

// Where the editors leave their command, and the options they follow.
struct EditorTarget {
    PendingCommandRecord& pending;
    const StationState& station;
};

// Registers the group's reader (entry checks by RunReader) and declares the
// codes its editors queue; binds its controls once and connects every editor
// to its event when the panel makes its controls. The definition is kept by reference: a table of static storage. A hook that
// the definition names and `hooks` lacks throws std::invalid_argument.
void RegisterGroup(Wiring& wiring, Binder& bind, const GroupSpec& def, EditorTarget target, GroupHooks hooks = {});
// Only the editors of `def`: buttons and edits of a panel that no reader reads.
void RegisterEditors(Wiring& wiring, Binder& bind, const GroupSpec& def, EditorTarget target, GroupHooks hooks = {});

}  // namespace groups
