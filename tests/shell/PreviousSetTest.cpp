/*
 * Tests how the previous run's settings file, profile/PreviousSet.MMS, is read at start and
 * written back, using the ProfileWindowFixture's folder, Start and recorded dialogs. Start loads
 * the file into the edits, the hidden-tab flag, the language index and the found-ID list, and asks
 * for a base folder when the file is missing. WritePreviousSettings rewrites values in place,
 * keeps every other line and appends the keys the file lacks, up to ID254. Both calls return 0 on
 * success and 1 for a missing file. A file that cannot be read or written is reported in a message
 * and left as it is.
 */
#include "tests/layout/ProfileFixture.h"

#include "platform/IniFile.h"
#include "shell/PreviousSet.h"
#include "tests/support/SourceTree.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

// In [InvExist] a key's value is the baud code of a found ID. A value of 0, as for ID5, or a
// negative value, as for ID6, means not found, so only 9, 17 and 254 are found. IP3=x checks that
// a non-numeric text is restored unchanged.
const QByteArray kPrevious =
    "; the previous run\r\n"
    "[Search]\r\nStartID=abc\r\nEndID=40\r\nHideTab=1\r\nMine=kept\r\n"
    "[Language]\r\nSet=0\r\n"
    "[PLC]\r\nIP1=192\r\nIP2=168\r\nIP3=x\r\nIP4=9\r\n"
    "[InvExist]\r\nID5=0\r\nID6=-1\r\nID9=9\r\nID17=3\r\nID254=2\r\n";

class PreviousSet : public ProfileWindowFixture {
protected:
    // Texts of the ID tree's top-level nodes, in order. The list is empty when no root exists, as
    // after a start that ended early.
    QStringList TreeNodes() const
    {
        QStringList nodes;
        if (window->IdTreeRoot)
            for (int i = 0; i < window->IdTreeRoot->childCount(); ++i)
                nodes << window->IdTreeRoot->child(i)->text(0);
        return nodes;
    }
};

TEST_F(PreviousSet, TheStartRestoresTheFoundIdsTheRangeAndTheHiddenTabs)
{
    folder.Write("profile/PreviousSet.MMS", kPrevious);
    folder.Write("Mode3P/MonitorSet.MMS", "");
    Start();
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_EQ(window->BaseFolder, folder.Base());
    EXPECT_EQ(window->Edit_StartID->text(), "abc");
    EXPECT_EQ(window->Edit_EndID->text(), "40");
    EXPECT_EQ(window->Edit_PLC_IP3->text(), "x");
    EXPECT_EQ(window->HideConfigTabs, 1);
    ASSERT_EQ(window->FoundIdCount, 3);
    EXPECT_EQ((std::vector<int>{window->FoundIds[0], window->FoundIds[1], window->FoundIds[2]}),
              (std::vector<int>{9, 17, 254}));
    // FoundIdBaudCodes is indexed by position in FoundIds, so index 1 is ID17 with 3. ScanFoundIds
    // and ScanBaudCodes are indexed by the ID itself.
    EXPECT_EQ(window->FoundIdBaudCodes[1], 3);
    EXPECT_EQ(window->ModbusLink.ScanFoundIds[6], 0);
    EXPECT_EQ(window->ModbusLink.ScanBaudCodes[254], 2);
    EXPECT_EQ(TreeNodes(), (QStringList{"ID:009", "ID:017", "ID:254"}));
    // Here the first found ID, 9, becomes the link's SlaveId.
    EXPECT_EQ(window->ModbusLink.SlaveId, 9);
    EXPECT_EQ(ModeNames(), QStringList{"Mode3P"});
}

TEST_F(PreviousSet, AMissingFileAsksForABaseFolder)
{
    ProfileFolder other;
    other.Write("profile/PreviousSet.MMS", "[InvExist]\r\nID3=1\r\n");
    other.Write("Chosen/MonitorSet.MMS", "");
    // The queued answer chooses the other folder's root, and its settings are read instead.
    dialogs.FolderAnswers.push_back(other.Path(""));
    Start();
    EXPECT_EQ(dialogs.Messages, QStringList{"No Config File :" + folder.Path("profile/PreviousSet.MMS")});
    EXPECT_EQ(window->BaseFolder, other.Base());
    EXPECT_EQ(TreeNodes(), QStringList{"ID:003"});
    EXPECT_EQ(ModeNames(), QStringList{"Chosen"});
}

