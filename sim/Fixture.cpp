// The fixture text: a small line-based description of the inverters of a bus.

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "sim/Inverter.h"
#include "sim/Simulator.h"

namespace sim {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

// Splits a line into tokens; "..." is one token; # starts a comment outside quotes.
bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* why) {
    // Walks the line once: blanks and carriage returns are skipped, a '#' outside quotes ends the
    // line, and each token is appended to out; on failure out keeps the tokens found so far.
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        Token t;
        if (c == '"') {
            // A quote opens a token only at the start of one. The token runs to the next quote, so
            // '#' and blanks inside it are kept, and "" gives an empty quoted token. Text right
            // after the closing quote starts a new token with no blank needed.
            std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                *why = "unterminated text in quotes";
                return false;
            }
            t.text = line.substr(i + 1, end - i - 1);
            t.quoted = true;
            i = end + 1;
        } else {
            std::size_t end = i;
            // An unquoted token stops only at a blank, carriage return or '#', so a quote inside
            // it stays part of the text: a"b is one token.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '#')
                ++end;
            t.text = line.substr(i, end - i);
            i = end;
        }
        out->push_back(t);
    }
    return true;
}

// Decimal (also negative) or 0x hexadecimal, within [min, max].
bool Number(const std::string& s, long long min, long long max, long long* out) {
    // An empty token has no digits to parse, so it is refused here.
    if (s.empty()) return false;
    const char* p = s.c_str();
    char* end = nullptr;
    errno = 0;
    long long v = 0;
    // A leading 0x or 0X selects base 16 and is skipped before parsing. "0x" alone (two
    // characters) falls to base 10, where the parse stops at the x and fails the
    // trailing-character check.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
        v = std::strtoll(p + 2, &end, 16);
    else
        v = std::strtoll(p, &end, 10);
    // Rejects overflow (errno), no digits, trailing characters and anything outside [min, max].
    // For example "0x10" gives 16, and "12a" fails on the a.
    if (errno != 0 || end == p || *end != '\0' || v < min || v > max) return false;
    // strtoll accepts a sign after the skipped prefix, so a form like "0x-5" is refused here; a
    // sign is only taken in decimal.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && (s[2] == '-' || s[2] == '+')) return false;
    *out = v;
    return true;
}

// Register values: numbers (-32768..65535) and quoted texts (two characters a word, high byte first).
bool Words(const std::vector<Token>& tokens, std::size_t from, std::vector<std::uint16_t>* words, std::string* why) {
    // Each token from `from` on adds words: a number adds one word, and a quoted text adds one
    // word per two characters.
    for (std::size_t i = from; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (t.quoted) {
            for (std::size_t k = 0; k < t.text.size(); k += 2) {
                // Bytes are read as unsigned so characters above 127 don't sign-extend. An odd
                // last character gets a zero low byte, so a three-character text gives two words,
                // the second holding the third character high and 0 low.
                std::uint16_t hi = static_cast<unsigned char>(t.text[k]);
                std::uint16_t lo = k + 1 < t.text.size() ? static_cast<unsigned char>(t.text[k + 1]) : 0;
                words->push_back(static_cast<std::uint16_t>(hi << 8 | lo));
            }
            continue;
        }
        long long v = 0;
        if (!Number(t.text, -32768, 65535, &v)) {
            *why = "bad value '" + t.text + "' (a number from -32768 to 65535, or \"text\")";
            return false;
        }
        // Negative numbers wrap into 16 bits: -1 becomes 65535 and -32768 becomes 32768.
        words->push_back(static_cast<std::uint16_t>(v));
    }
    // A quoted empty text adds no words, so a line whose only values are "" counts as having no
    // values.
    if (words->empty()) {
        *why = "no values";
        return false;
    }
    return true;
}

// The only baud rates that inverter and unassigned lines accept; any other number is refused.
const int kBauds[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};

// Looks the kind up by exact, case-sensitive name in a fixed table; kind is written only on a
// match.
bool FaultByName(const std::string& name, FaultKind* kind) {
    static const std::pair<const char*, FaultKind> names[] = {
        {"none", FaultKind::None},         {"silent", FaultKind::Silent},       {"badcrc", FaultKind::BadCrc},
        {"short", FaultKind::ShortReply},  {"wrongid", FaultKind::WrongId},     {"exception", FaultKind::Exception},
        {"late", FaultKind::Late},         {"split", FaultKind::Split},         {"garbage", FaultKind::Garbage},
        {"wronglength", FaultKind::WrongLength}, {"trailing", FaultKind::Trailing},
        {"dropwrite", FaultKind::DropWrite}, {"wrongfunction", FaultKind::WrongFunction}};
    for (const auto& [n, k] : names)
        if (name == n) {
            *kind = k;
            return true;
        }
    return false;
}

