/*
 * Checks the shell's constant text tables: the English event names, the six Japanese fault, error
 * and warning tables, and the counter names. EventLabel rebuilds, from its index alone, the label
 * that each English entry must start with. The Japanese labels come from each table's prefix. Spot
 * cases then pin exact texts, including empty entries and irregular spacing, and two tests reach
 * the tables through EventCodeText and JapanEventText.
 */
#include "shell/ConstTables.h"

#include "core/Myfunc.h"

#include <QString>
#include <gtest/gtest.h>

#include <span>

namespace {

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Label of an English event: kind letter, two digits at least, hyphen.
QString EventLabel(int index)
{
    // Indexes 1–128 are F01–F128 and 129–175 are E01–E47. Indexes 176–208 continue the faults as
    // F129–F161, and the rest are W; for example 176 gives "F129-" and 209 gives "W01-".
    if (index <= 128)
        return QStringLiteral("F%1-").arg(index, 2, 10, QLatin1Char('0'));
    if (index <= 175)
        return QStringLiteral("E%1-").arg(index - 128, 2, 10, QLatin1Char('0'));
    if (index <= 208)
        return QStringLiteral("F%1-").arg(index - 47, 2, 10, QLatin1Char('0'));
    return QStringLiteral("W%1-").arg(index - 208, 2, 10, QLatin1Char('0'));
}

TEST(ConstTables, EveryEnglishEntryStartsWithItsLabel)
{
    // Entry 0 is empty, so the loop starts at index 1.
    EXPECT_EQ(Text(EventNameTable[0]), QString());
    for (int i = 1; i < EventNameCount; ++i) {
        const QString text = Text(EventNameTable[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(text.startsWith(EventLabel(i))) << i << ' ' << text.toStdString();
    }
}

TEST(ConstTables, EveryJapaneseEntryStartsWithItsLabel)
{
    const struct {
        std::span<const char* const> table;
        const char* prefix;
        int size;
    } tables[] = {
        {JapanFaultTextsG, "G_F", 113}, {JapanErrorTextsG, "G_E", 35}, {JapanWarningTextsG, "G_W", 30},
        {JapanFaultTextsS, "S_F", 113}, {JapanErrorTextsS, "S_E", 35}, {JapanWarningTextsS, "S_W", 30},
    };
    for (const auto& t : tables) {
        // ASSERT ends the test if a table has another length, before any of its entries are
        // indexed.
        ASSERT_EQ(static_cast<int>(t.table.size()), t.size) << t.prefix;
        for (int i = 0; i < t.size; ++i) {
            // Japanese labels carry a blank after the hyphen, e.g. "G_F01- "; English labels have
            // none.
            const QString label = QString::fromLatin1(t.prefix) + QStringLiteral("%1- ").arg(i + 1, 2, 10, QLatin1Char('0'));
            const QString text = Text(t.table[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(text.startsWith(label)) << t.prefix << i << ' ' << text.toStdString();
        }
    }
}

TEST(ConstTables, EventTextsAsShown)
{
    const struct {
        int index;
        const char* expected;
    } cases[] = {
        {0, ""},
        {10, "F10-Inveter Temp Fault"}, // spelling kept
        {49, "F49--"},
        {115, "F115-Hard Export Limit"},
        {116, "F116-"},
        {125, "F125- VSG COMM. Fault"},
        {128, "F128-"},
        {129, "E01- AC Freq High"},
        {159, "E31- DC  Voltage High"}, // double blank
        {164, "E36- Remote OFF"},
        {175, "E47-"},
        {176, "F129-EVPS Temperature High"},
        {198, "F151-EV Voltae Low"},
        {208, "F161-"},
        {209, "W01-DC  Voltage Low"},
        {240, "W32-DC SW Fault 2"},
        {255, "W47-"},
        {256, "W48-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(EventNameTable[static_cast<std::size_t>(c.index)]), Text(c.expected)) << c.index;

    // Through the lookup: the low byte of an event word never reaches W48.
    EXPECT_EQ(EventCodeText(0, 255), QStringLiteral("W47-"));
    // A first argument of 255 gives an S-prefixed text for the same table entry as index 49.
    EXPECT_EQ(EventCodeText(255, 49), QStringLiteral("SF49--"));
}

TEST(ConstTables, JapaneseTextsAsShown)
{
    const struct {
        std::uint16_t code;
        const char* expected;
    } cases[] = {
        {1, "G_F01- 直流分検出"},
        {2, "G_F02- "},
        {15, "G_F15- ADC 1フィードバック信号異常"},
        {22, "G_F22- Internal COMM. Fault(RED)"},
        {55, "G_F55- 温度センサのオープン、ショート"},
        {74, "G_F74- 外部通信異"},
        {78, "G_F78- 逆電力（RPR）"},
        {133, "G_E05- 単独運転 能動的方式検出-2"},
        {134, "G_E06- "},
        {158, "G_E30- 太陽電池過電圧〈連係〉"},
        {232, "G_W24- 主幹負荷計測異常"},
        {0xFF01, "S_F01- "},
        {0xFF25, "S_F37- 出力過電流"},
        {0xFF47, "S_F71- "},
        {0xFF48, "S_F72- "},
        {0xFF69, "S_F105- Relay Fail"},
        {0xFF71, "S_F113- 蓄電池寿命"},
        {0xFF9E, "S_E30- 太陽電池過電圧〈自立〉"},
        {0xFFE4, "S_W20- 自立運転操作警告"},
        {0xFFEB, "S_W27- 蓄電池充放電抑制"},
    };
    // Codes below 0xFF00 read the G tables and codes with 0xFF in the high byte read the S tables.
    // The low byte is split like the English index: 133 − 128 = 5 gives G_E05, and 0xFFE4 is 228,
    // so 228 − 208 = 20 gives S_W20.
    for (const auto& c : cases)
        EXPECT_EQ(JapanEventText(c.code), Text(c.expected)) << std::hex << c.code;
}

TEST(ConstTables, CounterNames)
{
    const struct {
        int counter;
        const char* expected;
    } cases[] = {
        {0, "0: OOCP_Counter"},      {3, "3: DiffIac_Counter"},      {9, "9: IodcTotal_Counter"},
        {10, "10 :F13_Counter"},     {11, "11: F26_Counter"},        {20, "20: AC_Relay_Reserved"},
        {23, "23: Reserved5_Counter"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(CounterNameTable[static_cast<std::size_t>(c.counter)]), Text(c.expected));
    for (int i = 0; i < CounterNameCount; ++i)
        EXPECT_TRUE(Text(CounterNameTable[static_cast<std::size_t>(i)]).startsWith(QString::number(i)));
}

} // namespace
