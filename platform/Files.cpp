#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The observer of the steps of one kind of write (ReplaceStep, AppendStep).
template <class Step>
std::function<void(Step, const QString&)>& Observer()
{
    static std::function<void(Step, const QString&)> observer;
    return observer;
}

template <class Step>
void Notify(Step step, const QString& path)
{
    if (Observer<Step>())
        Observer<Step>()(step, path);
}

constexpr const char* TemporarySuffix = ".saving";
// The folder beside a temporary of ours for a writer's own temporaries.
constexpr const char* WriterFolderSuffix = ".parts";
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

bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::size_t n = std::strlen(suffix);
    return text.size() > n && text.compare(text.size() - n, n, suffix) == 0;
}

// The entries of the folder `name` in `dirFd` ("." for that folder itself);
// nullptr when it cannot be listed.
DIR* OpenListing(int dirFd, const char* name)
{
    const int fd = ::openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

// The process that wrote a temporary of ours: "." <file> "." <pid> "-" <n> ".saving",
// or the ".part" name workbook saves of earlier versions used, "." <file> "." <pid>
// ".part"; 0 for any other name.
long TemporaryWriter(const std::string& entry, bool* locked)
{
    if (entry.size() < 4 || entry[0] != '.')
        return 0;
    std::string rest;
    if (EndsWith(entry, TemporarySuffix)) {
        rest = entry.substr(0, entry.size() - std::strlen(TemporarySuffix));
        const std::size_t dash = rest.rfind('-');
        if (dash == std::string::npos || !AllDigits(rest.substr(dash + 1)))
            return 0;
        rest.resize(dash);
        *locked = true;
    } else if (EndsWith(entry, ".part")) {
        rest = entry.substr(0, entry.size() - 5);
        *locked = false;
    } else {
        return 0;
    }
    const std::size_t dot = rest.rfind('.');
    if (dot == std::string::npos || dot == 0 || !AllDigits(rest.substr(dot + 1)) || rest.size() - dot > 12)
        return 0;
    return std::stol(rest.substr(dot + 1));
}

// The writer's folder of the temporary `temporary` (a name in the folder
// `dirFd`) is stale when that temporary is gone or no writer holds its lock.
bool WriterFolderStale(int dirFd, const std::string& temporary)
{
    const int fd = ::openat(dirFd, temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT;
    const bool unlocked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return unlocked;
}

// Removes the folder `name` in `dirFd` with the files in it.
void RemoveFolderWithFiles(int dirFd, const std::string& name)
{
    DIR* dir = OpenListing(dirFd, name.c_str());
    if (!dir)
        return;
    std::vector<std::string> files;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            files.emplace_back(entry->d_name);
    for (const std::string& file : files)
        ::unlinkat(::dirfd(dir), file.c_str(), 0);
    ::closedir(dir);
    ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
}

// Removes the temporaries in the folder whose writer is gone, whatever file
// they were for: a live writer of ours holds a lock on its temporary until it
// is renamed, and its own writer's folder lives as long as that lock; a
// ".part" of an earlier version is stale once its process is.
void RemoveStale(int dirFd)
{
    DIR* dir = OpenListing(dirFd, ".");
    if (!dir)
        return;
    std::vector<std::pair<std::string, bool>> stale;  // name, locked while written
    std::vector<std::string> folders;                 // writers' folders, by the temporary they belong to
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        bool locked = false;
        if (EndsWith(name, WriterFolderSuffix)) {
            const std::string temporary = name.substr(0, name.size() - std::strlen(WriterFolderSuffix));
            if (TemporaryWriter(temporary, &locked) > 0 && locked)
                folders.push_back(temporary);
            continue;
        }
        const long pid = TemporaryWriter(entry->d_name, &locked);
        if (pid > 0 && (locked || pid == ::getpid() || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)))
            stale.emplace_back(entry->d_name, locked);
    }
    ::closedir(dir);
    // The folders first, while their temporaries still tell whether a writer lives.
    for (const std::string& temporary : folders)
        if (WriterFolderStale(dirFd, temporary))
            RemoveFolderWithFiles(dirFd, temporary + WriterFolderSuffix);
    for (const auto& [entryName, locked] : stale) {
        const int fd = ::openat(dirFd, entryName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!locked || ::flock(fd, LOCK_EX | LOCK_NB) == 0))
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

// Writes every byte, in blocks of 1 MiB; `afterBlock` (when given) runs after each.
bool WriteAll(int fd, const QByteArray& bytes, const std::function<void()>& afterBlock)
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
        if (afterBlock)
            afterBlock();
    }
    return true;
}