// "older ..." lines: the older product line's frame and its data.
bool OlderLine(const std::vector<Token>& t, std::uint8_t id, std::vector<std::function<void(Bus&)>>* steps,
               std::string* why) {
    // A bare "older" line only marks the inverter as of the older product line; the other forms
    // queue data for that line's commands.
    if (t.size() == 1) {
        steps->push_back([id](Bus& bus) { bus.SetOlderLine(id, true); });
        return true;
    }
    const std::string& what = t[1].text;
    // Queues one SetProductLineData step; bytes is captured by value so the step outlives this
    // call.
    auto data = [&](std::uint8_t command, std::uint8_t sub, const std::vector<std::uint8_t>& bytes) {
        steps->push_back([id, command, sub, bytes](Bus& bus) { bus.SetProductLineData(id, command, sub, bytes); });
    };
    // The numbers of a line from `from` on: exactly `count` of them, each within [0, max].
    auto numbers = [&](std::size_t from, std::size_t count, long long max, std::vector<long long>* out) {
        // Requires exactly count numbers, none quoted, so an extra or missing value fails with the
        // caller's message.
        if (t.size() != from + count) return false;
        for (std::size_t i = from; i < t.size(); ++i) {
            long long v = 0;
            if (t[i].quoted || !Number(t[i].text, 0, max, &v)) return false;
            out->push_back(v);
        }
        return true;
    };
    std::vector<long long> v;
    if (what == "type" || what == "serial" || what == "sap") {
        if (t.size() != 3 || !t[2].quoted || t[2].text.size() > 200) {
            *why = "older " + what + " needs one \"text\" (at most 200 characters)";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        // The type's data starts with two zero bytes before the text; serial and sap carry the
        // text alone. All three use command 0, with sub-command 0 for type, 1 for serial and 9 for
        // sap.
        if (what == "type") bytes = {0, 0};
        bytes.insert(bytes.end(), t[2].text.begin(), t[2].text.end());
        data(0, what == "type" ? 0 : what == "serial" ? 1 : 9, bytes);
    } else if (what == "date") {
        // All three numbers are first checked against 9999, then day and month must also fit a
        // byte; the year is kept as its last two digits.
        if (!numbers(2, 3, 9999, &v) || v[0] > 255 || v[1] > 255) {
            *why = "older date needs DAY MONTH YEAR";
            return false;
        }
        // Data order is 0, month, day, year%100: "older date 14 3 2005" gives 0 3 14 5.
        data(0, 32, {0, static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[0]),
                     static_cast<std::uint8_t>(v[2] % 100)});
    } else if (what == "time") {
        if (!numbers(2, 3, 255, &v)) {
            *why = "older time needs HOUR MINUTE SECOND (0 to 255)";
            return false;
        }
        data(0, 33, {static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]), static_cast<std::uint8_t>(v[2])});
    } else if (what == "word") {
        if (!numbers(2, 2, 65535, &v) || v[0] > 255) {
            *why = "older word needs SUB (0 to 255) and V (0 to 65535)";
            return false;
        }
        // V goes high byte first: "older word 1 123" gives command 16, sub 1, data 0 123, and a V
        // of 300 would give 1 44.
        data(16, static_cast<std::uint8_t>(v[0]), {static_cast<std::uint8_t>(v[1] >> 8), static_cast<std::uint8_t>(v[1])});
    } else if (what == "data") {
        long long command = 0, sub = 0;
        // Command and sub must be numbers 0..255. The data bytes after them may be numbers 0..255
        // or quoted texts, whose characters are copied as they are.
        if (t.size() < 4 || !Number(t[2].text, 0, 255, &command) || !Number(t[3].text, 0, 255, &sub)) {
            *why = "older data needs CMD SUB B...";
            return false;
        }
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 4; i < t.size(); ++i) {
            if (t[i].quoted) {
                bytes.insert(bytes.end(), t[i].text.begin(), t[i].text.end());
                continue;
            }
            long long b = 0;
            if (!Number(t[i].text, 0, 255, &b)) {
                *why = "bad byte '" + t[i].text + "' (0 to 255, or \"text\")";
                return false;
            }
            bytes.push_back(static_cast<std::uint8_t>(b));
        }
        // The size limit is checked after all bytes are gathered, the characters of texts
        // included.
        if (bytes.size() > 253) {
            *why = "older data holds at most 253 bytes";
            return false;
        }
        data(static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(sub), bytes);
    } else if (what == "nak") {
        long long count = -1;
        // count stays -1 when no "count N" follows. Only the exact four-token form "older nak
        // count N" sets it, and any other extra tokens fail.
        const bool counted = t.size() == 4 && t[2].text == "count" && Number(t[3].text, 0, 1000000, &count);
        if (!counted && t.size() != 2) {
            *why = "older nak takes only 'count N'";
            return false;
        }
        // Besides passing the count, this step also marks the inverter as of the older line, so
        // "older nak" works without a bare "older" line.
        steps->push_back([id, count](Bus& bus) {
            bus.SetOlderLine(id, true);
            bus.SetProductLineNak(id, static_cast<int>(count));
        });
    } else {
        *why = "unknown word '" + what + "' after older (type serial sap date time word data nak)";
        return false;
    }
    return true;
}

}  // namespace

