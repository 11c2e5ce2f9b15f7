// User poll groups against the simulated inverter: what each row shows, where a
// failed row stops, what Enter queues, and the rows kept in the mode's file.
#include "tests/service/ServiceFixture.h"

#include "shell/ModeSettings.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// Exercises the user poll groups: four groups of ten rows, each row with an address edit, a kind
// combo, a value edit and a value label. Rows are filled through SetRow. The tests then run a
// group's reader against the simulated bus, press Enter and check the pending write and its
// colour, press a clear button, or write the rows to a mode settings file and read them back. A
// row whose kind is typed text rather than a listed item counts as having no kind: it is skipped
// by reads and refused on Enter.
class Polls : public ServiceFixture {
protected:
    // Row `row` (1..10) of group `group` (1..4).
    void SetRow(int group, int row, const QString& address, const QString& kind, const QString& value = {})
    {
        const QString s = PollRowSuffix(group, row);
        Named<QLineEdit>("Edit_PollAddr" + s)->setText(address);
        auto* combo = Named<QComboBox>("Combo_PollType" + s);
        const int index = combo->findText(kind);
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(kind);
        Named<QLineEdit>("Edit_PollVal" + s)->setText(value);
    }
    // Value and Colour look at the row's value label, which is where a read shows its result.
    QString Value(int group, int row) const { return TextOf("Label_PollVal" + PollRowSuffix(group, row)); }
    ColourValue Colour(int group, int row) const { return ColourOf("Label_PollVal" + PollRowSuffix(group, row)); }
};

TEST_F(Polls, RowsShowTheirKindInTheGroupsFormatAndErrorForAnExceptionReply)
{
    ConnectLoopback();
    ShowOnly({"Group_Poll01", "Group_Poll02", "Group_Poll03", "Group_Poll04"});
    bus.SetStrict(1, true);
    bus.SetHolding(1, 40001, 0xFFFF);
    // All four groups get the same seven rows, so the groups differ only in how they display the
    // result.
    for (int g = 1; g <= 4; ++g) {
        SetRow(g, 1, "40001", "HR");
        SetRow(g, 2, "24578", "Coil");
        SetRow(g, 3, "24139", "IR");  // 0xFFFF
        SetRow(g, 4, "12345", "HR");  // not mapped: exception
        SetRow(g, 5, "", "HR");
        SetRow(g, 6, "40001", "Holding");  // typed text: no kind
        SetRow(g, 7, "65537", "HR");       // beyond the last register
    }
    bus.ClearRequests();
    for (const char* reader : {"ReadGroup_Poll01", "ReadGroup_Poll02", "ReadGroup_Poll03", "ReadGroup_Poll04"})
        EXPECT_EQ(Read(reader), 0) << reader;

    // The same 0xFFFF word in each group's format: unsigned in groups 1 and 2, signed in group 3,
    // hex in group 4.
    const QStringList word = {"65535", "65535", "-1", "FFFF"};
    for (int g = 1; g <= 4; ++g) {
        EXPECT_EQ(Value(g, 1), word[g - 1]) << g;
        EXPECT_EQ(Value(g, 2), "1") << g;
        EXPECT_EQ(Value(g, 3), word[g - 1]) << g;
        EXPECT_EQ(Value(g, 4), "Error") << g;
        EXPECT_EQ(Colour(g, 4), ColourBlue) << g;
        for (int row : {5, 6, 7})
            EXPECT_EQ(Value(g, row), "??") << g << " row " << row;
    }
    // Four rows a group, one register or coil each, nothing for the skipped rows.
    ASSERT_EQ(bus.Requests().size(), 16u);
    // Every request asks for a single item, and the coil row and the input-register row each
    // produce four requests, one per group.
    for (const auto& r : bus.Requests())
        EXPECT_EQ(r.countOrValue, 1);
    EXPECT_EQ(RequestsTo(24578, 1), 4);
    EXPECT_EQ(RequestsTo(24139, 4), 4);
}

TEST_F(Polls, ATransportFailureAtARowEndsTheGroupThere)
{
    ShowOnly({"Group_Poll02", "Group_Poll03"});
    for (int row = 1; row <= 10; ++row) {
        SetRow(2, row, "33595", "HR");
        SetRow(3, row, "33595", "HR");
    }
    // The line fails at its fourth send, and the link is built on it by hand instead of through
    // ConnectLoopback.
    auto* line = new FailingLine(bus);
    line->failAt = 4;
    Modbus link{std::unique_ptr<SerialDevice>(line)};
    link.TransportMode = TransportRs485;
    ASSERT_EQ(link.SerialPort.Open("ttyFAKE"), 0);
    link.SlaveId = 1;
    window->StopPolling = 0;
    ReaderContext context{link, *window, window->StopPolling};
    EXPECT_EQ(RunReader(*window->Wires.FindReader("ReadGroup_Poll02"), context), 1);
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(Value(2, row), "5000") << row;
    for (int row = 4; row <= 10; ++row)
        EXPECT_EQ(Value(2, row), "??") << row;
    EXPECT_EQ(line->sent, 4);
}

