// The waits the program ships with, against the lengths the system gives them:
// tests shorten the waits, so a changed production wait shows only here.
#include "platform/Timings.h"
#include "upgrade/UpgradeTimings.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// A wait of the timings `T` and the length it ships with.
template <typename T>
struct Shipped {
    const char* wait;
    // A pointer to an int member of T, so one table shape checks any timings struct.
    int T::*member;
    // The shipped length in milliseconds; for PacketPacePercent it is a percentage.
    int value;
};

// N comes from the array, so a table gets all its rows checked however many it holds.
template <typename T, std::size_t N>
void ExpectShipped(const Shipped<T> (&waits)[N])
{
    // Value-initialized, so each member holds its default member initializer, the length the
    // program ships with and not one a test has shortened.
    const T shipped{};
    for (const auto& w : waits)
        EXPECT_EQ(shipped.*w.member, w.value) << w.wait;
}

}  // namespace

TEST(ShippedTimings, EveryWaitHasItsOwnLength)
{
    // The size check after the table holds only while Timings has nothing but int members and no
    // padding: with a 4-byte int, these 40 rows make 160 bytes, and any new member grows the size
    // and fails the check until it gets a row.
    const Shipped<Timings> waits[] = {
        {"receive time-out, access point", &Timings::WifiReceiveTimeoutMs, 6000},
        {"receive time-out, bridge program", &Timings::BleReceiveTimeoutMs, 6000},
        {"receive time-out, gateway", &Timings::PlcReceiveTimeoutMs, 1000},
        {"before the exception retry", &Timings::ExceptionRetryWaitMs, 1000},
        {"after a Wi-Fi or gateway exchange", &Timings::NetExchangeWaitMs, 200},
        {"between retries", &Timings::RetryWaitMs, 200},
        {"after the bridge program was started", &Timings::BridgeStartWaitMs, 1000},
        {"between readiness polls of the bridge", &Timings::BridgePollWaitMs, 500},
        {"the command sequences' half second", &Timings::CommandWaitMs, 500},
        {"Auto ID answer collection", &Timings::AutoIdCollectMs, 3000},
        {"before an unacknowledged ID is sent again", &Timings::AutoIdRetryWaitMs, 500},
        {"for the acknowledgement of a new ID", &Timings::AutoIdAckWaitMs, 200},
        {"before the string-current enable is saved", &Timings::StringEnableWaitMs, 2000},
        {"before a log file is opened again", &Timings::FileRetryWaitMs, 2000},
        {"before a Set Country report row is tried again", &Timings::ReportRetryWaitMs, 1000},
        {"after each grid-settings register", &Timings::GridSettingPauseMs, 200},
        {"more after a \"*\" grid-settings write", &Timings::UncheckedWritePauseMs, 1000},
        {"before a serial request", &Timings::SerialTurnWaitMs, 30},
        {"between looks for a serial reply", &Timings::SerialPollMs, 40},
        {"a unit of the serial reply time-out", &Timings::SerialReplyUnitMs, 40},
        {"the quiet that ends a late serial reply", &Timings::SerialFrameGapMs, 40},
        {"before an ID scan frame", &Timings::ScanTurnWaitMs, 50},
        {"ID scan answer window", &Timings::ScanAnswerWaitMs, 200},
        {"after an error counter is chosen", &Timings::ErrorPageWaitMs, 200},
        {"before an inverter's clock is read back", &Timings::ClockReadBackWaitMs, 200},
        {"after the IDs were set", &Timings::AutoIdSetIdWaitMs, 1000},
        {"before a country is read back", &Timings::CountryReadBackWaitMs, 250},
        {"after an export selection", &Timings::ExportSelectPauseMs, 500},
        {"after an export try without a reply", &Timings::ExportRetryWaitMs, 200},
        {"after the IV-curve scan was started", &Timings::IvCurveStartWaitMs, 5000},
        {"between IV-curve status reads", &Timings::IvCurvePollWaitMs, 1000},
        {"between reads of the meter's day echo", &Timings::MeterEchoWaitMs, 500},
        {"the rating change's longer pauses", &Timings::RatingStepWaitMs, 500},
        {"the rating change's shorter pauses", &Timings::RatingStepShortWaitMs, 200},
        {"before the rating is read back", &Timings::RatingStepLastWaitMs, 250},
        {"each wait after a test page is chosen", &Timings::TestPageWaitMs, 1000},
        {"after a polling cycle's readers", &Timings::PollCycleWaitMs, 10},
        {"between the writes of a command sequence", &Timings::SequencePauseMs, 200},
        {"after a string's switch was written", &Timings::StringSwitchWaitMs, 200},
        {"after the fan setting is written and applied", &Timings::FanSettingWaitMs, 250},
    };
    // Each mismatch is reported with the row's wait text, so the failing length is named.
    ExpectShipped(waits);
    // Every wait of the timings has its row above.
    EXPECT_EQ(sizeof(Timings), std::size(waits) * sizeof(int));
}

TEST(ShippedTimings, TheUpgradesSerialExchangesAndPacketsKeepTheirLengths)
{
    // No size check follows this table, so a member added to UpgradeTimings without a row is not
    // caught here.
    const Shipped<UpgradeTimings> waits[] = {
        {"before a try of a service exchange", &UpgradeTimings::ExchangeTurnMs, 30},
        {"more before a repeated try, per try before it", &UpgradeTimings::ExchangeRetryStepMs, 50},
        {"after a bad reply of the device reading", &UpgradeTimings::BadReplyWaitMs, 200},
        {"the gap after a serial packet, per cent", &UpgradeTimings::PacketPacePercent, 100},
    };
    // The same comparison against a value-initialized UpgradeTimings; its percentage row is
    // compared like the millisecond ones.
    ExpectShipped(waits);
}