// Returns one constant text describing each statement that LoadFixture and LoadFixtureFile accept,
// with an example.
const char* Bus::FixtureHelp() {
    return "Fixture format (one statement a line; '#' starts a comment; numbers decimal or 0x..):\n"
           "  include FILE                       load another fixture file here (named relative to\n"
           "                                     this one); the lines after it start anew with an\n"
           "                                     'inverter' line\n"
           "  inverter ID [baud N] [product N]   start an inverter (baud 9600 by default);\n"
           "                                     the lines below apply to it\n"
           "  holding REG V...                   holding registers from REG (1-based) on\n"
           "  input REG V...                     input registers from REG on\n"
           "  coil REG 0|1...                    coils from REG on\n"
           "                                     a value may be \"text\": two characters a word,\n"
           "                                     high byte first, zero padded\n"
           "  selector SEL input|holding START LENGTH [writable]\n"
           "                                     holding SEL pages LENGTH registers from START;\n"
           "                                     an input window marked writable takes writes\n"
           "                                     repeat for more windows of the same selector\n"
           "  selector SEL input|holding START LENGTH mod M\n"
           "                                     the same, the page being SEL's value modulo M\n"
           "  page SEL VALUE [@REG] V...          words of page VALUE from REG (default: the start\n"
           "                                     of the selector's first window); pages not given\n"
           "                                     read as zeros\n"
           "  switch REG...                      switch registers: a write of 0x8000 + one bit sets\n"
           "                                     that bit, the bit alone clears it\n"
           "  strict                             unmapped registers and coils answer exception 2\n"
           "  assigned holding|input REG V...    registers that every inverter taking its ID by\n"
           "                                     Auto ID starts with\n"
           "  alias ALIAS ID [tcp|pty]           requests to ALIAS go to ID\n"
           "  unassigned \"SERIAL\" [baud N]     an inverter without an ID: answers the Auto ID\n"
           "                                     query and takes the ID sent for its serial number\n"
           "  fault KIND [count N] [delay MS] [code N] [register R] [value V]\n"
           "                                     KIND: silent badcrc short wrongid exception late\n"
           "                                     split garbage trailing wronglength dropwrite\n"
           "                                     wrongfunction none\n"
           "                                     (dropwrite: writes, or those to R of V, are lost:\n"
           "                                     neither applied nor answered; with value V any\n"
           "                                     fault hits only the writes of V)\n"
           "                                     (garbage with a delay: the noise at once, the reply\n"
           "                                     after the delay)\n"
           "                                     (on the older line's frame: exception = negative\n"
           "                                     acknowledge, wronglength = length byte one too big)\n"
           "  clock [SECONDS|now]                running clock: holding 784 (high)/785 (low) seconds\n"
           "                                     since 1970 advance with real time from the last\n"
           "                                     write; input 1033..1038 = year month day hour minute\n"
           "                                     second (UTC); starts from SECONDS, the PC's time, or\n"
           "                                     the values of 784/785\n"
           "  meterclock [OFFSET]                the power meter's running clock: holding 3584 (high)/\n"
           "                                     3585 (low) seconds from the PC's time; holding\n"
           "                                     3586..3591 show them OFFSET seconds off (default 0)\n"
           "  older                              the inverter is of the older product line: it answers\n"
           "                                     02 05 ID 02 CMD SUB crcL crcH 03 (CRC-16/ARC) with\n"
           "                                     02 06 ID L CMD SUB DATA... crcL crcH 03; a command\n"
           "                                     with no data set gets 0x15 (negative acknowledge)\n"
           "  older type|serial|sap \"TEXT\"       identity texts (command 0, sub-command 0, 1, 9);\n"
           "                                     the type's data starts with two 0 bytes\n"
           "  older date DAY MONTH YEAR          command 0 sub-command 32: data 0 MONTH DAY YEAR%100\n"
           "  older time HOUR MINUTE SECOND      command 0 sub-command 33: data HOUR MINUTE SECOND\n"
           "  boot version N | hw PROC MAJOR MINOR | sw PROC MAJOR MINOR | serial \"TEXT\" |\n"
           "       model \"TEXT\" | refuse CMD | silent CMD | retry AFTER ADDRESS [TIMES] |\n"
           "       lose PACKET | speed BAUD | ack accesspoint|bridge | wrongchecksum | chained\n"
           "                                     how the inverter's bootloader answers the service\n"
           "                                     frames of a firmware upgrade: after its entry (at\n"
           "                                     the inverter's speed) it hears only at BAUD (speed;\n"
           "                                     default the entry's); 'retry' asks after packet\n"
           "                                     AFTER (and every AFTER more, TIMES in all) to resume\n"
           "                                     from ADDRESS, 'lose' drops one packet and asks for\n"
           "                                     it at the next; a packet asked for again is not\n"
           "                                     stored until it comes again\n"
           "  older word SUB V                   command 16 sub-command SUB: V high byte first\n"
           "                                     (1-3 DC input 1 current/voltage/power, 4-6 input 2,\n"
           "                                     7-10 AC voltage/current/power/frequency, 12-13\n"
           "                                     isolation of input 1/2; currents in 0.1 A)\n"
           "  older data CMD SUB B...            any command: data bytes 0..255 or \"text\"\n"
           "  older nak [count N]                negative acknowledge for every frame, or the next N\n"
           "Example:\n"
           "  inverter 3 baud 19200 product 0x00010203\n"
           "  holding 802 0\n"
           "  input 40963 0x0102 0x0304 0x0506\n"
           "  coil 24576 1\n"
           "  selector 800 input 1056 16\n"
           "  page 800 16 0x0010 1 2 3\n"
           "  clock 1704096003\n"
           "  inverter 4\n"
           "  older type \"TL5000\"\n"
           "  older date 14 3 2005\n"
           "  older word 1 123\n";
}

