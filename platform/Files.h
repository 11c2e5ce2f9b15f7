#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// Files written so that no failure (a full disk, a folder we may not write, a
// killed program) leaves an earlier file or line cut short: a file written
// whole replaces the old one in one rename, and an appended file only ever
// gets whole lines.

// Replaces the file at `path` (through a symbolic link, the file it names) with
// `bytes`: they are written to an unnamed file in the same folder, synced, and
// renamed over the target, so that the target is at every moment either the old
// or the new file whole. Missing folders are created. Temporary files of a
// writer that was killed are removed on the next replacement or read of that
// file. On failure the target is untouched, nothing is left behind, and
// `error` (when given) says why.
[[nodiscard]] bool ReplaceFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Makes the folder when it is missing; false, with `why`, when it cannot be
// made or written to.
bool FolderWritable(const QString& folder, QString* why = nullptr);

// The same for a writer that opens the file itself by its path (a library
// that writes a whole file): `write` gets the path of the temporary, locked
// and named as every temporary of ours, and writes it whole; false with `why`
// when it could not. It also gets a folder for temporaries of its own, made
// beside the temporary and named after it, and removed with what it holds when
// the writing ends (or, after a writer that was killed, by the clean-up below).
// Nothing of the temporary is left on failure.
[[nodiscard]] bool ReplaceFileWith(
    const QString& path, const std::function<bool(const QString& temporary, const QString& folder, QString* why)>& write,
    QString* error = nullptr);

// Removes the temporary files left in the folder of `path` by writers that
// were killed, whatever file they were writing, with the folders of their
// writers' own temporaries (also the ".part" files of earlier versions'
// workbook saves); every replacement does it too. What a writer still at work
// holds is kept.
void RemoveStaleTemporaries(const QString& path);
// The same for the folder itself.
void RemoveStaleTemporariesIn(const QString& folder);

// The steps of a replacement, in order ("Wrote" once for each block of 1 MiB;
// "FolderMade" only for a writer that gets a folder, ReplaceFileWith).
enum class ReplaceStep { Opened, FolderMade, Wrote, Synced, Linked, Renamed };
// Called at each step with the target's path (tests watch or interrupt
// replacements with it); an empty function for none.
void SetReplaceObserver(std::function<void(ReplaceStep, const QString& path)> observer);

enum class AppendResult { Written, NoFile, Failed };

// Appends `lines` (whole lines, each with its line end) to the existing file at
// `path` and syncs them to the disk. A last line that a killed writer left
// unfinished gets its line end first (nothing is taken away), so the new lines
// start lines of their own; a write that fails is taken back, so the file keeps
// the length it had. NoFile when there is no file at `path`
// (nothing is created); Failed, with `error` saying why, when it cannot be
// written.
[[nodiscard]] AppendResult AppendLines(const QString& path, const QByteArray& lines, QString* error = nullptr);
// The same; a missing file is created holding `header` and then `lines`, whole.
[[nodiscard]] AppendResult AppendLinesCreating(const QString& path, const QByteArray& header,
                                               const QByteArray& lines, QString* error = nullptr);

// The steps of an append, in order; "EndedLine" only when an unfinished last line gets its end.
enum class AppendStep { Opened, EndedLine, Wrote, Synced };
void SetAppendObserver(std::function<void(AppendStep, const QString& path)> observer);

// True when the bytes are UTF-8 text (plain ASCII included); a sequence cut
// off at their end is no UTF-8.
bool IsUtf8Text(const QByteArray& data);
// Text read from a file: UTF-8 when the bytes are, else Latin-1 (files made on Windows).
QString DecodeText(const QByteArray& bytes);
// Text of a file a user hands in: UTF-8, with or without its byte-order mark;
// UTF-16 with its byte-order mark (either byte order); other bytes without a
// mark as Windows-1252 (the code page spreadsheet programs save CSV files in),
// with `note` saying so and naming the first line that is no UTF-8 (empty for
// UTF-8 and UTF-16). Refused, false with `why` saying why and naming the line:
// zero bytes without a mark (UTF-16 without its mark), UTF-16 cut short or
// broken, NUL characters, and a file with the UTF-8 mark that is no UTF-8.
bool DecodeHandedInText(const QByteArray& bytes, QString* text, QString* why, QString* note = nullptr);
// Windows-1252 text: 0x80 to 0x9F by the code page's table (the five codes it
// leaves out as the control characters of the same number), the rest as Latin-1.
QString FromWindows1252(const QByteArray& bytes);

// The existing file or folder whose path matches `path` without regard to the
// case of its names (profile folders made on Windows); `path` itself when none does.
QString FindFileNoCase(const QString& path);
