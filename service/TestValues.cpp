// Raw ADC counts and test values: read-only service groups.
#include "service/TestValues.h"

#include "core/Delay.h"
#include "core/Modbus.h"
#include "core/Registers.h"
#include "platform/GroupPanel.h"
#include "platform/Timings.h"
#include "shell/Binder.h"
#include "shell/Wiring.h"

#include <array>
#include <memory>
#include <vector>

namespace service {

// Keeps the hundreds and subtracts 100 - page, so the value ends in the page number. 1234 with
// page 6 gives 1200 - 94 = 1106, and 2500 with page 47 gives 2447. Values below 100 give -1.
int TestPageValue(int value, int page)
{
    if (value < 100)
        return -1;
    return value / 100 * 100 - (100 - page);
}

namespace {

// One measuring channel: its page code and the labels of its words (null: not shown).
struct AdcBlock {
    std::uint16_t page;
    std::uint16_t count;
    std::array<QLabel*, 4> labels{};
};

// The page codes are 0 to 2 for the outputs (four words) and 16 to 18 for their Vout words (first
// and fourth shown). Inputs use 48 to 59 (three words), and the P and N buses use 64 and 65 (one
// word each).
std::vector<AdcBlock> BindAdc(Binder& bind)
{
    std::vector<AdcBlock> blocks;
    const auto label = [&](const QString& name) { return bind.Label(name); };
    for (int n = 1; n <= 3; ++n) {
        const QString o = QStringLiteral("Label_Output%1Adc").arg(n);
        blocks.push_back({static_cast<std::uint16_t>(n - 1),
                          4,
                          {label(o + QStringLiteral("Volt")), label(o + QStringLiteral("Curr")),
                           label(o + QStringLiteral("Power")), label(o + QStringLiteral("VRed"))}});
    }
    for (int n = 1; n <= 3; ++n) {
        const QString o = QStringLiteral("Label_Output%1Adc").arg(n);
        blocks.push_back({static_cast<std::uint16_t>(15 + n),
                          4,
                          {label(o + QStringLiteral("Vout")), nullptr, nullptr, label(o + QStringLiteral("VoutRed"))}});
    }
    for (int n = 1; n <= 12; ++n) {
        const QString i = QStringLiteral("Label_Input%1Adc").arg(n);
        blocks.push_back({static_cast<std::uint16_t>(47 + n),
                          3,
                          {label(i + QStringLiteral("Volt")), label(i + QStringLiteral("Curr")),
                           label(i + QStringLiteral("Power")), nullptr}});
    }
    blocks.push_back({64, 1, {label(QStringLiteral("Label_PbusAdcVolt"))}});
    blocks.push_back({65, 1, {label(QStringLiteral("Label_NbusAdcVolt"))}});
    return blocks;
}

// Repair mode is switched on only when its coil reply is OK and reads other than 1. Each block
// then writes its page code and reads its raw words, and a reply that is not OK skips only that
// block.
int ReadAdc(Modbus& link, const std::vector<AdcBlock>& blocks)
{
    if (link.Request(CoilRepairMode, 1, FcReadCoils) != 0)
        return 1;
    if (link.ReplyOk(FcReadCoils) && link.ReplyData()[0] != 1 && link.Request(CoilRepairMode, 0xFF00, FcWriteCoil) != 0)
        return 1;
    for (const AdcBlock& block : blocks) {
        if (link.Request(RegMeasurementPageSelect, block.page, FcWriteRegister) != 0)
            return 1;
        if (link.Request(RegMeasurementRaw, block.count, FcReadInput) != 0)
            return 1;
        if (!link.ReplyOk(FcReadInput))
            continue;
        for (int w = 0; w < block.count; ++w)
            Show(block.labels[static_cast<std::size_t>(w)], QString::number(link.ReplyWord(w)));
    }
    return 0;
}

using Labels = std::vector<QLabel*>;

// Twelve signed words of the last reply into the labels.
void ShowSigned(const Modbus& link, const Labels& labels, std::size_t first = 0)
{
    // Stops at twelve words or at the end of the labels, whichever comes first. Each word is shown
    // as a signed 16-bit value.
    for (std::size_t k = 0; k < 12 && first + k < labels.size(); ++k)
        Show(labels[first + k], QString::number(static_cast<std::int16_t>(link.ReplyWord(static_cast<int>(k)))));
}

// The max-power register, or -1 without a usable reply (-2: the transport failed).
int ReadMaxPower(Modbus& link)
{
    if (link.Request(RegMaxPower, 1, FcReadHolding) != 0)
        return -2;
    return link.ReplyOk(FcReadHolding) ? link.ReplyWord(0) : -1;
}

// Waits three times the configured page wait, handling messages in between, so the inverter can
// switch to the new page.
void WaitForPage()
{
    for (int k = 0; k < 3; ++k)
        DelayWithMessages(Timings::Current().TestPageWaitMs);
}

// The fallback registers are read only when the window's reply is not OK. A transport failure at
// either read returns 1.
int ReadTestValue(Modbus& link, const Labels& window, const Labels& fallback)
{
    if (link.Request(RegTestValueWindow, 12, FcReadInput) != 0)
        return 1;
    if (link.ReplyOk(FcReadInput)) {
        ShowSigned(link, window);
        return 0;
    }
    if (link.Request(RegTestValueFallback, 12, FcReadInput) != 0)
        return 1;
    if (link.ReplyOk(FcReadInput))
        ShowSigned(link, fallback);
    return 0;
}

// Page 6 is chosen when the register does not end in 06, read, and the
// register's value put back.
int ReadPage6(Modbus& link, const Labels& labels)
{
    const int v = ReadMaxPower(link);
    if (v == -2)
        return 1;
    // No page is written when the register is unreadable, below 100 or already ends in 06. The
    // window is then read as it stands and nothing is restored.
    const int page = v >= 0 && v % 100 != 6 ? TestPageValue(v, 6) : -1;
    if (page >= 0 && link.Request(RegMaxPower, static_cast<std::uint16_t>(page), FcWriteRegister) != 0)
        return 1;
    if (link.Request(RegTestValueWindow, 12, FcReadInput) != 0)
        return 1;
    if (link.ReplyOk(FcReadInput))
        ShowSigned(link, labels);
    // Writes the register's original value back after the read.
    if (page >= 0 && link.Request(RegMaxPower, static_cast<std::uint16_t>(v), FcWriteRegister) != 0)
        return 1;
    return 0;
}

// Reads pages 47 and 48 one after the other into the 24 labels, twelve labels per page. For b =
// 2500 it writes 2447, then 2448, and finally writes 2500 back.
int ReadSpecify(Modbus& link, const Labels& labels)
{
    const int b = ReadMaxPower(link);
    if (b == -2)
        return 1;
    // Below 100 there is no page value: the window is read as it stands.
    const bool paging = b >= 100;
    for (int half = 0; half < 2; ++half) {
        if (paging) {
            const int page = TestPageValue(b, half == 0 ? 47 : 48);
            if (link.Request(RegMaxPower, static_cast<std::uint16_t>(page), FcWriteRegister) != 0)
                return 1;
            WaitForPage();
        }
        if (link.Request(RegTestValueWindow, 12, FcReadInput) != 0)
            return 1;
        if (link.ReplyOk(FcReadInput))
            ShowSigned(link, labels, half == 0 ? 0 : 12);
    }
    // Restores the value read at the start, only when a page was written.
    if (paging && link.Request(RegMaxPower, static_cast<std::uint16_t>(b), FcWriteRegister) != 0)
        return 1;
    return 0;
}

}  // namespace

void RegisterTestValues(Wiring& wiring, Binder& bind)
{
    // Each group's labels once its panel has made them.
    GroupPanel* adcPanel = bind.Group("Group_ADC");
    std::shared_ptr<const std::vector<AdcBlock>> adc = BindWhenMade<std::vector<AdcBlock>>(bind, adcPanel, BindAdc);
    // The reader uses the block list that BindAdc built when the ADC panel made its labels.
    wiring.AddReader({"ReadGroup_ADC", {adcPanel}, QStringLiteral("ADC..."), [adc](ReaderContext& ctx) {
                          return ReadAdc(ctx.link, *adc);
                      }});

    // Each call returns a shared list filled once the panel makes its labels, from the name
    // pattern and the count.
    const auto labels = [&bind](const QWidget* panel, const char* pattern, int count, int digits = 0) {
        return std::shared_ptr<const Labels>(BindWhenMade<Labels>(
            bind, panel, [pattern, count, digits](Binder& b) { return b.Labels(pattern, count, 0, digits); }));
    };
    GroupPanel* testPanel = bind.Group("Group_TestValue");
    const auto window = labels(testPanel, "Label_TestValN%1", 12);
    const auto fallback = labels(testPanel, "Label_TestVal%1", 12);
    wiring.AddReader({"ReadGroup_TestValue", {testPanel}, QStringLiteral("Test Value..."),
                      [window, fallback](ReaderContext& ctx) { return ReadTestValue(ctx.link, *window, *fallback); }});

    GroupPanel* page6Panel = bind.Group("Group_TestValuePage6");
    const auto page6 = labels(page6Panel, "Label_TestVal6_%1", 12);
    wiring.AddReader({"ReadGroup_TestValuePage6", {page6Panel}, QStringLiteral("Test Value 6..."),
                      [page6](ReaderContext& ctx) { return ReadPage6(ctx.link, *page6); }});

    GroupPanel* fixedPanel = bind.Group("Group_TestValueSpecify");
    const auto fixed = labels(fixedPanel, "Label_TestValFix%1", 24, 2);
    wiring.AddReader({"ReadGroup_TestValueSpecify", {fixedPanel}, QStringLiteral("Test Val sp..."),
                      [fixed](ReaderContext& ctx) { return ReadSpecify(ctx.link, *fixed); }});
}

}  // namespace service
