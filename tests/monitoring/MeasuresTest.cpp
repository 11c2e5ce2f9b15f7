/*
 * Drives the measurement readers of the monitoring window against a simulated inverter whose
 * registers are seeded by the script in the constructor, and checks the requests each reader sends
 * and the label texts and colours it leaves. Each test first picks the shown groups with ShowOnly,
 * because readers of hidden groups send nothing. Cycle then runs the readers, and Read runs one of
 * them by name. Faults armed with SetFault make the next reply silent or an exception, which pins
 * down what a reader keeps, repaints or still reads after an unusable reply. Two tests call the
 * text helpers directly with worked values.
 */
#include "monitoring/Measures.h"
#include "platform/Label.h"
#include "shell/Wiring.h"
#include "tests/monitoring/LiveFixture.h"

namespace {

class MeasureReaders : public LiveFixture {
protected:
    // Each script line seeds registers from the given address. A page line says what the 16-word
    // input window at 1056 holds after that page number is written to register 800; its first word
    // is the page echo.
    MeasureReaders()
        : LiveFixture(
              "input 53776 0xFFFF 100 250\n"
              "input 53800 0x8000 5\n"
              "selector 800 input 1056 16\n"
              "page 800 64 0x0040 4000\n"
              "page 800 65 0x0041 3990\n"
              "page 800 66 0x0042 8000 0 0 0 0 0 0 0 0 0 0 1234\n"
              // today 1234, 3725 s; lifetime 12345678, 90061 s (low word first)
              "input 1072 1234 0 3725 0 0x614E 0x00BC 0x5FCD 0x0001\n"
              "input 1080 0xFFF6 45 50 55\n"
              "input 1152 60 65 70 75\n"
              "input 1232 20 21 22 23 24 25 26 0xFFFF 30 31 32 33 34 35 36 37\n"
              // times of the maxima: 0, 0xFFFFFFFF, 1700000000, then zeros
              "input 1216 0 0 0xFFFF 0xFFFF 0xF100 0x6553\n"
              "input 45056 600\n"
              "input 49152 0xFFF6\n"
              "input 49248 0xFFFB 95\n")
    {
        // These scales set the worked values below. String currents divide by 100 (100 → 1.00 A),
        // bus voltages by 10 (4000 → 400.0 V) and powers multiply by 10 (600 → 6000 W). With
        // SignedReadings set, 0xFFFF reads as −1, so the first string shows −0.01 A.
        window->DcCurrentDivisor = 100;
        window->VoltageDivisor = 10;
        window->EnergyDivisor = 10;
        window->PowerScale = 10;
        window->SignedReadings = 1;
    }

    void PaintStrings(int first, ColourValue colour)
    {
        for (int k = first; k < first + 24; ++k)
            SetLabelText(Named<QLabel>(QStringLiteral("Label_StringCurr%1").arg(k)), QStringLiteral("??"), colour);
    }
    // Counts how many of the 24 labels from first carry the colour; 24 means the whole block.
    int StringsColoured(int first, ColourValue colour) const
    {
        int n = 0;
        for (int k = first; k < first + 24; ++k)
            n += ColourOf(QStringLiteral("Label_StringCurr%1").arg(k)) == colour ? 1 : 0;
        return n;
    }
    // A fault whose count of 1 spends itself on one reply, so only the first request of the next
    // cycle is hit.
    static sim::Fault Once(sim::FaultKind kind)
    {
        sim::Fault f;
        f.kind = kind;
        f.count = 1;
        return f;
    }
};

TEST_F(MeasureReaders, StringCurrentsOfTheShownBlockOnly)
{
    ShowOnly({"Group_StringCurr2"});
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 53800, 24}}));
    EXPECT_EQ(Panel(2), "CS...");
    ExpectTexts({{"Label_StringCurr25", "-327.68 A"}, {"Label_StringCurr26", "0.05 A"},
                 {"Label_StringCurr48", "0.00 A"}, {"Label_StringCurr1", "??"}});

    ShowOnly({"Group_StringCurr"});
    EXPECT_EQ(Cycle(), 0);
    // Switching groups moves the read to 53776: 0xFFFF signed gives −0.01 A and 250 gives 2.50 A.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 53776, 24}}));
    ExpectTexts({{"Label_StringCurr1", "-0.01 A"}, {"Label_StringCurr2", "1.00 A"},
                 {"Label_StringCurr3", "2.50 A"}, {"Label_StringCurr24", "0.00 A"}});
}

