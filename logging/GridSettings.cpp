/*
 * Saves and applies inverter grid settings over a Modbus link, using CSV files. The save reads
 * each entry of profile/ConfigModel.csv from every found inverter and rewrites the whole output
 * file after each inverter. The apply decodes an uploaded file and parses every line into a
 * Setting with ParseSetting before anything is sent. It then takes the settings in file order and
 * sends each one to every inverter in turn: read the register, write only when it differs, and
 * read it back unless the name starts with '*'. Both return a GridSettingsResult whose message
 * says how far the run got when a stop, a silent inverter or a bad reply ends it early.
 */
#include "logging/GridSettings.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "core/Registers.h"
#include "logging/LogFiles.h"
#include "platform/Captions.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Timings.h"
#include "shell/Modes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <optional>

namespace {

// The serial number takes 7 input registers (14 bytes), fetched in one request and walked byte by
// byte by SerialNumberText.
constexpr std::uint16_t SerialNumberWords = 7;
// The save reads registers up to 65535, while an uploaded line may name one up to 65536. Model
// entries outside 1..65535 are saved with their own value text.
constexpr std::int32_t LastSavedRegister = 65535;
constexpr std::int32_t LastAppliedRegister = 65536;
// An upload value may be given signed (-32768..-1) or unsigned (0..65535). ParseSetting keeps its
// low 16 bits, so -1 becomes 0xFFFF.
constexpr long long LowestValue = -32768;
constexpr long long HighestValue = 65535;
// In a bit-test pattern, bit 15 says whether the selected bit must be set (1) or clear (0), and
// bits 0 to 14 select the bit.
constexpr std::uint16_t ExpectedStateBit = 0x8000;

// The serial number of a reply: its 14 bytes, keeping only "0" to "Z".
QString SerialNumberText(const Modbus& link)
{
    QString serial;
    for (int i = 0; i < 2 * SerialNumberWords; ++i) {
        // Bytes outside 0x30..0x5A, such as spaces or zero padding, are dropped, so the text can
        // be shorter than 14 characters.
        const std::uint8_t c = link.ReplyData()[i];
        if (c >= 0x30 && c <= 0x5A)
            serial += QLatin1Char(static_cast<char>(c));
    }
    return serial;
}

// A whole number: an optional sign and decimal digits, with no fraction or a
// fraction of zeros only ("23000.00", as the save writes it).
std::optional<long long> WholeNumber(const QString& text)
{
    // Twelve digits at most keep the number within long long. "23000." and "23000.00" match;
    // "23000.5" does not.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,12}(\\.0*)?$"));
    const QString t = text.trimmed();
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    // Only the part before the point is converted: "-12.000" gives -12.
    return t.section(QLatin1Char('.'), 0, 0).toLongLong();
}

// Why a value text is no whole number.
QString NotWhole(const QString& what, const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]*\\.[0-9]+$"));
    // Empty text gives "no value", "1.5" is reported as no whole number, and anything else, such
    // as "abc", as no number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("no %1").arg(what);
    if (decimal.match(text.trimmed()).hasMatch())
        return QStringLiteral("the %1 \"%2\" is no whole number").arg(what, text);
    return QStringLiteral("the %1 \"%2\" is no number").arg(what, text);
}

// What an inverter gave for a request of `function` whose reply is unusable.
QString Answered(const Modbus& link, std::uint8_t function)
{
    if (link.ReplyLength == 0)
        return CaptionLanguage::Text(QStringLiteral("no reply"));
    // A Modbus exception reply echoes the function with its high bit set (0x03 becomes 0x83) and
    // carries the exception code in byte 2. The code is shown as two upper-case hex digits, e.g. 2
    // as "02".
    if (link.ReplyValid == 1 && link.ReplyFunctionCode() == (function | 0x80))
        return CaptionLanguage::Text(QStringLiteral("exception %1"))
            .arg(QString::number(link.ReplyBuffer[2], 16).toUpper().rightJustified(2, QLatin1Char('0')));
    return CaptionLanguage::Text(QStringLiteral("a reply that is corrupt or not the answer to the request"));
}

