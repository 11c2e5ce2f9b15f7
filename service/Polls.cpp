// User poll groups: any coil, input or holding register, read once a cycle and
// written on Enter.
#include "service/Polls.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/Dialogs.h"
#include "platform/GroupPanel.h"
#include "shell/Formats.h"
#include "shell/Main.h"
#include "shell/Wiring.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>

namespace service {
namespace {

enum class Format { Unsigned, Signed, Hex };

// Any control may be null if the panel does not have it; every use below checks for that.
struct Row {
    QLabel* value = nullptr;
    QLineEdit* address = nullptr;
    QComboBox* kind = nullptr;
    QLineEdit* edit = nullptr;
};

struct PollGroup {
    Format format;
    std::array<Row, 10> rows;
};

// Register and coil numbers are 1-based; 65536 is the last one on the wire.
constexpr int LastAddress = 65536;

// The kind's item index: typed text that names no item is no kind.
int KindIndex(const QComboBox* kind)
{
    if (!kind)
        return -1;
    // An exact match on the typed text gives -1 for text that names no item, so such a row is
    // neither read nor written.
    return kind->findText(kind->currentText(), Qt::MatchExactly);
}

QString WordText(std::uint16_t word, Format format)
{
    // The word 0xFFFF shows as -1 when signed, FFFF in hex and 65535 when unsigned. Hex is always
    // padded to four digits, so 0xAB shows as 00AB.
    switch (format) {
    case Format::Signed: return QString::number(static_cast<std::int16_t>(word));
    case Format::Hex: return QStringLiteral("%1").arg(word, 4, 16, QLatin1Char('0')).toUpper();
    case Format::Unsigned: break;
    }
    return QString::number(word);
}

// 1 when the transaction failed at the transport; a row without a usable kind
// or address is skipped.
int ReadRow(Modbus& link, const Row& row, Format format)
{
    const int function = PollTypeToFunctionCode(KindIndex(row.kind));
    // Kinds that map to no read function are skipped quietly.
    if (function != FcReadCoils && function != FcReadHolding && function != FcReadInput)
        return 0;
    const int address = TextToInt(row.address ? row.address->text() : QString());
    // Empty, zero or out-of-range addresses are skipped without a message, since reading happens
    // every cycle.
    if (address <= 0 || address > LastAddress)
        return 0;
    const auto fc = static_cast<std::uint8_t>(function);
    if (link.Request(address, 1, fc) != 0)
        return 1;
    // A refused reply shows "Error" in the same blue as a value. A coil shows its first data byte.
    QString text = QStringLiteral("Error");
    if (link.ReplyOk(fc))
        text = fc == FcReadCoils ? QString::number(link.ReplyData()[0]) : WordText(link.ReplyWord(0), format);
    Show(row.value, text, ColourBlue);
    return 0;
}

void Refuse(const QString& why)
{
    Dialogs::Current().Message(why);
}

// Enter in a row's value edit: a coil or holding register write, or why not.
void WriteRow(const Row& row, PendingCommandRecord& pending)
{
    const QString addressText = row.address ? row.address->text() : QString();
    const int address = TextToInt(addressText);
    // An empty or zero address is ignored silently; one above the limit is refused with a message.
    if (address <= 0)
        return;
    if (address > LastAddress) {
        Refuse(QStringLiteral("'%1' is out of range: 1 to %2").arg(addressText).arg(LastAddress));
        return;
    }
    const int kind = KindIndex(row.kind);
    // Item 0 is a coil and item 2 a holding register; any other kind is refused.
    if (kind != 0 && kind != 2) {
        Refuse(QStringLiteral("Only a Coil or HR row can be written: nothing is sent"));
        return;
    }
    const QString text = row.edit ? row.edit->text() : QString();
    const groups::Conversion value = groups::WholeNumber(text);
    if (!value.ok) {
        Refuse(value.refusal);
        return;
    }
    // A coil takes 0, 1 or 0xFF00 only.
    if (kind == 0 && value.value != 0 && value.value != 1 && value.value != 0xFF00) {
        Refuse(QStringLiteral("'%1' is no coil value: 0, 1 or 65280").arg(text));
        return;
    }
    // Negative values are sent as their 16-bit pattern: -1 goes as 0xFFFF.
    if (value.value < -32768 || value.value > 0xFFFF) {
        Refuse(QStringLiteral("'%1' is out of range: -32768 to 65535").arg(text));
        return;
    }
    pending.PendingRegister = address;
    pending.PendingValue = static_cast<std::uint16_t>(value.value & 0xFFFF);
    // The register and value are set before the action that names them.
    pending.PendingAction = kind == 0 ? ActWriteCoil : ActWriteRegister;
    Paint(row.value, ColourRed);
}

// Clears each row's address, kind and value edit. The value labels keep their last reading.
void Clear(const PollGroup& group)
{
    for (const Row& row : group.rows) {
        if (row.address)
            row.address->clear();
        if (row.kind) {
            row.kind->setCurrentIndex(-1);
            row.kind->clearEditText();
        }
        if (row.edit)
            row.edit->clear();
    }
}

struct GroupNames {
    const char* reader;
    const char* panel;
    const char* title;
    const char* clear;
    Format format;
};

// The four groups differ only in their names and in how values are shown.
constexpr GroupNames kGroups[] = {
    {"ReadGroup_Poll01", "Group_Poll01", "Poll01...", "Btn_Poll1CleanAll", Format::Unsigned},
    {"ReadGroup_Poll02", "Group_Poll02", "Poll02...", "Btn_Poll2CleanAll", Format::Unsigned},
    {"ReadGroup_Poll03", "Group_Poll03", "Poll03...", "Btn_Poll3ClearAll", Format::Signed},
    {"ReadGroup_Poll04", "Group_Poll04", "Poll04...", "Btn_Poll4ClearAll", Format::Hex},
};

}  // namespace

void RegisterPolls(Wiring& wiring, Binder& bind, TForm_Main& form)
{
    PendingCommandRecord& pending = form.ModbusLink.PendingCommand;
    // Edit names join the group number and the row number: group 2, row 10 gives
    // "Edit_PollVal210".
    for (int g = 0; g < 4; ++g) {
        const GroupNames& names = kGroups[g];
        auto group = std::make_shared<PollGroup>();
        group->format = names.format;
        GroupPanel* panel = bind.Group(names.panel);
        for (int r = 0; r < 10; ++r)
            wiring.Queues(QStringLiteral("Edit_PollVal%1%2").arg(g).arg(r + 1), {ActWriteCoil, ActWriteRegister});
        // The rows are bound when the panel makes its controls.
        WhenMade(panel, [group, bind, g, &names, &pending]() mutable {
            for (int r = 0; r < 10; ++r) {
                const QString s = QString::number(g) + QString::number(r + 1);
                Row& row = group->rows[static_cast<std::size_t>(r)];
                row.value = bind.Label(QStringLiteral("Label_PollVal") + s);
                row.address = bind.Get<QLineEdit>(QStringLiteral("Edit_PollAddr") + s);
                row.kind = bind.Get<QComboBox>(QStringLiteral("Combo_PollType") + s);
                row.edit = bind.Get<QLineEdit>(QStringLiteral("Edit_PollVal") + s);
                // NoInsert keeps typed text out of the item list, so an unknown kind stays at
                // index -1.
                if (row.kind)
                    row.kind->setInsertPolicy(QComboBox::NoInsert);
                // The row is captured by value, with the pointers it held when it was bound.
                if (row.edit)
                    QObject::connect(row.edit, &QLineEdit::returnPressed, row.edit,
                                     [row, &pending] { WriteRow(row, pending); });
            }
            if (auto* clear = bind.Get<QPushButton>(names.clear))
                QObject::connect(clear, &QPushButton::clicked, clear, [group] { Clear(*group); });
        });
        wiring.AddReader(
            {names.reader, {panel}, QString::fromLatin1(names.title), [group](ReaderContext& ctx) {
                 // The first transport failure ends the pass with 1, and the remaining rows are
                 // not read in that cycle.
                 for (const Row& row : group->rows)
                     if (ReadRow(ctx.link, row, group->format) != 0)
                         return 1;
                 return 0;
             }});
    }
}

}  // namespace service
