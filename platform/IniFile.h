#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// INI file with the semantics of the profile files: sections and keys match
// without regard to case, a missing key reads as the default, values are
// trimmed, and a write changes only its own line (or appends one), keeping
// every other line, comment and unknown key as it was. Writes go to disk at
// once; a file that does not exist is not created unless asked for.
class IniFile {
public:
    explicit IniFile(const QString& path, bool createWhenMissing = false);

    const QString& Path() const { return path_; }
    bool Exists() const { return exists_; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    // The whole value as a decimal or 0x-prefixed number; fallback when missing or malformed.
    long long ReadNumber(const QString& section, const QString& key, long long fallback) const;
    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // Returns false when the file could not be written (or does not exist and
    // may not be created); the value is then kept in memory only.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteNumber(const QString& section, const QString& key, long long value);

private:
    struct Found {
        int sectionLine = -1;  // line of the "[section]" header
        int keyLine = -1;      // line of the key, -1 when missing
        int lastLine = -1;     // last non-blank line of the section
    };
    Found Find(const QString& section, const QString& key) const;
    QString Decode(const std::string& bytes) const;
    std::string Encode(const QString& text) const;
    bool Save() const;

    QString path_;
    bool exists_ = false;
    bool create_ = false;
    bool utf8_ = true;
    std::string eol_ = "\r\n";
    std::vector<std::string> lines_;
};