TEST_F(MeasureReaders, OnlyTheFirstStringBlockTurnsBlueAfterAMissingReply)
{
    ShowOnly({"Group_StringCurr", "Group_StringCurr2"});
    PaintStrings(1, ColourRed);  // as the master marks lost values
    PaintStrings(25, ColourRed);
    bus.SetFault(1, Once(sim::FaultKind::Silent));
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(StringsColoured(1, ColourBlue), 24);
    EXPECT_EQ(TextOf("Label_StringCurr1"), "??");
    // The second block's reply came: texts, but its colour stays as it was.
    EXPECT_EQ(StringsColoured(25, ColourRed), 24);
    EXPECT_EQ(TextOf("Label_StringCurr25"), "-327.68 A");
}

TEST_F(MeasureReaders, BusVoltagesCheckThePageEcho)
{
    // Stands in for the ADC group's label; the readers are wired again to find it.
    auto* adc = new ::Label(QStringLiteral("??"), window.get());
    adc->setObjectName(QStringLiteral("Label_PbusAdcVolt"));
    Binder bind = window->Wires.Bind(window.get(), QStringLiteral("test"));
    RegisterMeasureReaders(window->Wires, bind);
    ShowOnly({"Group_GetVbus", "Group_GetTotalBus"});
    EXPECT_EQ(Cycle(), 0);
    // Each bus value takes a page write to 800 followed by a read of the window at 1056. The
    // reply's first word must echo the page (0x0040 for 64) before the value is used, so a single
    // voltage needs two words. The page holding the total and the ADC value is read with 14.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{6, 800, 64}, {4, 1056, 2}, {6, 800, 65}, {4, 1056, 2},
                                                  {6, 800, 66}, {4, 1056, 14}}));
    EXPECT_EQ(Panel(2), "Total BUS...");
    ExpectTexts({{"Label_PBus", "400.0 V"}, {"Label_NBus", "399.0 V"}, {"Label_TotalBus", "800.0 V"}});
    EXPECT_EQ(adc->text(), "1234");

    // A window still showing another page leaves the label.
    bus.SetPage(1, 800, 65, 1056, {64, 3000});
    bus.SetPage(1, 800, 66, 1056, {65, 3000});
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_PBus", "400.0 V"}, {"Label_NBus", "399.0 V"}, {"Label_TotalBus", "800.0 V"}});
}

TEST_F(MeasureReaders, EnergyAndRunTime)
{
    ShowOnly({"Group_OutputPower"});
    SetLabelColour(Named<QLabel>("Label_TotalWh"), ColourRed);  // a lifetime write pending
    EXPECT_EQ(Cycle(), 0);
    // All four values come from one 8-word read at 1072, as four 32-bit values with the low word
    // first: today's energy, today's run time, lifetime energy and lifetime run time.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 1072, 8}}));
    EXPECT_EQ(Panel(2), "OutP...");
    // Run time is split into hours, minutes and seconds without padding: 3725 s = 1 h 2 min 5 s
    // gives 1:2:5. 90061 s gives 25:1:1, because hours are not folded into days. The lifetime
    // label, red beforehand, is repainted blue with the rest.
    ExpectTexts({{"Label_TodayWh", "12.340 KWh"}, {"Label_Runtime", "1:2:5"},
                 {"Label_TotalWh", "123456.781 KWh"}, {"Label_TotalRuntime", "25:1:1"}});

    // An unusable reply keeps the texts but still repaints the lifetime energy.
    SetLabelColour(Named<QLabel>("Label_TotalWh"), ColourRed);
    SetLabelColour(Named<QLabel>("Label_TodayWh"), ColourRed);
    // An exception reply to the only read leaves every text unchanged. The lifetime energy label
    // is still repainted blue, while today's label stays red.
    bus.SetFault(1, Once(sim::FaultKind::Exception));
    EXPECT_EQ(Cycle(), 0);
    EXPECT_EQ(ColourOf("Label_TotalWh"), ColourBlue);
    EXPECT_EQ(ColourOf("Label_TodayWh"), ColourRed);
    EXPECT_EQ(TextOf("Label_TotalWh"), "123456.781 KWh");
}

