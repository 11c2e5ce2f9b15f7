/*
 * Reads a profile-style INI file into sections of raw byte lines, indexing the first section and
 * key of each case-folded name. Reads decode bytes as UTF-8 or Latin-1, writes encode the same way
 * and touch only their own line, and Save rewrites the whole text with its byte-order mark and
 * line ending kept. Files that are not text clear readable_, which blocks every write and Save.
 */
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <climits>
#include <cstdlib>

namespace {

std::string_view Trim(std::string_view s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool IsSectionHeader(std::string_view trimmed)
{
    // Anything after the first ']' is ignored when the name is taken, so "[Main] ; note" names
    // Main.
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos;
}

std::string_view SectionName(std::string_view trimmed)
{
    return Trim(trimmed.substr(1, trimmed.find(']') - 1));
}

bool IsComment(std::string_view trimmed)
{
    // Callers pass only non-empty trimmed text, since the first character is read unchecked.
    return trimmed[0] == ';' || trimmed[0] == '#';
}

// The value of a "key=value" line: trimmed, one pair of matching quotes taken off.
std::string_view ValueOf(std::string_view line)
{
    const std::string_view t = Trim(line);
    // The value is everything after the first '=', so "k = a=b" reads as "a=b".
    std::string_view value = Trim(t.substr(t.find('=') + 1));
    // Only a matching pair is taken off: 'x' gives x, while a value opened by one kind of quote
    // and closed by the other keeps both.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Why the bytes are no text we read; empty when they are.
QString NotText(const QByteArray& data)
{
    // The UTF-16 byte-order marks are tested before NUL bytes, so such files get the UTF-16
    // reason.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return QStringLiteral("it is UTF-16 text, and only UTF-8 or ANSI text is read");
    if (data.contains('\0'))
        return QStringLiteral("it holds NUL bytes, so it is no text file");
    return {};
}

}  // namespace

IniFile::IniFile(const QString& path, bool createWhenMissing)
    : path_(path), create_(createWhenMissing)
{
    // The unnamed first section takes the lines before any header, so sections_.back() always
    // exists while parsing and writing.
    sections_.emplace_back();
    const QFileInfo info(path);
    // A missing file stays readable and empty, so writes work and Save may create it when asked
    // to.
    if (!info.exists() || info.isDir())
        return;
    exists_ = true;
    RemoveStaleTemporaries(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        readable_ = false;
        reason_ = f.errorString();
        error_ = QStringLiteral("Can't read %1: %2").arg(path, reason_);
        return;
    }
    Parse(f.readAll());
}

void IniFile::Parse(const QByteArray& bytes)
{
    reason_ = NotText(bytes);
    if (!reason_.isEmpty()) {
        readable_ = false;
        error_ = QStringLiteral("Can't read %1: %2. The file is left as it is.").arg(path_, reason_);
        return;
    }
    QByteArray data = bytes;
    bom_ = data.startsWith("\xEF\xBB\xBF");
    if (bom_)
        data.remove(0, 3);
    utf8_ = IsUtf8Text(data);
    // Lines end in CRLF when any line has one or the file is empty; only a non-empty file with no
    // CRLF at all is written back with LF.
    eol_ = data.contains("\r\n") || data.isEmpty() ? "\r\n" : "\n";

    const std::string_view all(data.constData(), static_cast<std::size_t>(data.size()));
    std::size_t start = 0;
    // Splits on '\n' and strips one '\r'; a final newline adds no empty line, and Text ends every
    // line with eol_, so "a\nb" saves as "a\nb\n".
    while (start < all.size()) {
        std::size_t nl = all.find('\n', start);
        if (nl == std::string_view::npos)
            nl = all.size();
        std::string_view line = all.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        start = nl + 1;

        const std::string_view t = Trim(line);
        if (IsSectionHeader(t)) {
            Section s;
            s.hasHeader = true;
            s.header = line;
            sections_.push_back(std::move(s));
            const QString folded = Decode(SectionName(t)).toCaseFolded();
            // A repeated section name keeps its lines and is saved, but look-ups reach only its
            // first occurrence.
            if (!sectionIndex_.contains(folded))
                sectionIndex_.insert(folded, static_cast<int>(sections_.size() - 1));
            continue;
        }
        Section& s = sections_.back();
        s.lines.emplace_back(line);
        Index(s, static_cast<int>(s.lines.size() - 1));
    }
}

void IniFile::Index(Section& s, int line)
{
    const std::string_view t = Trim(s.lines[static_cast<std::size_t>(line)]);
    if (t.empty())
        return;
    // Comments count as non-blank, so keys added later land after a section's trailing comments.
    s.lastNonBlank = std::max(s.lastNonBlank, line);
    if (IsComment(t))
        return;
    const auto eq = t.find('=');
    if (eq == std::string::npos)
        return;
    const QString folded = Decode(Trim(t.substr(0, eq))).toCaseFolded();
    if (!s.keys.contains(folded))
        s.keys.insert(folded, line);
}

QString IniFile::Decode(std::string_view bytes) const
{
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Encode makes the same choice, so written lines match the bytes the file already holds.
    return utf8_ ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

std::string IniFile::Encode(const QString& text) const
{
    const QByteArray raw = utf8_ ? text.toUtf8() : text.toLatin1();
    return std::string(raw.constData(), static_cast<std::size_t>(raw.size()));
}

const IniFile::Section* IniFile::FindSection(const QString& section) const
{
    const auto it = sectionIndex_.constFind(section.toCaseFolded());
    return it == sectionIndex_.constEnd() ? nullptr : &sections_[static_cast<std::size_t>(*it)];
}

const std::string* IniFile::FindLine(const QString& section, const QString& key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    const auto it = s->keys.constFind(key.toCaseFolded());
    return it == s->keys.constEnd() ? nullptr : &s->lines[static_cast<std::size_t>(*it)];
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const std::string* line = FindLine(section, key);
    // A key that is present but empty reads as empty, not as the fallback.
    return line ? Decode(ValueOf(*line)) : fallback;
}

long long IniFile::ReadNumber(const QString& section, const QString& key, long long fallback) const
{
    const QString text = ReadString(section, key).trimmed();
    bool ok = false;
    // "0x1F" gives 31 and "-5" gives -5; an empty value or one with trailing text, such as
    // "12abc", gives the fallback.
    long long v = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                              : text.toLongLong(&ok, 10);
    return ok ? v : fallback;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindLine(section, key) != nullptr;
}

bool IniFile::HasSection(const QString& section) const
{
    return FindSection(section) != nullptr;
}

QStringList IniFile::Sections() const
{
    QStringList out;
    for (const Section& s : sections_)
        if (s.hasHeader)
            out << Decode(SectionName(Trim(s.header)));
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList out;
    const Section* s = FindSection(section);
    if (!s)
        return out;
    for (const std::string& line : s->lines) {
        const std::string_view t = Trim(line);
        if (t.empty() || IsComment(t))
            continue;
        const auto eq = t.find('=');
        if (eq != std::string::npos)
            out << Decode(Trim(t.substr(0, eq)));
    }
    return out;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!readable_)
        return;
    const std::string line = Encode(key) + "=" + Encode(value);
    const auto found = sectionIndex_.constFind(section.toCaseFolded());
    if (found != sectionIndex_.constEnd()) {
        Section& s = sections_[static_cast<std::size_t>(*found)];
        const auto at = s.keys.constFind(key.toCaseFolded());
        if (at != s.keys.constEnd()) {
            std::string& old = s.lines[static_cast<std::size_t>(*at)];
            // Comparing decoded values keeps an unchanged write from rewriting the line or marking
            // the file modified, so its spacing and quotes stay.
            if (Decode(ValueOf(old)) == value)
                return;
            // A changed value replaces the whole line with key=value as the caller spelled it,
            // dropping the old spacing and quotes.
            old = line;
        } else {
            // After the section's last line that is not blank; only blank lines move.
            const int insertAt = s.lastNonBlank + 1;
            s.lines.insert(s.lines.begin() + insertAt, line);
            s.lastNonBlank = insertAt;
            s.keys.insert(key.toCaseFolded(), insertAt);
        }
    } else {
        Section& last = sections_.back();
        const std::string& lastLine = !last.lines.empty() ? last.lines.back() : last.header;
        // A blank line separates the new section from a non-blank line above; an empty file has
        // neither, so it becomes just "[S]" and "k=v".
        if (!Trim(lastLine).empty())
            last.lines.emplace_back();
        Section s;
        s.hasHeader = true;
        s.header.reserve(static_cast<std::size_t>(section.size()) + 2);
        s.header += '[';
        s.header += Encode(section);
        s.header += ']';
        s.lines.push_back(line);
        s.lastNonBlank = 0;
        s.keys.insert(key.toCaseFolded(), 0);
        sections_.push_back(std::move(s));
        sectionIndex_.insert(section.toCaseFolded(), static_cast<int>(sections_.size() - 1));
    }
    modified_ = true;
}

void IniFile::WriteNumber(const QString& section, const QString& key, long long value)
{
    WriteString(section, key, QString::number(value));
}

QByteArray IniFile::Text() const
{
    qsizetype size = bom_ ? 3 : 0;
    for (const Section& s : sections_) {
        size += static_cast<qsizetype>(s.header.size() + eol_.size());
        for (const std::string& line : s.lines)
            size += static_cast<qsizetype>(line.size() + eol_.size());
    }
    QByteArray all;
    all.reserve(size);
    if (bom_)
        all += "\xEF\xBB\xBF";
    const auto add = [&](const std::string& line) {
        all.append(line.data(), static_cast<qsizetype>(line.size()));
        all.append(eol_.data(), static_cast<qsizetype>(eol_.size()));
    };
    for (const Section& s : sections_) {
        if (s.hasHeader)
            add(s.header);
        for (const std::string& line : s.lines)
            add(line);
    }
    return all;
}

bool IniFile::Save()
{
    // An unreadable file is never written, a missing one only when creating is allowed, and an
    // existing unchanged one succeeds without touching the disk.
    if (!readable_) {
        error_ = QStringLiteral("Can't write %1: %2. The file is left as it is.").arg(path_, reason_);
        return false;
    }
    if (!exists_ && !create_) {
        error_ = QStringLiteral("Can't write %1: the file does not exist").arg(path_);
        return false;
    }
    // A missing file that may be created is written even with no changes.
    if (exists_ && !modified_)
        return true;
    QString why;
    if (!ReplaceFile(path_, Text(), &why)) {
        error_ = QStringLiteral("Can't write %1: %2. The file is left as it is.").arg(path_, why);
        return false;
    }
    exists_ = true;
    modified_ = false;
    error_.clear();
    return true;
}