// True when the file of `size` bytes is empty or ends with a line end; -1
// when its last byte cannot be read.
int EndsWithLineEnd(int fd, off_t size)
{
    if (size == 0)
        return 1;
    char last = 0;
    if (::pread(fd, &last, 1, size - 1) != 1)
        return -1;
    return last == '\n' ? 1 : 0;
}

}  // namespace

void SetReplaceObserver(std::function<void(ReplaceStep, const QString& path)> observer)
{
    Observer<ReplaceStep>() = std::move(observer);
}

bool FolderWritable(const QString& folder, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (!QDir().mkpath(folder))
        return refuse(QStringLiteral("the folder %1 cannot be made").arg(folder));
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return refuse(QStringLiteral("the folder %1 cannot be written to (%2)")
                          .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
    return true;
}

void RemoveStaleTemporariesIn(const QString& folder)
{
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    RemoveStale(dirFd);
    ::close(dirFd);
}

void RemoveStaleTemporaries(const QString& path)
{
    RemoveStaleTemporariesIn(QFileInfo(ResolvedTarget(path)).absolutePath());
}

namespace {

// Writes the content of a replacement: into the open temporary `fd`, or by
// the temporary's path (`path`, for writers that open the file themselves).
// False, with `why`, when it could not.
using ContentWriter = std::function<bool(int fd, const QString& path, QString* why)>;

// Replaces the file at `path` with what `write` puts into a temporary beside it.
// `unnamedFirst`: the temporary has no name until it is complete, where the file
// system allows (the writer then gets an empty path).
bool Replace(const QString& path, bool unnamedFirst, const ContentWriter& write, QString* error)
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
    RemoveStale(dirFd);

    struct stat old {};
    const bool hadFile = ::fstatat(dirFd, name.c_str(), &old, 0) == 0;

    // An unnamed file leaves nothing behind when the writer dies before the
    // rename; where the file system has none, a named one, locked at once.
    if (unnamedFirst)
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
    const QString temporaryPath =
        unnamed ? QString() : QDir(folder).filePath(QFile::decodeName(QByteArray::fromStdString(temporary)));
    if (!write(fd, temporaryPath, &why))
        return fail(why);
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

}  // namespace

bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error)
{
    return Replace(
        path, true,
        [&](int fd, const QString& written, QString* why) {
            if (WriteAll(fd, bytes, [&] { Notify(ReplaceStep::Wrote, ResolvedTarget(path)); }))
                return true;
            *why = SystemError("write");
            (void)written;
            return false;
        },
        error);
}

bool ReplaceFileWith(const QString& path,
                     const std::function<bool(const QString& temporary, const QString& folder, QString* why)>& write,
                     QString* error)
{
    return Replace(
        path, false,
        [&](int, const QString& temporary, QString* why) {
            const QFileInfo info(temporary);
            const QByteArray folderName = QFile::encodeName(info.fileName()) + WriterFolderSuffix;
            const QString folder = info.dir().filePath(QFile::decodeName(folderName));
            if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
                *why = SystemError("create folder");
                return false;
            }
            Notify(ReplaceStep::FolderMade, ResolvedTarget(path));
            const bool written = write(temporary, folder, why);
            const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                RemoveFolderWithFiles(dirFd, folderName.toStdString());
                ::close(dirFd);
            }
            if (!written)
                return false;
            Notify(ReplaceStep::Wrote, ResolvedTarget(path));
            return true;
        },
        error);
}

AppendResult AppendLines(const QString& path, const QByteArray& lines, QString* error)
{
    QString why;
    int fd = -1;
    const auto fail = [&](const QString& reason) {
        if (fd >= 0)
            ::close(fd);
        if (error)
            *error = reason;
        return AppendResult::Failed;
    };
    fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT)
            return AppendResult::NoFile;
        return fail(SystemError("open"));
    }
    // One writer at a time, also across programs.
    if (::flock(fd, LOCK_EX) != 0)
        return fail(SystemError("lock"));
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return fail(SystemError("stat"));
    if (!S_ISREG(st.st_mode))
        return fail(QStringLiteral("not a file"));
    Notify(AppendStep::Opened, path);

    // A line that a killed writer left unfinished gets its line end first, so
    // that the new lines start lines of their own and no byte is taken away.
    const off_t size = st.st_size;
    const int ended = EndsWithLineEnd(fd, size);
    if (ended < 0)
        return fail(SystemError("read"));
    const QByteArray bytes = ended ? lines : "\r\n" + lines;
    if (!ended)
        Notify(AppendStep::EndedLine, path);
    if (!WriteAll(fd, bytes, {})) {
        const QString reason = SystemError("write");
        (void)::ftruncate(fd, size);
        return fail(reason);
    }
    Notify(AppendStep::Wrote, path);
    if (::fdatasync(fd) != 0) {
        const QString reason = SystemError("sync");
        (void)::ftruncate(fd, size);
        return fail(reason);
    }
    Notify(AppendStep::Synced, path);
    ::close(fd);
    return AppendResult::Written;
}