TEST(MeasureTexts, EnergyRunTimeAndTemperature)
{
    // Energy x scale in 64 bits: 300000000 x 10 does not fit 32 bits.
    const std::tuple<std::uint32_t, int, const char*> energies[] = {
        {1234, 10, "12.340 KWh"}, {12345678, 10, "123456.781 KWh"}, {0, 10, "0.000 KWh"},
        {300000000, 10, "3000000.000 KWh"}, {5, 1, "0.005 KWh"},
        {0xFFFFFFFFu, 1, "4294967.500 KWh"},  // unsigned, through single precision
    };
    // EnergyText shows value × scale divided by 1000 with three decimals: 1234 × 10 = 12340 gives
    // 12.340, and 5 × 1 gives 0.005.
    for (const auto& [value, scale, text] : energies)
        EXPECT_EQ(EnergyText(value, scale), text) << value << " x " << scale;

    const std::pair<std::int32_t, const char*> times[] = {
        {0, "0:0:0"}, {3725, "1:2:5"}, {90061, "25:1:1"}, {59, "0:0:59"},
    };
    for (const auto& [seconds, text] : times)
        EXPECT_EQ(RunTimeText(seconds), text) << seconds;

    // The register is read as a signed 16-bit number: 0xFFF6 gives −10 °C, and 0x7FFF, the
    // largest, gives 32767 °C.
    EXPECT_EQ(TemperatureText(0xFFF6), QString::fromUtf8("-10 °C"));
    EXPECT_EQ(TemperatureText(0x7FFF), QString::fromUtf8("32767 °C"));
    EXPECT_EQ(TemperatureText(0), QString::fromUtf8("0 °C"));
}

TEST_F(MeasureReaders, TemperaturesAndTimesOfTheirMaxima)
{
    ShowOnly({"Group_Temper1", "Group_Temper2"});
    EXPECT_EQ(Cycle(), 0);
    // Four reads: present temperatures and maxima of four sensors (1080, 1152), then eight NTC
    // temperatures with their eight maxima (1232, 16 words), then eight 32-bit times of those
    // maxima (1216, 16 words).
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 1080, 4}, {4, 1152, 4}, {4, 1232, 16}, {4, 1216, 16}}));
    EXPECT_EQ(Panel(2), "Temp NTC...");
    const QString c = QString::fromUtf8(" °C");
    // Each time pair is read low word first. A zero pair and the all-ones pair both leave the
    // label empty, while the third pair, 1700000000, is shown as a date and time. NTC8's 0xFFFF
    // reads as −1.
    ExpectTexts({
        {"Label_Temperature11", "-10" + c}, {"Label_Temperature14", "55" + c},
        {"Label_MaxTemp11", "60" + c}, {"Label_MaxTemp14", "75" + c},
        {"Label_TemperatureNTC1", "20" + c}, {"Label_TemperatureNTC8", "-1" + c},
        {"Label_TemperatureMaxNTC1", "30" + c}, {"Label_TemperatureMaxNTC8", "37" + c},
        {"Label_MaxTempNTCOccur1", ""}, {"Label_MaxTempNTCOccur2", ""},
        {"Label_MaxTempNTCOccur3", "2023/11/14 22:13:20"}, {"Label_MaxTempNTCOccur8", ""},
    });

    // The first read unusable: the maxima are still read.
    bus.SetInput(1, 1152, 99);
    // The exception spoils the first read, at 1080, so the present temperature keeps −10. The
    // maxima read at 1152 still bring in the new 99.
    bus.SetFault(1, Once(sim::FaultKind::Exception));
    ShowOnly({"Group_Temper1"});
    EXPECT_EQ(Cycle(), 0);
    ExpectTexts({{"Label_Temperature11", "-10" + c}, {"Label_MaxTemp11", "99" + c}});
}