TEST_F(PreviousSet, CancellingTheFolderChoiceListsNothing)
{
    folder.Write("Mode3P/MonitorSet.MMS", "");
    // Cancelled, then a folder without the file: both end the start there.
    for (const QString& answer : {QString(), folder.Path("Mode3P")}) {
        dialogs.Messages.clear();
        dialogs.FolderAnswers.push_back(answer);
        Start();
        EXPECT_EQ(dialogs.Messages.size(), 1);
        EXPECT_TRUE(dialogs.Messages.value(0).startsWith("No Config File :"));
        EXPECT_TRUE(ModeNames().isEmpty());
        EXPECT_TRUE(TreeNodes().isEmpty());
        EXPECT_EQ(VisiblePages(), QList<int>{});
    }
}

TEST_F(PreviousSet, WritingKeepsOtherLinesAndSavesEveryIdUpTo254)
{
    folder.Write("profile/PreviousSet.MMS", kPrevious);
    Start();
    // ID17 is cleared and ID200 is added with baud code 5, so the write must change an existing
    // key and also append a new one.
    window->Edit_EndID->setText("77");
    window->LanguageIndex = 2;
    window->ModbusLink.ScanFoundIds[17] = 0;
    window->ModbusLink.ScanFoundIds[200] = 200;
    window->ModbusLink.ScanBaudCodes[200] = 5;
    ASSERT_EQ(WritePreviousSettings(*window, folder.Path("profile/PreviousSet.MMS")), 0);
    const QByteArray after = folder.Read("profile/PreviousSet.MMS");
    EXPECT_TRUE(after.startsWith("; the previous run\r\n[Search]\r\nStartID=abc\r\nEndID=77\r\nHideTab=1\r\nMine=kept\r\n"
                                 "[Language]\r\nSet=2\r\n"))
        << after.toStdString();
    // Existing keys keep their place and order. Keys the section lacked are appended after its
    // last key, starting at ID1 and never going past ID254.
    EXPECT_TRUE(after.contains("ID9=9\r\nID17=0\r\nID254=2\r\nID1=0\r\n"));
    EXPECT_TRUE(after.contains("\r\nID200=5\r\n"));
    EXPECT_TRUE(after.contains("\r\nID253=0\r\n"));
    EXPECT_FALSE(after.contains("ID255"));

    // Read back by a new start, ID 254 included.
    EndProgram(modules, window);
    Start();
    EXPECT_EQ(TreeNodes(), (QStringList{"ID:009", "ID:200", "ID:254"}));
    EXPECT_EQ(window->LanguageIndex, 2);
}

