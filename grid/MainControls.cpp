// The controls of the status panel that start and limit the inverter: the
// remote switch and its lamp, the maximum power, constant voltage and grid unlock.
#include "grid/GridGroups.h"

#include "core/Modbus.h"
#include "monitoring/Status.h"
#include "platform/Colours.h"
#include "platform/Dialogs.h"
#include "platform/ImageControl.h"
#include "shell/Binder.h"
#include "shell/Formats.h"
#include "shell/Main.h"
#include "shell/Wiring.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace grid {
namespace {

using groups::Conversion;

void QueueCommand(PendingCommandRecord& p, std::int32_t action, std::int32_t reg = 0, std::uint16_t value = 0)
{
    p.PendingRegister = reg;
    p.PendingValue = value;
    p.PendingAction = action;
}

// Refuses with the conversion's message; true when the value may be sent.
bool Accepted(const Conversion& c)
{
    if (!c.ok && !c.refusal.isEmpty())
        Dialogs::Current().Message(c.refusal);
    return c.ok;
}

// Maximum power in watts after the access code: one inverter in its own scale,
// or every found inverter, each in the scale the processor reads from it.
void MaxPowerEntered(TForm_Main& form, const QLineEdit* edit, const QRadioButton* single, QLabel* label)
{
    if (form.CheckAccessCode() == 0)
        return;
    Conversion watts = groups::WholeNumber(edit->text());
    if (!Accepted(watts))
        return;
    PendingCommandRecord& p = form.ModbusLink.PendingCommand;
    if (!single || single->isChecked()) {
        const int scale = form.PowerScale != 0 ? form.PowerScale : 1;
        if (!Accepted(groups::WithinRange({true, watts.value / scale, {}}, 0, 0xFFFF, 1, edit->text())))
            return;
        QueueCommand(p, ActWriteRegister, RegMaxPower, static_cast<std::uint16_t>(watts.value / scale));
    } else {
        if (!Accepted(groups::WithinRange(watts, 0, 0x7FFFFFFF, 1, edit->text())))
            return;
        // The processor sends these watts, the ones confirmed here.
        p.PendingValue32 = static_cast<std::int32_t>(watts.value);
        QueueCommand(p, ActSetMaxPower, RegMaxPower, static_cast<std::uint16_t>(watts.value & 0xFFFF));
    }
    Paint(label, ColourRed);
}

}  // namespace

void RegisterMainControls(Wiring& wiring, Binder& bind, TForm_Main& form)
{
    PendingCommandRecord& pending = form.ModbusLink.PendingCommand;

    // Each control is connected when its group makes it.
    for (const auto& [name, value] : {std::pair{"Radio_RemoteON", 0xFF00}, std::pair{"Radio_RemoteOFF", 0}}) {
        bind.WhenThere<QRadioButton>(name, [&pending, value = value](QRadioButton* radio) {
            if (radio)
                QObject::connect(radio, &QAbstractButton::pressed, radio, [&pending, value] {
                    QueueCommand(pending, ActWriteCoil, CoilRemoteOn, static_cast<std::uint16_t>(value));
                });
        });
        wiring.Queues(QString::fromLatin1(name), {ActWriteCoil});
    }

    // The lamp switches to the other state at once; the status reader redraws it from the next read.
    bind.WhenThere<ImageControl>("Image_InvRemote", [b = bind, &form, &pending](ImageControl* lamp) mutable {
        if (!lamp)
            return;
        const ImageControl* lampOn = b.Find<ImageControl>("Image_StringSwitchON");
        const ImageControl* lampOff = b.Find<ImageControl>("Image_StringSwitchOFF");
        QObject::connect(lamp, &ImageControl::clicked, lamp, [&form, &pending, lamp, lampOn, lampOff] {
            const bool on = form.RemoteOn == 1;
            QueueCommand(pending, ActWriteCoil, CoilRemoteOn, on ? 0 : 0xFF00);
            DrawRemoteLamp(lamp, lampOn, lampOff, !on);
        });
    });
    wiring.Queues(QStringLiteral("Image_InvRemote"), {ActWriteCoil});

    bind.WhenThere<QLineEdit>("Edit_MaxPower", [b = bind, &form](QLineEdit* maxPower) mutable {
        if (!maxPower)
            return;
        const auto* single = b.Get<QRadioButton>("Radio_SendSingle");
        QLabel* maxPowerLabel = b.Label("Label_MaxPower");
        QObject::connect(maxPower, &QLineEdit::returnPressed, maxPower, [&form, maxPower, single, maxPowerLabel] {
            MaxPowerEntered(form, maxPower, single, maxPowerLabel);
        });
    });
    wiring.Queues(QStringLiteral("Edit_MaxPower"), {ActWriteRegister, ActSetMaxPower});

    // Acts on the state before the click: a checked box switches the function off.
    // The tick shows what the inverter reports (1024 in register 825), so a click
    // leaves it as it was until the status reader reads the new state.
    bind.WhenThere<QCheckBox>("Check_ConstVolt", [&pending](QCheckBox* box) {
        if (!box)
            return;
        QObject::connect(box, &QAbstractButton::pressed, box, [&pending, box] {
            if (box->isChecked())
                QueueCommand(pending, ActWriteRegister, RegConstVoltBlock, 0xFFFF);
            else
                pending.PendingAction = ActConstVoltReset;
        });
        QObject::connect(box, &QAbstractButton::clicked, box, [box](bool checked) { box->setChecked(!checked); });
    });
    wiring.Queues(QStringLiteral("Check_ConstVolt"), {ActWriteRegister, ActConstVoltReset});

    bind.WhenThere<QLineEdit>("Edit_ConstVolt", [b = bind, &pending](QLineEdit* constVolt) mutable {
        if (!constVolt)
            return;
        QLabel* constVoltLabel = b.Label("Label_ConstVolt");
        QObject::connect(constVolt, &QLineEdit::returnPressed, constVolt, [&pending, constVolt, constVoltLabel] {
            const QString text = constVolt->text();
            const Conversion c = groups::ScaledNumber(text, 10);
            if (!Accepted(c) || !Accepted(groups::WithinRange(c, 0, 0xFFFF, 10, text)))
                return;
            QueueCommand(pending, ActWriteRegister, RegConstVoltSetPoint, static_cast<std::uint16_t>(c.value));
            Paint(constVoltLabel, ColourRed);
        });
    });
    wiring.Queues(QStringLiteral("Edit_ConstVolt"), {ActWriteRegister});

    const auto unlockOnClick = [&pending](QPushButton* unlock) {
        if (unlock)
            QObject::connect(unlock, &QAbstractButton::clicked, unlock, [&pending] { pending.PendingAction = ActGridUnlock; });
    };
    bind.WhenThere<QPushButton>("Btn_Unlock", unlockOnClick);
    wiring.Queues(QStringLiteral("Btn_Unlock"), {ActGridUnlock});
    // The same unlock from the market settings' three-phase group.
    if (bind.Has("Btn_Japan3P_GridUnlock")) {
        bind.WhenFound<QPushButton>("Btn_Japan3P_GridUnlock", unlockOnClick);
        wiring.Queues(QStringLiteral("Btn_Japan3P_GridUnlock"), {ActGridUnlock});
    }
}

}  // namespace grid
