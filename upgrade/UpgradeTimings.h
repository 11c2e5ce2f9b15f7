#pragma once

// The long fixed waits of a firmware upgrade, in milliseconds. The program
// uses the defaults; tests shorten them through UpgradeTimings::Current().
struct UpgradeTimings {
    int StepGapMs = 5000;        // between the steps of a procedure
    int BeforeDoneMs = 2000;     // after the bank close
    int ModeTwoFailMs = 2000;    // after a failed bootloader entry, mode 2
    int ProcessorFailMs = 2000;  // after a failed processor selection
    int ProcessorPollMs = 1000;  // many inverters: the reads of the processor acknowledge
    int ProcessorPolls = 60;
    int BankReplyMs = 4000;         // the read window of the bank selection
    int BankFailMs = 6000;          // after a failed bank selection
    int EndOfTableMs = 5000;        // after the last packet, before the last retry check
    int RetryRewindMs = 500;        // before the stream goes back to a row
    int BootAttemptFailMs = 20000;  // after a failed attempt of the boot procedure
    int ProgressRoundMs = 3000;     // between progress queries
    int ProgressRounds = 400;
    int VersionWaitMs = 5000;      // three of them before the version check
    int VersionRetryWaitMs = 300;  // between the tries of the version check
    int VersionTries = 20;         // tries of the version check, cycling four speeds
    int ProbeWaitMs = 500;         // between the reads of the line probe
    int ProbeReads = 20;
    int ProbeReadsDesign = 4;
    int TcpRetryWaitMs = 2000;  // after a failed attempt over TCP
    int ReplyWindowPercent = 100;  // the serial exchanges' reply windows, in per cent of their length
    int ExchangeTurnMs = 30;       // before every try of a service exchange on a serial line
    int ExchangeRetryStepMs = 50;  // more before a repeated try, once for each try before it
    int BadReplyWaitMs = 200;      // after a bad reply of the device reading, before its next try
    int PacketPacePercent = 100;   // the gap after each packet on a serial line, in per cent

    // A serial exchange's reply window of `ms` milliseconds, as the timings scale it.
    int ReplyWindow(int ms) const { return ms * ReplyWindowPercent / 100; }

    // Over TCP (access point, bridge).
    int NetReplyMs = 5000;            // reply limit of a step
    int NetProcessorReplyMs = 15000;  // reply limit of the processor selection
    int NetProgressReplyMs = 1000;    // reply limit of a progress query
    int NetEntryWaitWifiMs = 2000;    // after the bootloader entry, access point
    int NetRoundMs = 1000;            // between progress queries
    int NetBankRounds = 100;          // progress queries after the bank selection
    int NetInternalRounds = 1200;     // progress queries of the internal procedure
    int NetResendWaitMs = 3000;       // before a packet is sent again
    int NetSwitchWaitMs = 2000;       // after the bridge's transfer switch is on
    int NetRestartWaitMs = 1000;      // before the bridge's stream goes back to a row
    int NetEndOfTableMs = 1000;       // after the last packet to the bridge, before the last retry check
    int NetReconnectWaitMs = 200;     // after a reconnect before the step is tried again
    int NetResendReconnectMs = 500;   // after a reconnect before a packet is sent again
    int NetBridgePacePercent = 100;   // the gap after each packet to the bridge, in per cent

    // The gap after a packet of `size` bytes to the bridge.
    int NetBridgeGap(int size) const { return ((size * 10000 + 120000) / 9600 + 120) * NetBridgePacePercent / 100; }

    static UpgradeTimings& Current();
};