namespace {

// Fixture files that include others: at most this deep (an include loop ends here).
constexpr int kIncludeDepth = 8;

// The file named by an "include" line, or empty when the line is none.
std::string IncludedName(const std::string& line, std::string* why) {
    // A tokenizing error comes back through why together with an empty name, so the caller reports
    // it with this file's line number.
    std::vector<Token> t;
    if (!Tokenize(line, &t, why) || t.empty() || t[0].text != "include") return {};
    // "include" with no name, more than one, or an empty quoted name is an error rather than an
    // ordinary line.
    if (t.size() != 2 || t[1].text.empty()) {
        *why = "include needs one file name";
        return {};
    }
    return t[1].text;
}

}  // namespace

bool Bus::LoadFixtureFile(const std::string& path, std::string* error) {
    // A top-level load starts at depth 0.
    return LoadFixtureFile(path, error, 0);
}

bool Bus::LoadFixtureFile(const std::string& path, std::string* error, int depth) {
    // Binary mode keeps carriage returns in the lines; Tokenize then skips them as blanks.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open the file";
        return false;
    }
    // Depth is checked after the file opens. The top file is 0 and each include adds one, so a
    // chain fails when a file would load at depth 9, which also ends an include loop.
    if (depth > kIncludeDepth) {
        if (error) *error = path + ": included more than " + std::to_string(kIncludeDepth) + " files deep";
        return false;
    }
    // The lines up to each "include" load first, then the included file (named
    // relative to this one); the lines already loaded stay as blank lines, so
    // that errors keep their line numbers.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // pending holds the lines since the last include. loaded holds one newline per line already
    // loaded, so error line numbers in the next chunk count from this file's start.
    std::string pending;
    std::string loaded;
    std::string line;
    int number = 0;
    // Sends the blank prefix plus the pending lines to LoadFixture as one text, which applies them
    // only if all are right; the pending lines then become newlines. Each chunk is a separate
    // LoadFixture call, so earlier chunks stay applied when a later one fails, and the current
    // inverter does not carry across an include.
    const auto loadPending = [&](std::string* why) {
        const bool ok = LoadFixture(loaded + pending, why);
        for (char c : pending)
            if (c == '\n') loaded += '\n';
        pending.clear();
        return ok;
    };
    while (std::getline(in, line)) {
        ++number;
        std::string why;
        // why is set only on a bad line, so an empty name with an empty why means an ordinary
        // line.
        const std::string included = IncludedName(line, &why);
        if (!why.empty()) {
            if (error) *error = path + ": line " + std::to_string(number) + ": " + why;
            return false;
        }
        if (included.empty()) {
            pending += line + '\n';
            continue;
        }
        // The lines before the include must be in effect before the included file loads, so that
        // file sees their inverters and selector windows.
        if (!loadPending(&why)) {
            if (error) *error = path + ": " + why;
            return false;
        }
        // Stands for the include line itself, so later lines keep their numbers.
        loaded += '\n';
        // Included names are resolved against this file's folder; on failure the nested call has
        // already written its own path and line into error.
        if (!LoadFixtureFile((folder / included).string(), error, depth + 1)) return false;
    }
    std::string why;
    // Loads the lines after the last include, or the whole file when it has none.
    if (!loadPending(&why)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    return true;
}