// One line of an uploaded file, as applied to every inverter.
struct Setting {
    QString name;
    // 1 to 65536, as ParseSetting checks.
    std::int32_t reg = 0;
    std::uint16_t value = 0;  // the value, or the pattern of a bit test
    bool bitTest = false;
    // False when the line's name starts with '*'. The write then counts as taken once echoed, and
    // a pause stands in for the read-back.
    bool readBack = true;

    // The register holds what the line asks for.
    bool Holds(std::uint16_t word) const
    {
        // For a bit test the word passes when TestBitPattern returns 1. Otherwise the whole word
        // must equal the value.
        return bitTest ? TestBitPattern(value, word) == 1 : word == value;
    }
    // What is written over `word`: the value, or for a bit test the word with
    // only the tested bit changed.
    std::uint16_t Written(std::uint16_t word) const
    {
        if (!bitTest)
            return value;
        // Only the highest selected bit among 14..0 is changed. Value 0x8004 over word 0x0010
        // gives 0x0014; value 0x0004 over word 0x0014 gives 0x0010.
        for (int bit = 14; bit >= 0; --bit) {
            const std::uint16_t mask = static_cast<std::uint16_t>(1u << bit);
            if (value & mask)
                return (value & ExpectedStateBit) ? static_cast<std::uint16_t>(word | mask)
                                                  : static_cast<std::uint16_t>(word & ~mask);
        }
        // Reached only by a pattern with no bit in 0..14, which ParseSetting refuses; the word is
        // returned unchanged.
        return word;
    }
};

// What a line of an uploaded file asks for: a setting, or why the line is
// refused; neither for a line with nothing to apply (blank, or the header).
struct UploadLine {
    std::optional<Setting> setting;
    // Set only when setting is empty. Both empty means the line is skipped without a word.
    QString refused;
};

UploadLine ParseSetting(const QString& line, bool mayBeHeader)
{
    const QStringList fields = SplitCsvLine(line);
    // A blank line has no fields and yields neither a setting nor a refusal.
    if (fields.isEmpty())
        return {};
    // A line separated by semicolons comes out as a single field, so the message names the likely
    // cause.
    if (fields.size() < 3)
        return {std::nullopt, line.contains(QLatin1Char(';'))
                                  ? QStringLiteral("fewer than three fields (fields are separated by commas, not "
                                                   "semicolons)")
                                  : QStringLiteral("fewer than three fields")};
    Setting s;
    s.name = fields[0];
    QString valueText = fields[2];
    // A leading 'b' or 'B' marks a bit test. It is replaced by '0' so the rest parses as a number:
    // "b32772" becomes "032772", i.e. 0x8004, which asks for bit 2 to be set.
    s.bitTest = valueText.startsWith(QLatin1Char('b'), Qt::CaseInsensitive);
    if (s.bitTest)
        valueText[0] = QLatin1Char('0');
    const std::optional<long long> reg = WholeNumber(fields[1]);
    const std::optional<long long> value = WholeNumber(valueText);
    // A first line of words names the columns.
    if (mayBeHeader && !reg && !value)
        return {};
    if (!reg)
        return {std::nullopt, NotWhole(QStringLiteral("register number"), fields[1])};
    // The register is checked before the value, so a line with both wrong reports the register.
    if (*reg < 1 || *reg > LastAppliedRegister)
        return {std::nullopt, QStringLiteral("the register %1 is not one of 1 to %2").arg(*reg).arg(LastAppliedRegister)};
    s.reg = static_cast<std::int32_t>(*reg);
    if (!value)
        return {std::nullopt, NotWhole(QStringLiteral("value"), fields[2])};
    if (*value < LowestValue || *value > HighestValue)
        return {std::nullopt,
                QStringLiteral("the value %1 does not fit a register (%2 to %3)").arg(*value).arg(LowestValue).arg(HighestValue)};
    // Negative values wrap to their 16-bit pattern: -100 is written as 0xFF9C.
    s.value = static_cast<std::uint16_t>(*value & 0xFFFF);
    // A pattern with only bit 15, such as "b32768", selects no bit and is refused.
    if (s.bitTest && (s.value & ~ExpectedStateBit) == 0)
        return {std::nullopt, QStringLiteral("the bit test \"%1\" selects no bit").arg(fields[2])};
    s.readBack = !s.name.startsWith(QLatin1Char('*'));
    return {s, QString()};
}

}  // namespace

