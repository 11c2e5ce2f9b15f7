#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.find(']') != std::string_view::npos;
}

std::string_view SectionName(std::string_view trimmed)
{
    return Trim(trimmed.substr(1, trimmed.find(']') - 1));
}

bool IsComment(std::string_view trimmed)
{
    return trimmed[0] == ';' || trimmed[0] == '#';
}

// The value of a "key=value" line: trimmed, one pair of matching quotes taken off.
std::string_view ValueOf(std::string_view line)
{
    const std::string_view t = Trim(line);
    std::string_view value = Trim(t.substr(t.find('=') + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

bool IsUtf8(const QByteArray& data)
{
    bool ascii = true;
    for (const char c : data)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return true;
    QStringDecoder probe(QStringDecoder::Utf8);
    (void)probe.decode(data).operator QString();
    return !probe.hasError();
}

// Why the bytes are no text we read; empty when they are.
QString NotText(const QByteArray& data)
{
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF"))
        return QStringLiteral("it is UTF-16 text, and only UTF-8 or ANSI text is read");
    if (data.contains('\0'))
        return QStringLiteral("it holds NUL bytes, so it is no text file");
    return {};
}

std::function<void(ReplaceStep, const QString&)>& Observer()
{
    static std::function<void(ReplaceStep, const QString&)> observer;
    return observer;
}

void Notify(ReplaceStep step, const QString& path)
{
    if (Observer())
        Observer()(step, path);
}

constexpr const char* TemporarySuffix = ".saving";
constexpr std::size_t BlockSize = 1 << 20;

std::string TemporaryPrefix(const std::string& name)
{
    return "." + name + ".";
}

std::string TemporaryName(const std::string& name)
{
    static std::atomic<unsigned> counter {0};
    return TemporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(counter++) + TemporarySuffix;
}

// Removes the temporaries of `name` in the folder whose writer is gone: a live
// writer holds a lock on its temporary until it is renamed.
void RemoveStale(int dirFd, const std::string& name)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    const std::string prefix = TemporaryPrefix(name);
    const std::string suffix = TemporarySuffix;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName.size() <= prefix.size() + suffix.size() || entryName.compare(0, prefix.size(), prefix) != 0 ||
            entryName.compare(entryName.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        stale.push_back(entryName);
    }
    ::closedir(dir);
    for (const std::string& entryName : stale) {
        const int fd = ::openat(dirFd, entryName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(dirFd, entryName.c_str(), 0);
        ::close(fd);
    }
}

QString SystemError(const char* what)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(std::strerror(errno)), QLatin1String(what));
}

// The file a path names: through symbolic links when it exists.
QString ResolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        QString target = info.canonicalFilePath();
        if (!target.isEmpty())
            return target;
    }
    return info.absoluteFilePath();
}

bool WriteAll(int fd, const QByteArray& bytes, const QString& path)
{
    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        std::size_t block = std::min(left, BlockSize);
        while (block > 0) {
            const ssize_t n = ::write(fd, data, block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            data += n;
            left -= static_cast<std::size_t>(n);
            block -= static_cast<std::size_t>(n);
        }
        Notify(ReplaceStep::Wrote, path);
    }
    return true;
}

}  // namespace

void SetReplaceObserver(std::function<void(ReplaceStep, const QString& path)> observer)
{
    Observer() = std::move(observer);
}

void RemoveStaleTemporaries(const QString& path)
{
    const QFileInfo info(ResolvedTarget(path));
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    RemoveStale(dirFd, QFile::encodeName(info.fileName()).toStdString());
    ::close(dirFd);
}

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString target = ResolvedTarget(path);
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    const std::string name = QFile::encodeName(info.fileName()).toStdString();
    QString why;
    int dirFd = -1;
    int fd = -1;
    std::string temporary;  // the temporary's name once it has one
    const auto fail = [&](const QString& reason) {
        if (fd >= 0)
            ::close(fd);
        if (!temporary.empty())
            ::unlinkat(dirFd, temporary.c_str(), 0);
        if (dirFd >= 0)
            ::close(dirFd);
        if (error)
            *error = reason;
        return false;
    };

    if (name.empty() || info.isDir())
        return fail(QStringLiteral("not a file name"));
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("the folder %1 cannot be created").arg(folder));
    dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return fail(SystemError("open folder"));
    RemoveStale(dirFd, name);

    struct stat old {};
    const bool hadFile = ::fstatat(dirFd, name.c_str(), &old, 0) == 0;

    // An unnamed file leaves nothing behind when the writer dies before the
    // rename; where the file system has none, a named one, locked at once.
    fd = ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    const bool unnamed = fd >= 0;
    if (!unnamed) {
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const std::string candidate = TemporaryName(name);
            fd = ::openat(dirFd, candidate.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
            if (fd >= 0)
                temporary = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (fd < 0)
            return fail(SystemError("create"));
    }
    if (::flock(fd, LOCK_EX) != 0)
        return fail(SystemError("lock"));
    Notify(ReplaceStep::Opened, target);

    // The new file keeps the old one's permissions (and owner, where we may).
    if (hadFile) {
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)::fchown(fd, old.st_uid, old.st_gid);
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail(SystemError("mode"));
    }
    if (!WriteAll(fd, bytes, target))
        return fail(SystemError("write"));
    if (::fsync(fd) != 0)
        return fail(SystemError("sync"));
    Notify(ReplaceStep::Synced, target);

    if (unnamed) {
        const std::string self = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100 && temporary.empty(); ++attempt) {
            const std::string candidate = TemporaryName(name);
            if (::linkat(AT_FDCWD, self.c_str(), dirFd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temporary = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (temporary.empty())
            return fail(SystemError("link"));
    }
    Notify(ReplaceStep::Linked, target);

    if (::renameat(dirFd, temporary.c_str(), dirFd, name.c_str()) != 0)
        return fail(SystemError("rename"));
    temporary.clear();
    Notify(ReplaceStep::Renamed, target);
    // The rename itself reaches the disk with the folder.
    (void)::fsync(dirFd);
    ::close(fd);
    ::close(dirFd);
    return true;
}

IniFile::IniFile(const QString& path, bool createWhenMissing)
    : path_(path), create_(createWhenMissing)
{
    sections_.emplace_back();
    const QFileInfo info(path);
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
    utf8_ = IsUtf8(data);
    eol_ = data.contains("\r\n") || data.isEmpty() ? "\r\n" : "\n";

    const std::string_view all(data.constData(), static_cast<std::size_t>(data.size()));
    std::size_t start = 0;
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
    return line ? Decode(ValueOf(*line)) : fallback;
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
            if (Decode(ValueOf(old)) == value)
                return;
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
    if (!readable_) {
        error_ = QStringLiteral("Can't write %1: %2. The file is left as it is.").arg(path_, reason_);
        return false;
    }
    if (!exists_ && !create_) {
        error_ = QStringLiteral("Can't write %1: the file does not exist").arg(path_);
        return false;
    }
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
