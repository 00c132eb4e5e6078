// The files of a folder a group shares: a link one member puts where the
// program writes is refused, naming the file, and the file it names (outside
// the folder) is never written; a FIFO or a device where the program reads
// is refused at once, never waited on; a file is read only up to a bound and
// shown without its control bytes.

#include "platform/DurableFile.h"
#include "platform/FolderFile.h"
#include "platform/Workbook.h"
#include "support/NotAFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class SharedFolder : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(outside.isValid());
        target = QDir(outside.path()).filePath(QStringLiteral("notes.txt"));
        put(target, kOutside);
    }
    QString in(const QString& name) const { return QDir(folder.path()).filePath(name); }
    void linkAt(const QString& name) { ASSERT_TRUE(QFile::link(target, in(name))); }

    const QByteArray kOutside = QByteArrayLiteral("a member's own notes\n");
    QTemporaryDir folder;
    QTemporaryDir outside;
    QString target;
};

// Each way the program writes a file of its folder, with a link at the name
// it writes: refused, the link named, the file it names as it was.
TEST_F(SharedFolder, ALinkWhereAFileIsWrittenIsRefusedByNameAndItsFileIsNotTouched) {
    const struct {
        const char* what;
        const char* linkName;
        std::function<bool(SharedFolder&, QString*)> write;
    } cases[] = {
        {"a file replaced, the link at its name", "Z3080daq.spool",
         [](SharedFolder& t, QString* why) { return durable::ReplaceFile(t.in("Z3080daq.spool"), "rows\n", why); }},
        {"a file replaced, the link at its temporary file", "Z3080daq.spool.new",
         [](SharedFolder& t, QString* why) { return durable::ReplaceFile(t.in("Z3080daq.spool"), "rows\n", why); }},
        {"a file appended to", "Z3080daq.spool",
         [](SharedFolder& t, QString* why) {
             durable::AppendFile file;
             return file.Append(t.in("Z3080daq.spool"), "row\n", why);
         }},
        {"a file cut short", "Z3080daq.spool",
         [](SharedFolder& t, QString* why) { return durable::TruncateFile(t.in("Z3080daq.spool"), 0, why); }},
        {"a file made anew", "Z3080daq.spool.unreadable-1",
         [](SharedFolder& t, QString* why) {
             return durable::WriteNewFile(t.in("Z3080daq.spool.unreadable-1"), "line\n", why);
         }},
        {"a file renamed onto the name", "Z3080daq.spool.unreadable-2",
         [](SharedFolder& t, QString* why) {
             put(t.in("Z3080daq.spool"), "rows\n");
             return durable::RenameFile(t.in("Z3080daq.spool"), t.in("Z3080daq.spool.unreadable-2"), why);
         }},
        {"a report written in place of a link", "Report.xlsx",
         [](SharedFolder& t, QString* why) {
             Workbook book;
             const bool saved = book.saveAs(t.in("Report.xlsx"));
             *why = book.error();
             return saved;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& name : QDir(folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            ASSERT_TRUE(QFile::remove(in(name)));
        linkAt(c.linkName);
        QString why;
        EXPECT_FALSE(c.write(*this, &why));
        EXPECT_EQ(bytesOf(target), kOutside);
        EXPECT_TRUE(QFileInfo(in(c.linkName)).isSymLink());
        if (QString(c.linkName) == "Z3080daq.spool.unreadable-2") {
            EXPECT_TRUE(why.contains("File exists")) << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QStringLiteral("%1 is a symbolic link to %2, not a file of the folder's own")
                                     .arg(c.linkName, target)))
            << why.toStdString();
    }
}

// The reports' folder a link to a folder outside: no report is written there.
TEST_F(SharedFolder, ALinkInPlaceOfTheReportsFolderIsRefused) {
    ASSERT_TRUE(QFile::link(outside.path(), in("reports")));
    Workbook book;
    EXPECT_TRUE(book.saveInFolder(in("reports"), "Mud A", QString()).isEmpty());
    EXPECT_TRUE(book.error().contains("reports: the folder cannot be made: it is a symbolic link to " + outside.path()))
        << book.error().toStdString();
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::Files), QStringList{"notes.txt"});
}

// A FIFO (that nothing writes), a link loop, a link to nothing and a folder
// where a file is read: refused at once, each by its name and what it is.
TEST_F(SharedFolder, WhatIsNotAFileIsRefusedAtOnceByNameWhenRead) {
    std::vector<testing_support::NotAFile> cases = testing_support::NotAFiles();
    cases.push_back({"a link to a file", [this](const QString& p) { ASSERT_TRUE(QFile::link(target, p)); },
                     "is a symbolic link to " + target});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = in(QStringLiteral("Z3080daq.lost.txt"));
        QFile::remove(path);
        QDir().rmdir(path);
        ASSERT_NO_FATAL_FAILURE(c.make(path));
        QByteArray bytes;
        QString why;
        EXPECT_FALSE(folderfile::Read(path, 1024, &bytes, &why));
        EXPECT_TRUE(why.startsWith(path + " is ")) << why.toStdString();
        EXPECT_TRUE(why.contains(c.says)) << why.toStdString();
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(bytesOf(target), kOutside);
    }
}

// A file is read up to its bound, and a larger one is refused by name;
// what it holds is shown without control bytes or invalid text.
TEST_F(SharedFolder, AFileIsReadUpToItsBoundAndShownSafely) {
    const QString path = in(QStringLiteral("Z3080daq.lost.txt"));
    put(path, QByteArray(2000, 'x'));
    QByteArray bytes;
    QString why;
    EXPECT_FALSE(folderfile::Read(path, 1000, &bytes, &why));
    EXPECT_EQ(why, path + " is larger than 1000 bytes");
    ASSERT_TRUE(folderfile::Read(path, 2000, &bytes, &why)) << why.toStdString();
    EXPECT_EQ(bytes.size(), 2000);

    EXPECT_EQ(folderfile::Printable(QByteArray("ok\x1b[2J\xff\x00z\n", 10), 100),
              QStringLiteral("ok\uFFFD[2J\uFFFD\uFFFDz\n"));
    EXPECT_EQ(folderfile::Printable("abcdef", 3), QStringLiteral("abc..."));
}

}  // namespace