QString ConfigModelPath(const QString& programFolder)
{
    return FindFileNoCase(QDir(programFolder).filePath(QStringLiteral("profile/ConfigModel.csv")));
}

bool ReadConfigModel(const QString& path, std::vector<ConfigArch>& model)
{
    QFile file(path);
    // The model is cleared only once the file is open, so a failed open leaves the caller's model
    // as it was.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = TextLines(file.readAll());
    model.clear();
    // Starts at 1 because the first line is the header.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = SplitCsvLine(lines[i]);
        if (fields.isEmpty())
            continue;
        ConfigArch entry;
        entry.ConfigName = fields[0];
        // value() gives an empty string for a missing field, so a one-field line becomes an entry
        // with empty address, value and scale.
        entry.ConfigAddress = fields.value(1);
        entry.ConfigValueText = fields.value(2);
        entry.ConfigExtra = fields.value(3);
        model.push_back(entry);
    }
    return true;
}

QString MakeConfigLogFileName(const QString& programFolder)
{
    const QString folder = LogFolder(programFolder, ConfigLogFolderName);
    EnsureFolder(folder);
    const LocalStamp t = LocalNow();
    // The numbers are not zero-padded: second 9 gives "_9.csv".
    return folder + QStringLiteral("Config_%1_%2_%3_%4_%5_%6.csv")
                        .arg(t.year)
                        .arg(t.month)
                        .arg(t.day)
                        .arg(t.hour)
                        .arg(t.minute)
                        .arg(t.second);
}

