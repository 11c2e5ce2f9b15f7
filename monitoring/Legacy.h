#pragma once

// Readers not yet moved onto ReaderContext: they check their own entry
// conditions and find their labels by name. Removed once every family has moved.

#include <QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

class Modbus;
class QWidget;
class Wiring;

using ReaderFn = std::function<int(Modbus& link, std::uint8_t stop)>;

int ReaderGate(Modbus& link, std::uint8_t stop, std::initializer_list<const QWidget*> panels, const QString& title);
void SetReader(const std::string& name, ReaderFn reader);
// Moves the readers set so far into the wiring.
void MoveLegacyReaders(Wiring& wiring);
