#pragma once

// The long fixed waits of the program, in milliseconds. The running program
// uses the defaults; tests shorten them through Timings::Current().
struct Timings {
    int WifiReceiveTimeoutMs = 6000;   // inverter access point
    int BleReceiveTimeoutMs = 6000;    // local bridge program
    int PlcReceiveTimeoutMs = 1000;    // power-line gateway on the network
    int ExceptionRetryWaitMs = 1000;   // before a serial exchange is run again
    int NetExchangeWaitMs = 200;       // after every exchange over the access point or a gateway's network
    int RetryWaitMs = 200;             // between the tries of a request that is retried
    int BridgeStartWaitMs = 1000;      // after the bridge program was started
    int BridgePollWaitMs = 500;        // between readiness polls of the bridge
    int CommandWaitMs = 500;           // the half-second pauses of the command sequences and of the
                                       // handlers that pause after queuing
    int AutoIdCollectMs = 3000;        // answers to the Auto ID query
    int AutoIdRetryWaitMs = 500;       // before an unacknowledged ID is sent again
    int AutoIdAckWaitMs = 200;         // for an inverter's acknowledgement of its new ID
    int StringEnableWaitMs = 2000;     // before the string-current enable is saved
    int FileRetryWaitMs = 2000;        // before a log file that could not be opened is tried again
    int ReportRetryWaitMs = 1000;      // before a Set Country row of the ID report is tried again
    int GridSettingPauseMs = 200;      // after each register of a grid-settings save or apply
    int UncheckedWritePauseMs = 1000;  // more after an applied write that is not read back
    int SerialTurnWaitMs = 30;         // before every request on a serial line
    int SerialPollMs = 40;             // between looks for a serial reply (its time-out stays the same)
    int SerialReplyUnitMs = 40;        // a serial reply's time-out: 4, 6 or 10 of these by its length
    int SerialFrameGapMs = 40;         // the quiet after the last byte heard that ends a late reply
    int ScanTurnWaitMs = 50;           // before each frame of the ID scan
    int ScanAnswerWaitMs = 200;        // the ID scan's answer window
    int ErrorPageWaitMs = 200;         // after an error counter is chosen, before its total is read
    int ClockReadBackWaitMs = 200;     // after an inverter's clock was set, before it is read back
    // Commissioning, the spreadsheet exports, the IV-curve run and the meter files.
    int AutoIdSetIdWaitMs = 1000;    // after the IDs were set, before the country list is read
    int CountryReadBackWaitMs = 250; // after an inverter's country was written, before it is read back
    int ExportSelectPauseMs = 500;   // after each counter and error-record selection
    int ExportRetryWaitMs = 200;     // after a selection or read that got no usable reply
    int IvCurveStartWaitMs = 5000;   // after the IV-curve scan was started
    int IvCurvePollWaitMs = 1000;    // between two status reads of the scan
    int MeterEchoWaitMs = 500;       // between two reads of the meter's day echo
    int RatingStepWaitMs = 500;      // the longer pauses of the apparent-power rating change
    int RatingStepShortWaitMs = 200; // its two shorter pauses
    int RatingStepLastWaitMs = 250;  // its pause after the last write, before the rating is read back
    int TestPageWaitMs = 1000;         // each of the three waits after a test page is chosen
    // The polling loop and the command cases it runs.
    int PollCycleWaitMs = 10;      // after each cycle's readers, before its queued command
    int SequencePauseMs = 200;     // the pauses between the writes of the fixed command sequences
    int StringSwitchWaitMs = 200;  // after a string's switch was written
    int FanSettingWaitMs = 250;    // after the fan setting is written, and after it is applied

    static Timings& Current();
};
