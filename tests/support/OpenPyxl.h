#pragma once

// Reads an .xlsx file with an independent reader (openpyxl under the system's
// Python) so that tests check what another program sees in a written file.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

struct PyxlCell {
    QString type;  // "n" number, "s" text, "b" boolean, "d" date or time, "" empty
    QString value;  // a date or time as 2024-03-01T08:00:03, 2024-03-01T00:00:00 or 00:15:00
    QString format;  // the cell's number format
};

struct PyxlBook {
    bool ok = false;
    QString error;
    QStringList sheets;
    // sheet name -> (row, column) -> cell
    std::map<QString, std::map<std::pair<int, int>, PyxlCell>> cells;

    PyxlCell At(const QString& sheet, int row, int column) const
    {
        const auto s = cells.find(sheet);
        if (s == cells.end())
            return {};
        const auto c = s->second.find({row, column});
        return c == s->second.end() ? PyxlCell{} : c->second;
    }
    // The cell as shown: numbers without ".0" when whole.
    QString Text(const QString& sheet, int row, int column) const { return At(sheet, row, column).value; }
    int MaxRow(const QString& sheet, int column) const
    {
        int last = 0;
        const auto s = cells.find(sheet);
        if (s != cells.end())
            for (const auto& [place, cell] : s->second)
                if (place.second == column && place.first > last)
                    last = place.first;
        return last;
    }
};