GridSettingsResult SaveGridSettingsCsv(const QString& programFolder, const QString& path, Modbus& link,
                                       const FoundInverters& found)
{
    std::vector<ConfigArch> model;
    // The model is read before the file is touched, so a missing model leaves any earlier file at
    // path as it was.
    if (!ReadConfigModel(ConfigModelPath(programFolder), model)) {
        Dialogs::Current().Message(QStringLiteral("Error-No Config Model"));
        // The message is shown here, so the result carries an empty error.
        return {1, QString()};
    }
    QByteArray text = CsvLine(QStringLiteral("ID,SN,Name,Address,Value"));
    QString why;
    // why is filled by the ReplaceFile call that failed, before this builds the message.
    const auto notWritten = [&] {
        return GridSettingsResult{
            1,
            CaptionLanguage::Text(QStringLiteral("Error - The grid settings are not saved: %1 cannot be written (%2)."))
                .arg(path, why)};
    };
    // Writing the header first finds an unwritable path before any request is sent.
    if (!ReplaceFile(path, text, &why))
        return notWritten();
    // No answer at all, or the user's stop: the file keeps the lines read so far.
    std::size_t at = 0;
    // Rewrites the file with every line gathered so far, including those already read from the
    // current inverter. at is shared with the loop, so the inverters named as left out run from
    // the current one to the end.
    const auto stopped = [&](std::uint8_t id) {
        if (!ReplaceFile(path, text, &why))
            return notWritten();
        // A non-zero Request result is either the user's stop, seen through IsHalted, or a
        // connection that gave no answer; each gets its own message.
        if (link.IsHalted()) {
            // The stop is no inverter's failure: the inverters it left out are named.
            QStringList left;
            for (std::size_t i = at; i < found.size(); ++i)
                left << QStringLiteral("ID %1").arg(found[i].id);
            return GridSettingsResult{
                1, CaptionLanguage::Text(QStringLiteral("Stopped - The grid settings save was stopped: %1 holds the "
                                                        "lines read before the stop; not saved whole: %2."))
                       .arg(path, left.join(QStringLiteral(", ")))};
        }
        return GridSettingsResult{
            1,
            CaptionLanguage::Text(
                QStringLiteral("Error - The grid settings save stopped: inverter ID %1 does not answer. %2 "
                               "holds the lines read before."))
                .arg(QString::number(id), path)};
    };
    const int pauseMs = Timings::Current().GridSettingPauseMs;
    // A register without a valid reply (said at once) keeps the save from being done.
    bool unread = false;
    for (; at < found.size(); ++at) {
        const FoundTarget& target = found[at];
        const std::uint8_t id = target.id;
        AddressTarget(link, target);
        // Only a non-zero return ends the save. A reply that arrives but is unusable lets it go
        // on, with an empty serial number.
        if (link.Request(RegSerialNumberInput, SerialNumberWords, FcReadInput) != 0)
            return stopped(id);
        // With an unusable serial reply, the SN column is empty in every line of this inverter.
        const QString serial = link.ReplyOk(FcReadInput) ? SerialNumberText(link) : QString();
        for (const ConfigArch& entry : model) {
            QString line = QStringLiteral("%1,%2,%3,%4,")
                               .arg(id)
                               .arg(CsvCell(serial), CsvCell(entry.ConfigName), CsvCell(entry.ConfigAddress));
            // When TextToInt of the address falls outside 1..65535, the entry is no register: its
            // value text is saved as it is, without a request.
            const int reg = TextToInt(entry.ConfigAddress);
            if (reg < 1 || reg > LastSavedRegister) {
                line += CsvCell(entry.ConfigValueText);
            } else if (entry.ConfigName.startsWith(QStringLiteral("Ind"))) {
                // An index entry selects what the following entries read.
                const auto index = static_cast<std::uint16_t>(TextToInt(entry.ConfigValueText) & 0xFFFF);
                // The index value is written with FcWriteRegister. Only a missing answer stops the
                // save; the reply's content is not checked.
                if (link.Request(reg, index, FcWriteRegister) != 0)
                    return stopped(id);
                line += CsvCell(entry.ConfigValueText);
                // The same pause follows every register request, write or read, so requests to one
                // inverter are spaced by GridSettingPauseMs.
                link.LineWait(pauseMs);
            } else {
                if (link.Request(reg, 1, FcReadHolding) != 0)
                    return stopped(id);
                if (link.ReplyOk(FcReadHolding)) {
                    const std::uint16_t word = link.ReplyWord(0);
                    // The word is signed unless ConfigExtra starts with '+': 0xFFF6 becomes -10,
                    // or 65526 with '+'. It is then multiplied by TextToFloatOrOne(ConfigExtra)
                    // and written with two decimals.
                    const double raw = entry.ConfigExtra.startsWith(QLatin1Char('+'))
                                           ? static_cast<double>(word)
                                           : static_cast<double>(static_cast<std::int16_t>(word));
                    line += QString::asprintf("%.2f", raw * TextToFloatOrOne(entry.ConfigExtra));
                } else {
                    line += QStringLiteral("Error");
                    // The save goes on with the other entries. unread later makes the result 1
                    // with an empty message, since each failed read was already shown.
                    unread = true;
                    Dialogs::Current().Message(QStringLiteral("Error-Read Address(") + entry.ConfigAddress +
                                               QLatin1Char(')'));
                }
                link.LineWait(pauseMs);
            }
            text += CsvLine(line);
        }
        // Rewritten after each inverter, so a later failure keeps every earlier inverter's lines.
        if (!ReplaceFile(path, text, &why))
            return notWritten();
    }
    return {unread ? 1 : 0, QString()};
}

