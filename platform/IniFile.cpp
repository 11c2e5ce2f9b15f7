#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool IsSectionHeader(const std::string& trimmed)
{
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string::npos;
}

std::string SectionName(const std::string& trimmed)
{
    return Trim(trimmed.substr(1, trimmed.find(']') - 1));
}
}

IniFile::IniFile(const QString& path, bool createWhenMissing)
    : path_(path), create_(createWhenMissing)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    exists_ = true;
    QByteArray data = f.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    auto probe = QStringDecoder(QStringDecoder::Utf8);
    (void)probe.decode(data).operator QString();
    utf8_ = !probe.hasError();
    eol_ = data.contains("\r\n") || data.isEmpty() ? "\r\n" : "\n";
    std::string all(data.constData(), static_cast<size_t>(data.size()));
    size_t start = 0;
    while (start < all.size()) {
        size_t nl = all.find('\n', start);
        if (nl == std::string::npos)
            nl = all.size();
        std::string line = all.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(line);
        start = nl + 1;
    }
}

QString IniFile::Decode(const std::string& bytes) const
{
    const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return utf8_ ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
}

std::string IniFile::Encode(const QString& text) const
{
    const QByteArray raw = utf8_ ? text.toUtf8() : text.toLatin1();
    return std::string(raw.constData(), static_cast<size_t>(raw.size()));
}

IniFile::Found IniFile::Find(const QString& section, const QString& key) const
{
    Found found;
    bool inSection = false;
    for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
        const std::string t = Trim(lines_[i]);
        if (IsSectionHeader(t)) {
            if (inSection)
                break;
            if (Decode(SectionName(t)).compare(section, Qt::CaseInsensitive) == 0) {
                inSection = true;
                found.sectionLine = i;
                found.lastLine = i;
            }
            continue;
        }
        if (!inSection || t.empty())
            continue;
        found.lastLine = i;
        if (found.keyLine >= 0 || t[0] == ';' || t[0] == '#')
            continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            continue;
        if (Decode(Trim(t.substr(0, eq))).compare(key, Qt::CaseInsensitive) == 0)
            found.keyLine = i;
    }
    return found;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const
{
    const Found f = Find(section, key);
    if (f.keyLine < 0)
        return fallback;
    const std::string t = Trim(lines_[f.keyLine]);
    std::string value = Trim(t.substr(t.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return Decode(value);
}

long long IniFile::ReadNumber(const QString& section, const QString& key, long long fallback) const
{
    const QString text = ReadString(section, key).trimmed();
    bool ok = false;
    long long v = text.startsWith("0x", Qt::CaseInsensitive) ? text.mid(2).toLongLong(&ok, 16)
                                                              : text.toLongLong(&ok, 10);
    return ok ? v : fallback;
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return Find(section, key).keyLine >= 0;
}

bool IniFile::HasSection(const QString& section) const
{
    return Find(section, QString()).sectionLine >= 0;
}

QStringList IniFile::Sections() const
{
    QStringList out;
    for (const auto& line : lines_) {
        const std::string t = Trim(line);
        if (IsSectionHeader(t))
            out << Decode(SectionName(t));
    }
    return out;
}

QStringList IniFile::Keys(const QString& section) const
{
    QStringList out;
    const Found f = Find(section, QString());
    if (f.sectionLine < 0)
        return out;
    for (int i = f.sectionLine + 1; i <= f.lastLine; ++i) {
        const std::string t = Trim(lines_[i]);
        if (t.empty() || t[0] == ';' || t[0] == '#')
            continue;
        const auto eq = t.find('=');
        if (eq != std::string::npos)
            out << Decode(Trim(t.substr(0, eq)));
    }
    return out;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    const std::string line = Encode(key) + "=" + Encode(value);
    const Found f = Find(section, key);
    if (f.keyLine >= 0) {
        lines_[f.keyLine] = line;
    } else if (f.sectionLine >= 0) {
        lines_.insert(lines_.begin() + f.lastLine + 1, line);
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty())
            lines_.push_back(std::string());
        lines_.push_back("[" + Encode(section) + "]");
        lines_.push_back(line);
    }
    return Save();
}

bool IniFile::WriteNumber(const QString& section, const QString& key, long long value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::Save() const
{
    if (!exists_ && !create_)
        return false;
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    std::string all;
    for (const auto& line : lines_)
        all += line + eol_;
    f.write(all.data(), static_cast<qint64>(all.size()));
    if (!f.commit())
        return false;
    const_cast<IniFile*>(this)->exists_ = true;
    return true;
}
