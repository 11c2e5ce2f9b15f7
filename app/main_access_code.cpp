// lumenfold-access-code: sets the access code of one level in the settings
// file, as a salted digest; the code itself is never written.
#include "core/Settings.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Help goes to stdout with exit 0; a usage error prints this to stderr instead.
void Usage(FILE* out)
{
    std::fprintf(out,
                 "Usage: lumenfold-access-code LEVEL [SETTINGS-FILE]\n"
                 "Sets the access code of level LEVEL (1, 2 or 3) of the configuration pages.\n"
                 "The code is read from standard input (asked twice, not shown, on a terminal)\n"
                 "and stored as a salted PBKDF2-SHA256 digest in [Access] Level<LEVEL>Code of\n"
                 "SETTINGS-FILE (default: profile/Settings.MMS beside this program, the file\n"
                 "the program reads); the file's other lines stay as they are.\n");
}

// One line of standard input, without its line end; typed unseen on a terminal.
bool ReadLine(const char* prompt, std::string& line)
{
    // The prompt and the hidden typing apply only to a terminal, so piped input is read silently.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    termios saved{};
    if (terminal) {
        // The prompt goes to stderr so that stdout carries only the final success line.
        std::fprintf(stderr, "%s", prompt);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        // With ECHO cleared, the typed code is not shown. The Enter key is not echoed either,
        // hence the newline printed after restoring.
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    if (terminal) {
        // The saved settings are restored whether or not the read succeeded, so the terminal never
        // stays silent.
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        std::fprintf(stderr, "\n");
    }
    // Input with Windows line ends keeps a trailing carriage return, which would otherwise become
    // part of the code.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    // False only when getline extracts nothing, such as at end of input. An empty line still reads
    // as true.
    return read;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    // LEVEL must be one character from '1' to '3', so "12" or "0" is rejected. Usage errors exit
    // with 2, runtime failures with 1.
    if (argc < 2 || argc > 3 || std::strlen(argv[1]) != 1 || argv[1][0] < '1' || argv[1][0] > '3') {
        Usage(stderr);
        return 2;
    }
    // The digit converts directly, for example '2' - '0' gives 2.
    const int level = argv[1][0] - '0';
    // Without a second argument, the path is the program's directory plus "profile/" and the
    // settings file name.
    const QString path = argc == 3 ? QString::fromLocal8Bit(argv[2])
                                   : QDir(QCoreApplication::applicationDirPath())
                                         .filePath(QStringLiteral("profile/") + AppSettings::FileName());
    std::string code;
    const std::string prompt = "New access code for level " + std::to_string(level) + ": ";
    if (!ReadLine(prompt.c_str(), code)) {
        std::fprintf(stderr, "lumenfold-access-code: no code given\n");
        return 1;
    }
    // Confirmation is asked only interactively; piped input supplies a single line.
    if (isatty(STDIN_FILENO)) {
        std::string again;
        if (!ReadLine("The same code again: ", again) || again != code) {
            std::fprintf(stderr, "lumenfold-access-code: the two codes differ; nothing was changed\n");
            return 1;
        }
    }
    // An empty returned string means the code was stored.
    const QString error = StoreAccessCode(path, level, QString::fromStdString(code));
    if (!error.isEmpty()) {
        std::fprintf(stderr, "lumenfold-access-code: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("Level %d: access code stored in %s\n", level, qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}