GridSettingsResult ApplyGridSettingsCsv(const QString& path, Modbus& link, const FoundInverters& found)
{
    QFile file(path);
    // Nothing is sent until the file has been read, decoded and every line checked.
    if (!file.open(QIODevice::ReadOnly))
        return {1,
                CaptionLanguage::Text(QStringLiteral("Error - %1 cannot be read (%2): nothing is applied."))
                    .arg(path, file.errorString())};
    const QByteArray bytes = file.readAll();
    file.close();
    QString text;
    QString why;
    QString note;
    // A note from decoding is only logged and does not stop the apply.
    if (!DecodeHandedInText(bytes, &text, &why, &note))
        return {
            1, CaptionLanguage::Text(QStringLiteral("Error - %1 is not read: %2. Nothing is applied.")).arg(path, why)};
    const auto log = [&link](const QString& line) { link.Display().AppendLog(LinkDisplay::Log::Event, line); };
    if (!note.isEmpty())
        log(path + QStringLiteral(": ") + note);

    // Every line is checked before anything is sent; the lines that cannot be
    // used are named in the event log and in the closing message.
    const QStringList lines = SplitTextLines(text);
    std::vector<std::pair<int, Setting>> settings;  // line number, setting
    QStringList refused;
    bool first = true;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const UploadLine parsed = ParseSetting(lines[n], first);
        // first stays true only while every line so far had no fields. A header may therefore
        // follow blank lines, and a later line of words only is refused instead of skipped.
        first = first && !parsed.setting && parsed.refused.isEmpty() && SplitCsvLine(lines[n]).isEmpty();
        if (parsed.setting) {
            // Line numbers count from 1.
            settings.emplace_back(static_cast<int>(n + 1), *parsed.setting);
        } else if (!parsed.refused.isEmpty()) {
            refused
                << CaptionLanguage::Text(QStringLiteral("line %1 (%2)")).arg(QString::number(n + 1), parsed.refused);
            log(QStringLiteral("%1 line %2 refused: %3").arg(path).arg(n + 1).arg(parsed.refused));
        }
    }
    // What the closing message adds about the refused lines.
    const auto refusedText = [&refused] {
        // At most ten refused lines are named; with 13 refused, ten are listed and "and 3 more" is
        // added.
        constexpr int Named = 10;
        QString named = refused.mid(0, Named).join(QStringLiteral(", "));
        if (refused.size() > Named)
            named += QLatin1Char(' ') +
                CaptionLanguage::Text(QStringLiteral("and %1 more (see the event log)")).arg(refused.size() - Named);
        return named;
    };
    // Checked after parsing, so refused lines are logged even when there is no inverter.
    if (found.empty())
        return {
            1,
            CaptionLanguage::Text(QStringLiteral("Error - No inverter to apply %1 to: nothing is applied.")).arg(path)};

    const Timings& timings = Timings::Current();
    int applied = 0;
    // Each setting goes to every inverter before the next line starts. A stop therefore leaves
    // whole lines applied before it, and applied counts them.
    for (const auto& [line, s] : settings) {
        // The inverters that hold this line's value, read or written.
        QStringList took;
        // The user's stop: no inverter's failure. What was applied is said,
        // and the inverters of this line it left out are named.
        const auto stopped = [&, line = line, &s = s](std::size_t at) {
            // at is the first inverter that did not take the line.
            QStringList left;
            for (std::size_t i = at; i < found.size(); ++i)
                left << QStringLiteral("ID %1").arg(found[i].id);
            QString message;
            // An empty list is reached only through stopped(at + 1) after the last inverter echoed
            // its write. The line then counts as applied, hence applied + 1.
            if (left.isEmpty())
                // Every inverter took the line before the stop (its last read-back left undone).
                message = CaptionLanguage::Text(QStringLiteral("Stopped - The grid-settings upload was stopped after "
                                                               "line %1 (\"%2\"): %3 of the file's %4 settings are "
                                                               "applied to every inverter; the lines after it are not "
                                                               "applied."))
                              .arg(QString::number(line), s.name, QString::number(applied + 1),
                                   QString::number(settings.size()));
            else if (took.isEmpty())
                message =
                    CaptionLanguage::Text(QStringLiteral("Stopped - The grid-settings upload was stopped at line "
                                                         "%1 (\"%2\"): %3 of the file's %4 settings are applied "
                                                         "to every inverter; line %1 and the rest of the file are "
                                                         "not applied."))
                        .arg(QString::number(line), s.name, QString::number(applied), QString::number(settings.size()));
            else
                message =
                    CaptionLanguage::Text(QStringLiteral("Stopped - The grid-settings upload was stopped at line "
                                                         "%1 (\"%2\"): %3 of the file's %4 settings are applied "
                                                         "to every inverter; line %1 is applied to %5 but not to "
                                                         "%6; the rest of the file is not applied."))
                        .arg(QString::number(line), s.name, QString::number(applied), QString::number(settings.size()),
                             took.join(QStringLiteral(", ")), left.join(QStringLiteral(", ")));
            if (!refused.isEmpty())
                message +=
                    QLatin1Char(' ') + CaptionLanguage::Text(QStringLiteral("Refused before: %1.")).arg(refusedText());
            return GridSettingsResult{1, message};
        };
        // Why the run stops at this line for inverter `id`: what it did with
        // which request, and what it answered.
        const auto stop = [&, line = line, &s = s](std::uint8_t id, const char* what, const QString& answer) {
            QString message =
                CaptionLanguage::Text(QStringLiteral("Error - Inverter ID %1 %2 register %3 (line %4, \"%5\"): %6; "
                                                     "the rest of the file is not applied."))
                    .arg(QString::number(id), CaptionLanguage::Text(QLatin1String(what)), QString::number(s.reg),
                         QString::number(line), s.name, answer);
            if (!refused.isEmpty())
                message +=
                    QLatin1Char(' ') + CaptionLanguage::Text(QStringLiteral("Refused before: %1.")).arg(refusedText());
            return GridSettingsResult{1, message};
        };
        const QString lineFailed = CaptionLanguage::Text(QStringLiteral("the connection failed"));
        for (std::size_t at = 0; at < found.size(); ++at) {
            const FoundTarget& target = found[at];
            const std::uint8_t id = target.id;
            AddressTarget(link, target);
            if (link.Request(s.reg, 1, FcReadHolding) != 0)
                return link.IsHalted() ? stopped(at) : stop(id, "does not answer the read of", lineFailed);
            if (!link.ReplyOk(FcReadHolding))
                return stop(id, "gives no valid reply to the read of", Answered(link, FcReadHolding));
            const std::uint16_t word = link.ReplyWord(0);
            // An inverter that already holds the value takes the line without a write.
            if (s.Holds(word)) {
                took << QStringLiteral("ID %1").arg(id);
                continue;
            }
            // For a bit test only the selected bit changes, so the register's other bits are
            // written back as they were read.
            const std::uint16_t written = s.Written(word);
            log(QStringLiteral("ID %1: register %2 := %3 (%4)").arg(id).arg(s.reg).arg(written).arg(s.name));
            // For FcWriteRegister, Request's second argument is the word to write; for reads it is
            // the number of registers.
            if (link.Request(s.reg, written, FcWriteRegister) != 0)
                return link.IsHalted() ? stopped(at) : stop(id, "does not answer the write of", lineFailed);
            // Taken only when echoed: a refused, garbled or unanswered write is
            // the inverter's doing, whether or not the line is read back.
            if (!link.ReplyOk(FcWriteRegister))
                return stop(id, "did not take the write of", Answered(link, FcWriteRegister));
            // Echoed: the inverter took it, also when a stop keeps it from being read back.
            took << QStringLiteral("ID %1").arg(id);
            // The pauses after a write end when the run is stopped.
            link.LineWait(timings.GridSettingPauseMs);
            if (!s.readBack) {
                // Without a read-back, a further UncheckedWritePauseMs follows before the next
                // inverter.
                link.LineWait(timings.UncheckedWritePauseMs);
                continue;
            }
            if (link.Request(s.reg, 1, FcReadHolding) != 0)
                return link.IsHalted() ? stopped(at + 1) : stop(id, "does not answer the read-back of", lineFailed);
            if (!link.ReplyOk(FcReadHolding))
                return stop(id, "gives no valid reply to the read-back of", Answered(link, FcReadHolding));
            // A write that was echoed but reads back differently ends the run with a message to
            // check the file's value against the setting range.
            if (!s.Holds(link.ReplyWord(0))) {
                QString message =
                    CaptionLanguage::Text(QStringLiteral("Value of \u201C%1\u201D is illegal , Please check "
                                                         "upload excel file at \u201C%2\u201D, follow the "
                                                         "setting range to correct the value."))
                        .arg(s.name, path);
                if (!refused.isEmpty())
                    message += QLatin1Char(' ') +
                        CaptionLanguage::Text(QStringLiteral("Refused before: %1.")).arg(refusedText());
                return {1, message};
            }
        }
        // Counted only after every inverter holds the line.
        ++applied;
    }
    if (refused.isEmpty())
        return {0, QString()};
    // With refused lines the result is 1 even when every valid line was applied. For example, 5
    // applied and 2 refused gives "5 of 7 lines".
    return {1,
            CaptionLanguage::Text(QStringLiteral("Error - %1 of %2 lines of %3 applied, %4 refused: %5. Nothing was "
                                                 "written for the refused lines."))
                .arg(QString::number(applied), QString::number(applied + refused.size()), path,
                     QString::number(refused.size()), refusedText())};
}
