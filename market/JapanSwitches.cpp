/*
 * Builds the word a protection-mask bit switch writes. It refuses a broadcast click, or a click
 * made before this inverter's register was read, with a message; otherwise it sets or clears the
 * mask bits in the last word read.
 */
#include "market/JapanSwitches.h"

#include "core/Modbus.h"
#include "shell/PendingActions.h"

namespace market {

groups::EditResult BitSwitch(const SwitchInput& in)
{
    if (in.broadcast)
        return {false, 0, 0,
                QStringLiteral("Register %1 is switched bit by bit from one inverter's settings: choose one "
                               "inverter, not all. Nothing is sent.")
                    .arg(in.reg)};
    if (!in.shadow.valid || in.shadow.slave != in.slave)
        return {false, 0, 0,
                QStringLiteral("Register %1 has not been read from this inverter yet: nothing is sent.").arg(in.reg)};
    std::uint16_t word = in.shadow.word;
    // A write to the same register still pending is the newest word, so a second click made before
    // that write is sent keeps the first change.
    if (in.pending.PendingAction == ActWriteUnlessBroadcast && in.pending.PendingRegister == in.reg)
        word = in.pending.PendingValue;
    word = in.on ? static_cast<std::uint16_t>(word | in.mask) : static_cast<std::uint16_t>(word & ~in.mask);
    return {true, in.reg, word, {}};
}

}  // namespace market