namespace pyxl {

// One Python for the whole test program, started at its first use: openpyxl
// is loaded once, and every read or write runs in a namespace of its own. It
// ends when the test program does (its end of the socket closes).
inline const char* const Server = R"PY(
import sys, os, re, zipfile, datetime, traceback, openpyxl

def read_book(path):
    wb = openpyxl.load_workbook(path)
    out = []
    for ws in wb.worksheets:
        out.append("S\t" + ws.title)
        for row in ws.iter_rows():
            for c in row:
                if c.value is None:
                    continue
                v = c.value
                if isinstance(v, bool):
                    t, s = "b", ("TRUE" if v else "FALSE")
                elif isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                    t, s = "d", v.isoformat()
                elif isinstance(v, (int, float)):
                    t = "n"
                    s = str(int(v)) if float(v).is_integer() else repr(float(v))
                else:
                    t, s = "s", str(v)
                out.append("C\t%d\t%d\t%s\t%s\t%s" % (c.row, c.column, t, c.number_format.replace("\t", " "), s.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")))
    return "\n".join(out)

def _copy(path, member, make):
    src = zipfile.ZipFile(path)
    items = [(i, src.read(i.filename)) for i in src.infolist()]
    src.close()
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
        for info, data in items:
            if info.filename == member:
                with out.open(member, "w", force_zip64=True) as f:
                    make(f, data)
            else:
                out.writestr(info, data)
def rewrite(path, member, function):
    _copy(path, member, lambda f, data: f.write(function(data)))
def replace_member(path, member, writer):
    _copy(path, member, lambda f, data: writer(f))

def write_book(path, script):
    names = {"sys": sys, "re": re, "zipfile": zipfile, "datetime": datetime, "openpyxl": openpyxl,
             "path": path, "wb": openpyxl.Workbook(), "rewrite": rewrite, "replace_member": replace_member}
    exec(compile(script, "<script>", "exec"), names)
    return ""

link = os.fdopen(0, "rb", buffering=0)
answer = os.fdopen(1, "wb", buffering=0)
sys.stdout = sys.stderr
def take(n):
    data = b""
    while len(data) < n:
        part = link.read(n - len(data))
        if not part:
            sys.exit(0)
        data += part
    return data
while True:
    head = link.readline()
    if not head:
        break
    kind, pathSize, scriptSize = head.split()
    path = take(int(pathSize)).decode()
    script = take(int(scriptSize)).decode()
    try:
        text, ok = (read_book(path) if kind == b"R" else write_book(path, script)), b"0"
    except BaseException:
        text, ok = traceback.format_exc(), b"1"
    data = text.encode()
    answer.write(ok + b" %d\n" % len(data) + data)
)PY";

class Python {
public:
    Python() = default;
    Python(const Python&) = delete;
    Python& operator=(const Python&) = delete;
    // Waited for, so that its time counts as the test program's.
    ~Python()
    {
        if (fd_ >= 0) {
            ::close(fd_);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // What the request gave back; nullopt with *error set when it failed.
    std::optional<QByteArray> Ask(char kind, const QString& path, const QString& script, QString* error)
    {
        if (fd_ < 0 && !Start(error))
            return std::nullopt;
        const QByteArray p = path.toUtf8();
        const QByteArray s = script.toUtf8();
        const QByteArray request = QByteArray(1, kind) + ' ' + QByteArray::number(p.size()) + ' ' +
                                   QByteArray::number(s.size()) + '\n' + p + s;
        QByteArray head;
        char c = 0;
        if (!Send(request))
            return Lost(error);
        // However long the reader takes on a loaded machine: the test's own time-out bounds a reader that hangs.
        while (Receive(&c, 1) && c != '\n')
            head += c;
        if (c != '\n')
            return Lost(error);
        const QList<QByteArray> fields = head.split(' ');
        QByteArray text(fields.value(1).toInt(), Qt::Uninitialized);
        if (fields.size() != 2 || !Receive(text.data(), text.size()))
            return Lost(error);
        if (fields[0] != "0") {
            *error = QString::fromUtf8(text);
            return std::nullopt;
        }
        return text;
    }

    static Python& Shared()
    {
        static Python python;
        return python;
    }

private:
    bool Start(QString* error)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            *error = QStringLiteral("python: no socket");
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
        char program[] = "/usr/bin/python3";
        char option[] = "-c";
        char* argv[] = {program, option, const_cast<char*>(Server), nullptr};
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (failed != 0) {
            ::close(ends[0]);
            *error = QStringLiteral("python: not started");
            return false;
        }
        fd_ = ends[0];
        pid_ = pid;
        return true;
    }

    // The Python ended (its error went to the test's output): the next request starts another.
    std::nullopt_t Lost(QString* error)
    {
        ::close(fd_);
        fd_ = -1;
        ::waitpid(pid_, nullptr, 0);
        *error = QStringLiteral("python: ended without an answer");
        return std::nullopt;
    }

    bool Send(const QByteArray& data) const
    {
        for (qsizetype sent = 0; sent < data.size();) {
            const ssize_t n = ::send(fd_, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    bool Receive(char* into, qsizetype size) const
    {
        for (qsizetype got = 0; got < size;) {
            const ssize_t n = ::recv(fd_, into + got, size - got, 0);
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    }

    int fd_ = -1;
    pid_t pid_ = 0;
};

}  // namespace pyxl

inline PyxlBook ReadWithOpenPyxl(const QString& path)
{
    PyxlBook book;
    const std::optional<QByteArray> text = pyxl::Python::Shared().Ask('R', path, {}, &book.error);
    if (!text)
        return book;
    QString sheet;
    for (const QString& line : QString::fromUtf8(*text).split(QLatin1Char('\n'))) {
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.value(0) == QLatin1String("S")) {
            sheet = f.value(1);
            book.sheets << sheet;
            book.cells[sheet];
        } else if (f.value(0) == QLatin1String("C") && f.size() >= 6) {
            QString value = f.mid(5).join(QLatin1Char('\t'));
            value.replace(QLatin1String("\\t"), QLatin1String("\t")).replace(QLatin1String("\\n"), QLatin1String("\n"));
            value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
            book.cells[sheet][{f[1].toInt(), f[2].toInt()}] = {f[3], value, f[4]};
        }
    }
    book.ok = true;
    return book;
}

// Writes an .xlsx file with openpyxl: `script` is Python that builds the
// workbook `wb` (openpyxl imported, a new workbook made) and may then change
// the saved package through `rewrite(path, member, function)` (the member's
// bytes in, new bytes out) or `replace_member(path, member, writer)` (the
// writer gets a file object to write the new member into). The path is
// `path`. Empty on success, else what Python said.
inline QString WriteWithOpenPyxl(const QString& path, const QString& script)
{
    QString error;
    if (!pyxl::Python::Shared().Ask('W', path, script, &error))
        return QStringLiteral("python: ") + error;
    return {};
}
