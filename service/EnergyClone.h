#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include <QString>

class Binder;
class Modbus;
class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class Wiring;
struct CommandContext;
struct PendingCommandRecord;

namespace service {

// One inverter's energy record as read for the copy: every word as the
// inverter holds it, and whether every page of it came in whole.
struct EnergyRecord {
    std::array<std::uint16_t, 732> DailyEnergyHistory{};
    std::array<std::uint16_t, 240> MonthlyEnergyHistory{};
    std::array<std::uint16_t, 4> SavedLifetimeEnergy{};
    std::array<std::uint16_t, 7> SavedSerialWords{};
    bool complete = false;
};

// The copy takes a register write (a page select, a word written back) only
// when the last reply is the echo of the register and of the value: an echo
// of the register with another value is refused.
bool WriteEchoed(const Modbus& link, std::int32_t reg, std::uint16_t value);

// The copy of an inverter's energy history onto another: the Read and Write
// buttons, the two commands and the record held between them.
class EnergyClone {
public:
    EnergyClone(Binder& bind, PendingCommandRecord& pending);

    void Register(Wiring& wiring);

    // The two commands: 1 when a request failed at the transport.
    int Read(CommandContext& c);
    int Write(CommandContext& c);

    const EnergyRecord& Record() const { return record_; }

private:
    // Stopped: the read or the write-back ended here, and the user was told why.
    enum class Step { Done, Transport, Stopped };

    void Queue(std::int32_t action);
    // Read again; Write only with a whole record.
    void JobEnded();
    // A request of the read that failed: Stopped (said) when the user stopped the run.
    Step ReadFailed(CommandContext& c);
    Step SelectPage(CommandContext& c, std::int32_t selector, std::uint16_t page, const QString& what);
    Step ReadPages(CommandContext& c, bool daily);
    Step ReadBlock(CommandContext& c, std::int32_t reg, std::uint8_t function, std::uint16_t* words, int count,
                   const QString& what);
    Step WritePages(CommandContext& c, bool daily);
    Step WriteWord(CommandContext& c, std::int32_t reg, std::uint16_t value);
    void Show(const QString& text);
    void Log(const QString& text);

    PendingCommandRecord& pending_;
    QAbstractButton* read_;
    QAbstractButton* write_;
    QLabel* progress_;
    QPlainTextEdit* log_;
    EnergyRecord record_;
    bool queued_ = false;
};

}  // namespace service
