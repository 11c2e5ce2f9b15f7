#pragma once

#include "platform/Files.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// INI file with the semantics of the profile files: sections and keys match
// without regard to case, a missing key reads as the default, values are
// trimmed, and a write changes only its own line (or adds one), keeping every
// other line, comment and unknown key as it was.
//
// Writes change the text in memory; Save puts all of them on disk in one
// replacement of the file. A file that does not exist is not created unless
// asked for. A file we cannot read as text (UTF-16, NUL bytes, no read
// permission) reads as empty and is never written.
class IniFile {
public:
    explicit IniFile(const QString& path, bool createWhenMissing = false);

    const QString& Path() const { return path_; }
    bool Exists() const { return exists_; }
    // False when the file is there but could not be read as text (see Error).
    bool Readable() const { return readable_; }
    // A message naming the file and what went wrong when it was read or last
    // saved; empty when nothing did.
    const QString& Error() const { return error_; }

    QString ReadString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    // The whole value as a decimal or 0x-prefixed number; fallback when missing or malformed.
    long long ReadNumber(const QString& section, const QString& key, long long fallback) const;
    bool HasKey(const QString& section, const QString& key) const;
    bool HasSection(const QString& section) const;
    QStringList Sections() const;
    QStringList Keys(const QString& section) const;

    // Sets the value in memory; a value equal to what the file holds changes nothing.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteNumber(const QString& section, const QString& key, long long value);
    // True when a write changed the text since it was read or last saved.
    bool Modified() const { return modified_; }

    // Writes every change at once (ReplaceFile). True when written or when
    // nothing changed; false, with Error set and the file as it was, when the
    // file is unreadable, missing (and may not be created) or cannot be written.
    [[nodiscard]] bool Save();

    // The whole text as it would be saved.
    QByteArray Text() const;

private:
    struct Section {
        bool hasHeader = false;
        std::string header;              // the "[name]" line as it stands
        std::vector<std::string> lines;  // the lines below the header
        QHash<QString, int> keys;        // folded key -> its first line
        int lastNonBlank = -1;           // last line that is not blank, -1 for none
    };
    void Parse(const QByteArray& data);
    void Index(Section& s, int line);
    const Section* FindSection(const QString& section) const;
    const std::string* FindLine(const QString& section, const QString& key) const;
    QString Decode(std::string_view bytes) const;
    std::string Encode(const QString& text) const;

    QString path_;
    QString error_;
    QString reason_;  // why the file could not be read
    bool exists_ = false;
    bool create_ = false;
    bool readable_ = true;
    bool modified_ = false;
    bool utf8_ = true;
    bool bom_ = false;
    std::string eol_ = "\r\n";
    std::vector<Section> sections_;       // sections_[0]: the lines before the first header
    QHash<QString, int> sectionIndex_;    // folded name -> first section of that name
};