TEST_F(MeasureReaders, TotalPowerReadsTheSidesWhoseGroupsAreHidden)
{
    ShowOnly({"Group_TotalPower"});
    EXPECT_EQ(Cycle(), 0);
    // With Group_GetDC1 and Group_GetAC1 hidden, this reader fetches the input and output totals
    // itself, one word each, before Q and PF. Scaled by 10, 600 gives 6000 W and signed 0xFFF6
    // gives −100 W. Both current labels are emptied.
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 45056, 1}, {4, 49152, 1}, {4, 49248, 2}}));
    EXPECT_EQ(Panel(2), "Total Pow...");
    ExpectTexts({{"Label_TotalInputPower", "6000 W"}, {"Label_TotalInputCurrent", ""},
                 {"Label_TotalOutputPower", "-100 W"}, {"Label_TotalOutputCurrent", ""},
                 {"Label_Q_Sum", "Cap 50 Var"}, {"Label_PowerFactor", "Ind 0.95"}});

    // Both groups shown: only Q and PF.
    ShowOnly({"Group_TotalPower", "Group_GetDC1", "Group_GetAC1"});
    // Clearing first leaves only this one read in the list, which now asks for Q and PF alone.
    bus.ClearRequests();
    EXPECT_EQ(Read("ReadGroup_TotalPower"), 0);
    EXPECT_EQ(SentRequests(), (std::vector<Sent>{{4, 49248, 2}}));
}

TEST_F(MeasureReaders, ReactivePowerAndPowerFactorPrefixes)
{
    ShowOnly({"Group_TotalPower", "Group_GetDC1", "Group_GetAC1"});
    struct Case {
        int polarity;
        std::uint16_t q;
        std::uint16_t pf;
        const char* qText;
        const char* pfText;
    };
    // The sign decides the prefix and the magnitude gives the number. With polarity 0, negative Q
    // is Cap and zero or positive Q is Ind, while zero or positive PF is Ind and negative PF is
    // Cap; polarity 1 swaps both. Q is scaled by 10 (12 → 120 Var, 0xFFFB = −5 → 50 Var) and PF is
    // divided by 100 (−100 → 1.00).
    const Case cases[] = {
        {0, 0xFFFB, 95, "Cap 50 Var", "Ind 0.95"},
        {0, 0, static_cast<std::uint16_t>(-100), "Ind 0 Var", "Cap 1.00"},
        {0, 12, 0, "Ind 120 Var", "Ind 0.00"},
        {1, 12, 95, "Cap 120 Var", "Cap 0.95"},
        {1, 0xFFFB, static_cast<std::uint16_t>(-80), "Ind 50 Var", "Ind 0.80"},
    };
    for (const Case& k : cases) {
        window->CosPhiPolarity = k.polarity;
        bus.SetInput(1, 49248, k.q);
        bus.SetInput(1, 49249, k.pf);
        EXPECT_EQ(Read("ReadGroup_TotalPower"), 0);
        EXPECT_EQ(TextOf("Label_Q_Sum"), k.qText) << k.polarity << "/" << k.q;
        EXPECT_EQ(TextOf("Label_PowerFactor"), k.pfText) << k.polarity << "/" << k.pf;
    }
}

TEST_F(MeasureReaders, InputCurrentEmptiedEvenWhenThePowerReplyIsUnusable)
{
    ShowOnly({"Group_TotalPower", "Group_GetAC1"});
    SetLabelText(Named<QLabel>("Label_TotalInputCurrent"), QStringLiteral("3.00A"), ColourBlue);
    bus.SetFault(1, Once(sim::FaultKind::Exception));
    EXPECT_EQ(Read("ReadGroup_TotalPower"), 0);
    ExpectTexts({{"Label_TotalInputPower", "??"}, {"Label_TotalInputCurrent", ""}, {"Label_Q_Sum", "Cap 50 Var"}});
}

TEST_F(MeasureReaders, HiddenGroupsSendNothing)
{
    ShowOnly({"Group_GetDC5"});
    for (const char* reader : {"ReadGroup_StringCurr", "ReadGroup_StringCurr2", "ReadGroup_GetVbus",
                               "ReadGroup_GetTotalBus", "ReadGroup_OutputPower", "ReadGroup_Temper1",
                               "ReadGroup_Temper2", "ReadGroup_TotalPower"})
        EXPECT_EQ(Read(reader), 0) << reader;
    EXPECT_TRUE(bus.Requests().empty());
    // A pending command also holds them back.
    ShowOnly({"Group_TotalPower"});
    Link().PendingCommand.PendingAction = 5;
    EXPECT_EQ(Read("ReadGroup_TotalPower"), 0);
    EXPECT_TRUE(bus.Requests().empty());
    // Cleared again so the link ends the test with no pending command.
    Link().PendingCommand.PendingAction = 0;
}

}  // namespace
