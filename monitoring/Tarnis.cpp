#include "monitoring/Tarnis.h"

#include "core/Modbus.h"
#include "core/Myfunc.h"
#include "platform/GroupPanel.h"
#include "shell/Wiring.h"

#include <memory>
#include <span>
#include <vector>

namespace {

// The acknowledge byte of a usable reply (byte 1, where Modbus has its function code).
constexpr std::uint8_t Acknowledge = 0x06;
constexpr int DataStart = 6;     // data bytes follow STX, ACK, ID, length, command, sub-command
constexpr int FrameTail = 3;     // CRC low, CRC high, ETX

enum class Decode {
    TypeText,  // length - 4 characters from byte 8
    Text,      // length - 2 characters from byte 6
    Date,      // byte 8 "/" byte 7 "/20" byte 9 (two digits)
    Time,      // byte 6 ":" byte 7 ":" byte 8
    Word,      // bytes 6 (high) and 7 in decimal
    Tenths,    // the same word in tenths
};

struct Field {
    std::uint8_t command;
    std::uint8_t subCommand;
    Decode decode;
    const char* label;
};

struct LineReader {
    const char* reader;
    const char* group;
    const char* title;
    std::span<const Field> fields;
};

constexpr Field TestFields[] = {
    {0, 0, Decode::TypeText, "Label_TarnisType"}, {0, 1, Decode::Text, "Label_TarnisSN"},
    {0, 9, Decode::Text, "Label_TarnisSAP"},      {0, 32, Decode::Date, "Label_TarnisDate"},
    {0, 33, Decode::Time, "Label_TarnisTime"},
};
constexpr Field Dc1Fields[] = {
    {16, 2, Decode::Word, "Label_TarnisVdcActual1"}, {16, 1, Decode::Tenths, "Label_TarnisIdcActual1"},
    {16, 3, Decode::Word, "Label_TarnisPdcActual1"}, {16, 12, Decode::Word, "Label_TarnisIsoActual1"},
};
constexpr Field Dc2Fields[] = {
    {16, 5, Decode::Word, "Label_TarnisVdcActual2"}, {16, 4, Decode::Tenths, "Label_TarnisIdcActual2"},
    {16, 6, Decode::Word, "Label_TarnisPdcActual2"}, {16, 13, Decode::Word, "Label_TarnisIsoActual2"},
};
constexpr Field Ac1Fields[] = {
    {16, 7, Decode::Word, "Label_TarnisVacActual1"}, {16, 8, Decode::Tenths, "Label_TarnisIacActual1"},
    {16, 9, Decode::Word, "Label_TarnisPacActual1"}, {16, 10, Decode::Word, "Label_TarnisFacActual1"},
};

constexpr LineReader kLineReaders[] = {
    {"ReadGroup_TarnisTest", "Group_TarnisTest", "Tarnis...", TestFields},
    {"ReadGroup_TarnisDc1", "Group_TarnisDc1", "Dc1...", Dc1Fields},
    {"ReadGroup_TarnisDc2", "Group_TarnisDc2", "Dc2...", Dc2Fields},
    {"ReadGroup_TarnisAc1", "Group_TarnisAc1", "Ac1...", Ac1Fields},
};

// A reader's group and the label of each of its fields, in the fields' order.
struct LineLabels {
    GroupPanel* group;
    std::vector<QLabel*> fields;
};

// `count` characters from byte `from`, one a byte; only bytes that arrived as data are
// taken, whatever the length byte claims.
QString Characters(const Modbus& link, int from, int count, int dataEnd)
{
    const int available = dataEnd - from;
    const int n = count < available ? count : available;
    if (n <= 0)
        return QString();
    return QString::fromLatin1(reinterpret_cast<const char*>(link.ReplyBuffer + from), n);
}

// The text of a field; false when the reply does not carry the bytes it needs.
bool FieldText(const Modbus& link, Decode decode, QString* text)
{
    const std::uint8_t* b = link.ReplyBuffer;
    const int dataEnd = link.ReplyLength - FrameTail;
    const int length = b[3];
    auto has = [&](int lastByte) { return lastByte < dataEnd; };
    switch (decode) {
    case Decode::TypeText:
        *text = Characters(link, DataStart + 2, length - 4, dataEnd);
        return true;
    case Decode::Text:
        *text = Characters(link, DataStart, length - 2, dataEnd);
        return true;
    case Decode::Date:
        if (!has(9))
            return false;
        *text = QString::number(b[8]) + QLatin1Char('/') + QString::number(b[7]) + QStringLiteral("/20") +
                TwoDigitText(b[9]);
        return true;
    case Decode::Time:
        if (!has(8))
            return false;
        *text = QString::number(b[6]) + QLatin1Char(':') + QString::number(b[7]) + QLatin1Char(':') +
                QString::number(b[8]);
        return true;
    case Decode::Word:
    case Decode::Tenths: {
        if (!has(7))
            return false;
        const int w = b[6] << 8 | b[7];
        *text = decode == Decode::Word ? QString::number(w) : TenthsText(static_cast<float>(w));
        return true;
    }
    }
    return false;
}

int ReadLine(ReaderContext& ctx, const LineReader& reader, const LineLabels& l)
{
    Modbus& link = ctx.link;
    for (std::size_t i = 0; i < reader.fields.size(); ++i) {
        const Field& field = reader.fields[i];
        if (link.ProductLineRequest(field.command, field.subCommand) != 0)
            return 1;
        // Acknowledged and whole; a negative acknowledge or a corrupt reply changes nothing.
        if (!UsableReply(link, Acknowledge))
            continue;
        QString text;
        if (FieldText(link, field.decode, &text))
            Show(l.fields[i], text);
    }
    return 0;
}

}  // namespace

void RegisterTarnisReaders(Wiring& wiring, Binder& bind)
{
    for (const LineReader& reader : kLineReaders) {
        auto l = std::make_shared<LineLabels>();
        l->group = bind.Group(reader.group);
        WhenMade(l->group, [l, bind, &reader]() mutable {
            for (const Field& field : reader.fields)
                l->fields.push_back(bind.Label(field.label));
        });
        wiring.AddReader({reader.reader, {l->group}, QString::fromLatin1(reader.title),
                          [&reader, l](ReaderContext& ctx) { return ReadLine(ctx, reader, *l); }});
    }
}