TEST_F(PreviousSet, AMissingFileIsNeitherReadNorCreated)
{
    folder.Write("profile/PreviousSet.MMS", kPrevious);
    Start();
    EXPECT_EQ(ReadPreviousSettings(*window, folder.Path("profile/Missing.MMS")), 1);
    EXPECT_EQ(WritePreviousSettings(*window, folder.Path("profile/Missing.MMS")), 1);
    // Neither call creates the file or shows a message; the returned 1 is the only sign of the
    // failure.
    EXPECT_FALSE(folder.Exists("profile/Missing.MMS"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(PreviousSet, ALargeFileIsWrittenOnceForAllItsKeys)
{
    // About 1 MB of notes of the user's own after the settings (bench/ times 10 MB).
    QByteArray notes = "[Notes]\r\n";
    const QByteArray line = "Line=" + QByteArray(90, 'n') + "\r\n";
    // Lines of 97 bytes are added until the section passes one million bytes.
    while (notes.size() < 1'000'000)
        notes += line;
    folder.Write("profile/PreviousSet.MMS", kPrevious + notes);
    Start();
    window->Edit_StartID->setText("3");
    window->ModbusLink.ScanFoundIds[200] = 200;
    window->ModbusLink.ScanBaudCodes[200] = 5;
    int replaced = 0;
    // The observer counts renames during replaces. One rename shows that the new StartID and ID200
    // went into a single rewrite of the file.
    SetReplaceObserver([&](ReplaceStep step, const QString&) { replaced += step == ReplaceStep::Renamed; });
    EXPECT_EQ(WritePreviousSettings(*window, folder.Path("profile/PreviousSet.MMS")), 0);
    SetReplaceObserver({});
    EXPECT_EQ(replaced, 1);
    const QByteArray after = folder.Read("profile/PreviousSet.MMS");
    EXPECT_TRUE(after.contains("StartID=3\r\n"));
    EXPECT_TRUE(after.contains("ID254=2\r\nID1=0\r\n"));
    EXPECT_TRUE(after.contains("ID199=0\r\nID200=5\r\n"));
    // The notes after the settings come through unchanged, at the end of the file.
    EXPECT_TRUE(after.endsWith(notes)) << after.size();
}

TEST_F(PreviousSet, AFileInUtf16IsReportedAtStartAndAtCloseAndLeftAsItIs)
{
    // The bytes of a UTF-16 file with its byte-order mark, which the settings reader refuses.
    const QByteArray utf16("\xFF\xFE[\0S\0]\0", 8);
    folder.Write("profile/PreviousSet.MMS", utf16);
    folder.Write("Mode3P/MonitorSet.MMS", "");
    Start();
    // The start goes on in this folder, with nothing read.
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith("Can't read " + folder.Path("profile/PreviousSet.MMS")))
        << dialogs.Messages[0].toStdString();
    EXPECT_EQ(window->BaseFolder, folder.Base());
    EXPECT_EQ(ModeNames(), QStringList{"Mode3P"});
    EXPECT_EQ(window->FoundIdCount, 0);

    window->Edit_StartID->setText("4");
    // The close still succeeds; only the save of this file fails, and its bytes stay as they were.
    EXPECT_TRUE(window->close());
    ASSERT_EQ(dialogs.Messages.size(), 2);
    EXPECT_TRUE(dialogs.Messages[1].startsWith("Can't write " + folder.Path("profile/PreviousSet.MMS")))
        << dialogs.Messages[1].toStdString();
    EXPECT_EQ(folder.Read("profile/PreviousSet.MMS"), utf16);
}

// A folder in place of the settings file at close: nothing is written there,
// and the user is told as of every other failure of the save, in the
// window's language.
TEST_F(PreviousSet, AFolderInPlaceOfTheFileIsReportedAtClose)
{
    struct Case {
        int language;
        const char* says;
    };
    const Case cases[] = {
        {0, "Can't write %1: it is a folder, not a file. The folder is left as it is."},
        {1, "%1 kann nicht geschrieben werden: Es ist ein Ordner, keine Datei. Der Ordner bleibt, wie er ist."},
    };
    // The language table is copied from the source tree so that the second case's message can come
    // out translated.
    QFile table(QString::fromStdString(SourceFile("profiles/profile/LangTable.MMS").string()));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    folder.Write("profile/LangTable.MMS", table.readAll());
    folder.Write("Mode3P/MonitorSet.MMS", "");
    const QString settings = folder.Path("profile/PreviousSet.MMS");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Clears the folder left by the previous case so that the file can be written again.
        QDir(settings).removeRecursively();
        folder.Write("profile/PreviousSet.MMS", "[Language]\r\nSet=" + QByteArray::number(c.language) + "\r\n");
        Start();
        ASSERT_EQ(window->LanguageIndex, c.language);
        dialogs.Messages.clear();
        // The file becomes a folder only after the start, so the start reads it normally and only
        // the close meets the folder.
        ASSERT_TRUE(QFile::remove(settings));
        folder.MakeFolder("profile/PreviousSet.MMS/inside");

        EXPECT_TRUE(window->close());
        EXPECT_EQ(dialogs.Messages, QStringList{QString::fromUtf8(c.says).arg(settings)});
        EXPECT_TRUE(folder.Exists("profile/PreviousSet.MMS/inside"));
        // Ends this window so that the next case starts a fresh one.
        EndProgram(modules, window);
    }
}

}  // namespace