TEST_F(Polls, EnterQueuesACoilOrRegisterWriteAndRefusesWhatCannotBeSent)
{
    ShowOnly({"Group_Poll01"});
    // Each case fills row 1 and presses Enter. A queued row turns its label red, a refused one
    // keeps the blue set beforehand, and every refusal but the empty address raises one message.
    // Worked values: -1 becomes 0xFFFF, $10 is hex 16, and a coil accepts 0, 1 and 65280 but not
    // 2. 70000 does not fit 16 bits and 12.5 is not whole. Address 65536 is accepted and 65537
    // refused. Input registers and typed kinds are never written.
    const struct {
        const char* kind;
        const char* address;
        const char* value;
        std::tuple<int, int, int> queued;  // (0, 0, 0): nothing
        bool message;
    } cases[] = {
        {"HR", "40001", "1234", {40001, 1234, ActWriteRegister}, false},
        {"HR", "40001", "-1", {40001, 0xFFFF, ActWriteRegister}, false},
        {"HR", "65536", "$10", {65536, 16, ActWriteRegister}, false},
        {"Coil", "24578", "1", {24578, 1, ActWriteCoil}, false},
        {"Coil", "24578", "65280", {24578, 65280, ActWriteCoil}, false},
        {"Coil", "24578", "0", {24578, 0, ActWriteCoil}, false},
        {"Coil", "24578", "2", {0, 0, 0}, true},
        {"HR", "40001", "70000", {0, 0, 0}, true},
        {"HR", "40001", "12.5", {0, 0, 0}, true},
        {"HR", "40001", "", {0, 0, 0}, true},
        {"HR", "65537", "1", {0, 0, 0}, true},
        {"HR", "", "1", {0, 0, 0}, false},
        {"IR", "24129", "1", {0, 0, 0}, true},
        {"Holding", "40001", "1", {0, 0, 0}, true},
    };
    for (const auto& c : cases) {
        SetRow(1, 1, c.address, c.kind, c.value);
        SetLabelText(Named<::Label>("Label_PollVal01"), QStringLiteral("??"), ColourBlue);
        dialogs.Messages.clear();
        Enter("Edit_PollVal01", c.value);
        const bool queued = std::get<2>(c.queued) != 0;
        EXPECT_EQ(TakePending(), c.queued) << c.kind << " " << c.address << " " << c.value;
        EXPECT_EQ(Colour(1, 1), queued ? ColourRed : ColourBlue) << c.kind << " " << c.value;
        EXPECT_EQ(dialogs.Messages.size(), c.message ? 1 : 0) << c.kind << " " << c.value;
    }

    // A row that cannot be written leaves a command queued before alone.
    Queue(ActWriteRegister, 48173, 2);
    SetRow(1, 2, "24129", "IR", "5");
    Enter("Edit_PollVal02", "5");
    // The refused IR row did not clear the queue: the earlier command to 48173 is still the one
    // pending.
    EXPECT_EQ(TakePending(), std::make_tuple(48173, 2, int(ActWriteRegister)));

    // The processor turns the typed 1 of a coil into the coil's on value.
    ConnectLoopback();
    SetRow(1, 1, "24580", "Coil", "1");
    Enter("Edit_PollVal01", "1");
    bus.ClearRequests();
    EXPECT_EQ(RunPending(), 0);
    // The typed 1 goes out as 0xFF00; the coil then reads back set, and the row shows 1 in blue.
    EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{{24580, 0xFF00}}));
    EXPECT_TRUE(bus.Coil(1, 24580));
    EXPECT_EQ(Read("ReadGroup_Poll01"), 0);
    EXPECT_EQ(Value(1, 1), "1");
    EXPECT_EQ(Colour(1, 1), ColourBlue);
}

