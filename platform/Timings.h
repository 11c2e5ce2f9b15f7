#pragma once

// The long fixed waits of the program, in milliseconds. The running program
// uses the defaults; tests shorten them through Timings::Current().
struct Timings {
    int WifiReceiveTimeoutMs = 6000;   // inverter access point
    int BleReceiveTimeoutMs = 6000;    // local bridge program
    int PlcReceiveTimeoutMs = 1000;    // power-line gateway on the network
    int ExceptionRetryWaitMs = 1000;   // before a serial exchange is run again
    int BridgeStartWaitMs = 1000;      // after the bridge program was started
    int BridgePollWaitMs = 500;        // between readiness polls of the bridge
    int CommandWaitMs = 500;           // the half-second pauses of the command sequences
    int AutoIdCollectMs = 3000;        // answers to the Auto ID query
    int AutoIdRetryWaitMs = 500;       // before an unacknowledged ID is sent again
    int StringEnableWaitMs = 2000;     // before the string-current enable is saved
    int FileRetryWaitMs = 2000;        // before a log file that could not be opened is tried again
    int GridSettingPauseMs = 200;      // after each register of a grid-settings save or apply
    int UncheckedWritePauseMs = 1000;  // more after an applied write that is not read back
    int TestPageWaitMs = 1000;         // each of the three waits after a test page is chosen

    static Timings& Current();
};
