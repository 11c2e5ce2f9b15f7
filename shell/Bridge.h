#pragma once

#include <QString>
#include <QStringList>

// The bridge program of the BLE transport lies in the program's folder; it is
// started only from there, and only when its SHA-256 digest is the expected one.
// Empty when the [Network] BridgeProgram setting is not a bare file name.
QString BridgeProgramPath();
// The digest of the bridge built together with the program (set at start-up).
void SetBuiltBridgeDigest(const QString& sha256Hex);
// The digest the file at path must have: the setting, else the built one.
QString ExpectedBridgeDigest();
bool BridgeProgramVerified(const QString& path);

// The arguments the bridge program is started with: this program as its owner
// (the bridge ends with it), the [Network] address it listens on and, when
// set, the [Bridge] target it relays to and its idle time.
QStringList BridgeProgramArguments();