// Only group 3's addresses, kinds and values are emptied. Group 2 keeps its rows, and a value
// label given text beforehand keeps it.
TEST_F(Polls, CleanAllEmptiesOnlyItsGroup)
{
    for (int g : {2, 3})
        for (int row = 1; row <= 10; ++row)
            SetRow(g, row, QString::number(row), "HR", "7");
    Named<::Label>("Label_PollVal25")->setText(QStringLiteral("42"));
    Press("Btn_Poll3ClearAll");
    for (int row = 1; row <= 10; ++row) {
        const QString s3 = PollRowSuffix(3, row), s2 = PollRowSuffix(2, row);
        EXPECT_TRUE(Named<QLineEdit>("Edit_PollAddr" + s3)->text().isEmpty());
        EXPECT_TRUE(Named<QComboBox>("Combo_PollType" + s3)->currentText().isEmpty());
        EXPECT_TRUE(Named<QLineEdit>("Edit_PollVal" + s3)->text().isEmpty());
        EXPECT_EQ(Named<QLineEdit>("Edit_PollAddr" + s2)->text(), QString::number(row));
        EXPECT_EQ(Named<QComboBox>("Combo_PollType" + s2)->currentText(), "HR");
    }
    EXPECT_EQ(TextOf("Label_PollVal25"), "42");
}

TEST_F(Polls, FortyRowsRoundTripThroughTheModeFileOnlyInDesignMode)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("MonitorSet.MMS"));
    // The lambda replaces the mode file with exactly these bytes. It seeds the file here and later
    // swaps in a hand-written one.
    const auto write = [&](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("[Write]\r\nShowAcMode=0\r\n");
    // The kind is kinds[(g + row) % 4], so g = 1, row = 3 gives index 0, Coil. Index 3, Typed, is
    // not a combo item, so those rows end up with no kind. Addresses are 40000 + 10g + row, for
    // example 40024 for group 2 row 4, and values are g * row.
    const QStringList kinds = {"Coil", "IR", "HR", "Typed"};
    for (int g = 1; g <= 4; ++g)
        for (int row = 1; row <= 10; ++row)
            SetRow(g, row, QString::number(40000 + 10 * g + row), kinds[(g + row) % 4], QString::number(g * row));

    // Text typed over a chosen kind is no kind.
    Named<QComboBox>("Combo_PollType01")->setCurrentIndex(2);
    Named<QComboBox>("Combo_PollType01")->setEditText(QStringLiteral("Holding"));

    // Outside design mode the file is left as it is.
    EXPECT_EQ(WriteModeSettings(*window, path, 0), 0);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("[Write]\r\nShowAcMode=0\r\n"));
    }
    // In design mode (1) the forty rows are written. Every group is then cleared, groups 1 and 2
    // by CleanAll and groups 3 and 4 by ClearAll, so the read-back must restore all of them from
    // the file.
    EXPECT_EQ(WriteModeSettings(*window, path, 1), 0);
    for (int g = 1; g <= 4; ++g)
        Press(QStringLiteral("Btn_Poll%1%2").arg(g).arg(g <= 2 ? "CleanAll" : "ClearAll"));
    EXPECT_EQ(ReadModeSettings(*window, path), 0);
    for (int g = 1; g <= 4; ++g)
        for (int row = 1; row <= 10; ++row) {
            const QString s = PollRowSuffix(g, row);
            EXPECT_EQ(Named<QLineEdit>("Edit_PollAddr" + s)->text(), QString::number(40000 + 10 * g + row))
                << s.toStdString();
            // Row 1 of group 1 was HR before text was typed over it, so it comes back with no
            // kind, index -1, like the Typed rows.
            const QString kind = g == 1 && row == 1 ? QStringLiteral("Typed") : kinds[(g + row) % 4];
            EXPECT_EQ(Named<QComboBox>("Combo_PollType" + s)->currentIndex(),
                      kind == "Typed" ? -1 : kinds.indexOf(kind))
                << s.toStdString();
            EXPECT_EQ(Named<QLineEdit>("Edit_PollVal" + s)->text(), QString::number(g * row)) << s.toStdString();
        }

    // A missing kind key reads as "Coil", -1 as no kind.
    write("[Poll01]\r\nAddr01=5\r\nType02=-1\r\n");
    EXPECT_EQ(ReadModeSettings(*window, path), 0);
    EXPECT_EQ(Named<QComboBox>("Combo_PollType01")->currentText(), "Coil");
    EXPECT_EQ(Named<QComboBox>("Combo_PollType02")->currentIndex(), -1);
    // Addr02 is absent from the new file and comes back empty, so a missing address key clears its
    // edit.
    EXPECT_EQ(Named<QLineEdit>("Edit_PollAddr02")->text(), "");
}

}  // namespace