bool Bus::LoadFixture(const std::string& text, std::string* error) {
    // Selector windows known so far: (id, selector, table, start, length).
    std::vector<std::tuple<int, std::uint16_t, Table, std::uint16_t, std::uint16_t>> windows;
    {
        // Snapshot of the selector windows of inverters already on the bus, taken under the mutex,
        // so page lines here can name selectors set up by earlier texts or files.
        std::lock_guard lock(mutex_);
        for (const auto& [id, inv] : inverters_)
            for (const Window& w : inv->windows) windows.emplace_back(id, w.selector, w.table, w.start, w.length);
    }
    std::vector<std::function<void(Bus&)>> steps;  // applied only when every line is right
    // The inverter that the following lines apply to; -1 until the first inverter line of this
    // text. It is tracked while parsing because the steps run only later.
    int current = -1;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Each error names the line inside this text; LoadFixtureFile adds the file path in front.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        std::vector<Token> t;
        std::string why;
        // A line that fails to tokenize stops the whole text, and nothing queued so far is
        // applied.
        if (!Tokenize(line, &t, &why)) return fail(why);
        if (t.empty()) continue;
        const std::string& word = t[0].text;
        long long v = 0;
        if (word == "inverter") {
            if (t.size() < 2 || !Number(t[1].text, 1, 255, &v)) return fail("inverter needs an ID from 1 to 255");
            const std::uint8_t id = static_cast<std::uint8_t>(v);
            int baud = 9600;
            long long product = -1;
            // Options come in name-value pairs from the third token on; a repeated option replaces
            // the earlier value.
            for (std::size_t i = 2; i < t.size(); i += 2) {
                if (i + 1 >= t.size()) return fail("'" + t[i].text + "' needs a value");
                if (t[i].text == "baud") {
                    bool ok = Number(t[i + 1].text, 1, 1000000, &v);
                    bool known = false;
                    // When the value is not a number within 1..1000000, ok is false and known
                    // stays false.
                    for (int b : kBauds) known = known || (ok && b == v);
                    if (!known) return fail("unknown baud rate '" + t[i + 1].text + "'");
                    baud = static_cast<int>(v);
                } else if (t[i].text == "product") {
                    // product stays -1 when not given, and the step then leaves the product ID
                    // unset.
                    if (!Number(t[i + 1].text, 0, 0xFFFFFFFFLL, &product))
                        return fail("bad product ID '" + t[i + 1].text + "'");
                } else {
                    return fail("unknown word '" + t[i].text + "' (baud or product)");
                }
            }
            // Set now rather than when the step runs, so the following lines queue their steps for
            // this ID.
            current = id;
            steps.push_back([id, baud, product](Bus& bus) {
                bus.AddInverter(id, baud);
                if (product >= 0) bus.SetProductId(id, static_cast<std::uint32_t>(product));
            });
            continue;
        }
        if (word == "unassigned") {
            // The serial must be quoted and 1 to 16 characters long; "baud N" is the only option
            // and must follow it directly.
            if (t.size() < 2 || !t[1].quoted || t[1].text.empty() || t[1].text.size() > 16)
                return fail("unassigned needs a quoted serial number of 1 to 16 characters");
            int baud = 9600;
            if (t.size() == 4 && t[2].text == "baud") {
                bool ok = Number(t[3].text, 1, 1000000, &v);
                bool known = false;
                for (int b : kBauds) known = known || (ok && b == v);
                if (!known) return fail("unknown baud rate '" + t[3].text + "'");
                baud = static_cast<int>(v);
            } else if (t.size() != 2) {
                return fail("unassigned takes a serial number and an optional 'baud N'");
            }
            const std::string serial = t[1].text;
            steps.push_back([serial, baud](Bus& bus) { bus.AddUnassigned(serial, baud); });
            continue;
        }
        if (word == "assigned") {
            long long reg = 0;
            std::vector<std::uint16_t> words;
            if (t.size() < 4 || (t[1].text != "holding" && t[1].text != "input") ||
                !Number(t[2].text, 0, 65535, &reg))
                return fail("assigned needs holding or input, a register number and values");
            if (!Words(t, 3, &words, &why)) return fail(why);
            // Checks the last register a line would reach: register 65534 with three values
            // reaches 65536 and fails.
            if (reg + static_cast<long long>(words.size()) - 1 > 65535) return fail("registers beyond 65535");
            const Table table = t[1].text == "holding" ? Table::Holding : Table::Input;
            const std::uint16_t first = static_cast<std::uint16_t>(reg);
            // Stores one start value per register; the step captures the words by value.
            steps.push_back([table, first, words](Bus& bus) {
                for (std::size_t i = 0; i < words.size(); ++i)
                    bus.SetAssignedStart(table, static_cast<std::uint16_t>(first + i), words[i]);
            });
            continue;
        }
        if (word == "alias") {
            long long target = 0;
            // Here v holds the alias ID and target the ID that requests to it go to; both lie in
            // 1..255.
            if (t.size() < 3 || t.size() > 4 || !Number(t[1].text, 1, 255, &v) || !Number(t[2].text, 1, 255, &target))
                return fail("alias needs two IDs from 1 to 255");
            // When no transport is given, an empty text is passed on.
            std::string transport = t.size() == 4 ? t[3].text : "";
            if (!transport.empty() && transport != "tcp" && transport != "pty")
                return fail("alias transport must be tcp or pty");
            steps.push_back([v, target, transport](Bus& bus) {
                bus.AliasId(static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(target), transport);
            });
            continue;
        }
        // Statements from here on belong to an inverter; this list turns an unknown word into its
        // own error before the check for a missing inverter line.
        if (word != "holding" && word != "input" && word != "coil" && word != "selector" && word != "page" &&
            word != "strict" && word != "fault" && word != "clock" && word != "older" &&
            word != "switch" && word != "meterclock" && word != "boot")
            return fail("unknown statement '" + word + "'");
        if (current < 0) return fail("'" + word + "' before any 'inverter' line");
        const std::uint8_t id = static_cast<std::uint8_t>(current);
        if (word == "clock") {
            // -1 means no start was given: the step turns the running clock on without setting its
            // seconds.
            long long start = -1;
            if (t.size() > 2) return fail("clock takes at most one value");
            if (t.size() == 2) {
                // "now" takes the PC's time, cut to its low 32 bits to fit the two clock
                // registers.
                if (t[1].text == "now")
                    start = static_cast<long long>(std::time(nullptr)) & 0xFFFFFFFFLL;
                else if (t[1].quoted || !Number(t[1].text, 0, 0xFFFFFFFFLL, &start))
                    return fail("clock needs seconds since 1970 (0 to 4294967295) or 'now'");
            }
            steps.push_back([id, start](Bus& bus) {
                bus.SetRunningClock(id, true);
                if (start >= 0) bus.SetClockSeconds(id, static_cast<std::uint32_t>(start));
            });
        } else if (word == "meterclock") {
            long long offset = 0;
            // Without a value the offset is 0; a quoted value is refused even when it reads as a
            // number.
            if (t.size() > 2 || (t.size() == 2 && (t[1].quoted || !Number(t[1].text, -86400, 86400, &offset))))
                return fail("meterclock takes one offset in seconds (-86400 to 86400)");
            steps.push_back([id, offset](Bus& bus) { bus.SetMeterClock(id, static_cast<std::int32_t>(offset)); });
        } else if (word == "older") {
            if (!OlderLine(t, id, &steps, &why)) return fail(why);
        } else if (word == "switch") {
            if (t.size() < 2) return fail("switch needs register numbers");
            // Each register gets its own step; one bad number fails the line, and since steps run
            // only at the end, none of them is applied.
            for (std::size_t i = 1; i < t.size(); ++i) {
                long long reg = 0;
                if (t[i].quoted || !Number(t[i].text, 1, 65535, &reg)) return fail("bad register number");
                steps.push_back([id, reg](Bus& bus) { bus.SetSwitchRegister(id, static_cast<std::uint16_t>(reg)); });
            }
        } else if (word == "boot") {
            // Only the texts go on; whether a token was quoted is dropped here.
            std::vector<std::string> words;
            for (std::size_t i = 1; i < t.size(); ++i) words.push_back(t[i].text);
            if (!BootLine(words, id, &steps, &why)) return fail(why);
        } else if (word == "strict") {
            if (t.size() != 1) return fail("strict takes no values");
            steps.push_back([id](Bus& bus) { bus.SetStrict(id, true); });
        } else if (word == "holding" || word == "input" || word == "coil") {
            long long reg = 0;
            // Register 0 is accepted here, unlike switch lines, which start at 1.
            if (t.size() < 2 || !Number(t[1].text, 0, 65535, &reg)) return fail("bad register number");
            std::vector<std::uint16_t> words;
            if (word == "coil") {
                for (std::size_t i = 2; i < t.size(); ++i) {
                    // Coil values must be the plain tokens 0 or 1, so "0x1" or a quoted "1" is
                    // refused; they are stored as words 1 and 0.
                    if (t[i].quoted || (t[i].text != "0" && t[i].text != "1"))
                        return fail("coil values are 0 or 1, not '" + t[i].text + "'");
                    words.push_back(t[i].text == "1");
                }
                if (words.empty()) return fail("no values");
            } else if (!Words(t, 2, &words, &why)) {
                return fail(why);
            }
            if (reg + static_cast<long long>(words.size()) - 1 > 65535) return fail("registers beyond 65535");
            const std::uint16_t first = static_cast<std::uint16_t>(reg);
            // 0 for holding, 1 for input, 2 for coil; the step writes each value to the next
            // register from first on.
            const int kind = word == "holding" ? 0 : word == "input" ? 1 : 2;
            steps.push_back([id, first, words, kind](Bus& bus) {
                for (std::size_t i = 0; i < words.size(); ++i) {
                    const std::uint16_t r = static_cast<std::uint16_t>(first + i);
                    if (kind == 0) bus.SetHolding(id, r, words[i]);
                    if (kind == 1) bus.SetInput(id, r, words[i]);
                    if (kind == 2) bus.SetCoil(id, r, words[i] != 0);
                }
            });
        } else if (word == "selector") {
            long long sel = 0, start = 0, length = 0, modulus = 0;
            // Optional after the window: "writable" (input windows only), "mod M".
            bool writable = false, options = true;
            // Options are read from the sixth token on before the rest of the line is checked.
            // writable is taken once and only for an input window, mod once with M from 1 to
            // 65535, and the first token that fits neither stops the loop and fails the line.
            for (std::size_t i = 5; i < t.size() && options;) {
                if (t[i].text == "writable" && t[2].text == "input" && !writable) {
                    writable = true;
                    ++i;
                } else if (t[i].text == "mod" && modulus == 0 && i + 1 < t.size() &&
                           Number(t[i + 1].text, 1, 65535, &modulus)) {
                    i += 2;
                } else {
                    options = false;
                }
            }
            if (t.size() < 5 || !options || !Number(t[1].text, 0, 65535, &sel) ||
                (t[2].text != "input" && t[2].text != "holding") || !Number(t[3].text, 0, 65535, &start) ||
                !Number(t[4].text, 1, 65535, &length))
                return fail("selector needs: SEL input|holding START LENGTH [writable] [mod M]");
            // For example start 65530 with length 10 reaches 65539 and fails.
            if (start + length - 1 > 65535) return fail("window beyond register 65535");
            const Table table = t[2].text == "input" ? Table::Input : Table::Holding;
            // Recorded now so page lines later in the same text can be checked against this
            // window; modulus stays 0 when no mod is given.
            windows.emplace_back(current, static_cast<std::uint16_t>(sel), table, static_cast<std::uint16_t>(start),
                                 static_cast<std::uint16_t>(length));
            steps.push_back([id, sel, table, start, length, writable, modulus](Bus& bus) {
                bus.AddSelector(id, static_cast<std::uint16_t>(sel), table, static_cast<std::uint16_t>(start),
                                static_cast<std::uint16_t>(length), writable, static_cast<std::uint16_t>(modulus));
            });
        } else if (word == "page") {
            long long sel = 0, page = 0, start = -1;
            if (t.size() < 4 || !Number(t[1].text, 0, 65535, &sel) || !Number(t[2].text, 0, 65535, &page))
                return fail("page needs: SEL VALUE [@REG] V...");
            std::size_t from = 3;
            // A token like @1056 gives the first register; a quoted "@..." counts as a value
            // instead.
            if (!t[3].quoted && t[3].text.size() > 1 && t[3].text[0] == '@') {
                if (!Number(t[3].text.substr(1), 0, 65535, &start)) return fail("bad register '" + t[3].text + "'");
                from = 4;
            }
            std::vector<std::uint16_t> words;
            if (!Words(t, from, &words, &why)) return fail(why);
            // The words must lie in one table inside windows of this selector.
            const std::tuple<int, std::uint16_t, Table, std::uint16_t, std::uint16_t>* first = nullptr;
            // The first window declared for this selector on the current inverter gives the
            // default start.
            for (const auto& w : windows)
                if (std::get<0>(w) == current && std::get<1>(w) == sel) {
                    first = &w;
                    break;
                }
            // A page for a selector with no window on this inverter, in this text or an earlier
            // one, is refused.
            if (!first) return fail("page of selector " + std::to_string(sel) + ", which is not declared");
            if (start < 0) start = std::get<3>(*first);
            int table = -1;
            // Each word's register must fall inside some window of this selector. With "selector
            // 800 input 1056 16", "page 800 16 0x0010 1 2 3" puts the four words 16, 1, 2, 3 at
            // 1056 to 1059, while a word past 1071 would fail.
            for (std::size_t i = 0; i < words.size(); ++i) {
                const long long reg = start + static_cast<long long>(i);
                int found = -1;
                for (const auto& w : windows)
                    if (std::get<0>(w) == current && std::get<1>(w) == sel && reg >= std::get<3>(w) &&
                        reg < std::get<3>(w) + std::get<4>(w)) {
                        found = static_cast<int>(std::get<2>(w));
                        break;
                    }
                // table keeps the table of the first word, so one page can't span an input window
                // and a holding window of the same selector.
                if (found < 0 || (table >= 0 && found != table))
                    return fail("page words leave the windows of selector " + std::to_string(sel));
                table = found;
            }
            steps.push_back([id, sel, page, start, words](Bus& bus) {
                bus.SetPage(id, static_cast<std::uint16_t>(sel), static_cast<std::uint16_t>(page),
                            static_cast<std::uint16_t>(start), words);
            });
        } else if (word == "fault") {
            // f starts from the Fault defaults, and only the options given change it.
            Fault f;
            if (t.size() < 2 || !FaultByName(t[1].text, &f.kind)) return fail("unknown fault kind");
            // Options come in name-value pairs; a repeated option takes its last value, and an
            // unknown name or out-of-range value fails with both tokens in the message.
            for (std::size_t i = 2; i < t.size(); i += 2) {
                if (i + 1 >= t.size()) return fail("'" + t[i].text + "' needs a value");
                if (t[i].text == "count" && Number(t[i + 1].text, -1, 1000000, &v))
                    f.count = static_cast<int>(v);
                else if (t[i].text == "delay" && Number(t[i + 1].text, 0, 600000, &v))
                    f.delayMs = static_cast<int>(v);
                else if (t[i].text == "code" && Number(t[i + 1].text, 0, 255, &v))
                    f.exceptionCode = static_cast<std::uint8_t>(v);
                else if (t[i].text == "register" && Number(t[i + 1].text, 1, 65536, &v))
                    f.reg = static_cast<int>(v);
                else if (t[i].text == "value" && Number(t[i + 1].text, 0, 65535, &v))
                    f.value = static_cast<int>(v);
                else
                    return fail("bad fault option '" + t[i].text + " " + t[i + 1].text + "'");
            }
            steps.push_back([id, f](Bus& bus) { bus.SetFault(id, f); });
        }
    }
    // Reached only when every line has parsed, so a text is applied in full or not at all. The
    // steps run in line order, so an inverter is added before the lines that follow it set its
    // registers.
    for (auto& step : steps) step(*this);
    return true;
}

}  // namespace sim