AppendResult AppendLinesCreating(const QString& path, const QByteArray& header, const QByteArray& lines,
                                 QString* error)
{
    const AppendResult appended = AppendLines(path, lines, error);
    if (appended != AppendResult::NoFile)
        return appended;
    return ReplaceFile(path, header + lines, error) ? AppendResult::Written : AppendResult::Failed;
}

void SetAppendObserver(std::function<void(AppendStep, const QString& path)> observer)
{
    Observer<AppendStep>() = std::move(observer);
}

bool IsUtf8Text(const QByteArray& data)
{
    bool ascii = true;
    for (const char c : data)
        ascii &= static_cast<unsigned char>(c) < 0x80;
    if (ascii)
        return true;
    // Stateless: a sequence left unfinished at the end is an error too, not
    // bytes kept for a next piece of text that never comes.
    QStringDecoder probe(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)probe.decode(data).operator QString();
    return !probe.hasError();
}

QString DecodeText(const QByteArray& bytes)
{
    return IsUtf8Text(bytes) ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

QString FromWindows1252(const QByteArray& bytes)
{
    // 0x80 to 0x9F; the five the code page leaves out keep their own code.
    static constexpr char16_t High[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? High[b - 0x80] : char16_t{b});
    }
    return text;
}

bool DecodeHandedInText(const QByteArray& bytes, QString* text, QString* why, QString* note)
{
    if (note)
        note->clear();
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    // The number of the line (from 1) that holds position `at` of `decoded`.
    const auto lineOf = [](QStringView decoded, qsizetype at) { return decoded.left(at).count(u'\n') + 1; };
    QString decoded;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        decoded = utf16.decode(bytes.mid(2));
        if (utf16.hasError() || bytes.size() % 2 != 0) {
            const qsizetype bad = decoded.indexOf(QChar::ReplacementCharacter);
            return refuse(QStringLiteral("it is no whole UTF-16 text (line %1)")
                              .arg(lineOf(decoded, bad < 0 ? decoded.size() : bad)));
        }
    } else {
        const bool marked = bytes.startsWith("\xEF\xBB\xBF");
        const QByteArray data = marked ? bytes.mid(3) : bytes;
        const qsizetype zero = data.indexOf('\0');
        if (zero >= 0)
            return refuse(QStringLiteral("line %1 holds zero bytes, as UTF-16 text without its byte-order mark does")
                              .arg(data.left(zero).count('\n') + 1));
        // The first line (from 1) that is no UTF-8 text; 0 when every line is.
        qsizetype badLine = 0;
        qsizetype line = 1;
        for (qsizetype start = 0; start < data.size() && badLine == 0; ++line) {
            qsizetype end = data.indexOf('\n', start);
            if (end < 0)
                end = data.size();
            if (!IsUtf8Text(data.mid(start, end - start)))
                badLine = line;
            start = end + 1;
        }
        if (badLine == 0) {
            decoded = QString::fromUtf8(data);
        } else if (marked) {
            return refuse(QStringLiteral("line %1 is no UTF-8 text, though the file begins with the UTF-8 byte-order "
                                         "mark")
                              .arg(badLine));
        } else {
            // Saved in the Windows code page, as spreadsheet programs save CSV files.
            decoded = FromWindows1252(data);
            if (note)
                *note = QStringLiteral("line %1 is no UTF-8 text: the file is read as Windows-1252").arg(badLine);
        }
    }
    const qsizetype nul = decoded.indexOf(QChar(0));
    if (nul >= 0)
        return refuse(QStringLiteral("line %1 holds NUL characters, as UTF-16 text without its byte-order mark does")
                          .arg(lineOf(decoded, nul)));
    if (text)
        *text = decoded;
    return true;
}

QString FindFileNoCase(const QString& path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    const QString parentPath = info.path();
    if (parentPath == path || parentPath.isEmpty())
        return path;
    const QString parent = FindFileNoCase(parentPath);
    const QDir dir(parent);
    if (!dir.exists())
        return path;
    const QString name = info.fileName();
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry) + (path.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString());
    return path;
}
