// A file shared by a lab group (the spool): made as the umask lets, and written
// anew (a temporary file renamed over it) with the permissions and the group
// of the file it replaces, so that another user of the group goes on
// appending to it.

#include "platform/DurableFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// This process's umask for the life of the object.
struct Umask {
    explicit Umask(mode_t mask) : before(::umask(mask)) {}
    ~Umask() { ::umask(before); }
    mode_t before;
};

struct ModeCase {
    const char* name;
    mode_t umask;
    int chmod;     // the operator's chmod after it was made; -1: none
    mode_t made;   // the mode it was made with
    mode_t after;  // the mode after it is written anew
};

const ModeCase kModeCases[] = {
    {"GroupUmask", 002, -1, 0664, 0664},
    {"UsualUmask", 022, -1, 0644, 0644},
    {"PrivateUmask", 077, -1, 0600, 0600},
    {"MadeGroupWritable", 022, 0664, 0644, 0664},
    {"MadeForTheGroupOnly", 002, 0660, 0664, 0660},
};

class SharedFile : public ::testing::TestWithParam<ModeCase> {};
INSTANTIATE_TEST_SUITE_P(DurableFile, SharedFile, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST_P(SharedFile, IsMadeUnderTheUmaskAndKeepsItsModeWhenWrittenAnew) {
    const ModeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Z3080daq.spool"));
    const QString side = QDir(dir.path()).filePath(QStringLiteral("Z3080daq.spool.unreadable-1"));
    Umask mask(c.umask);
    QString error;
    {
        durable::AppendFile file;
        ASSERT_TRUE(file.Append(path, "a\n", &error)) << error.toStdString();
    }
    EXPECT_EQ(statOf(path).st_mode & 0777, c.made);
    ASSERT_TRUE(durable::WriteNewFile(side, "x\n", &error)) << error.toStdString();
    EXPECT_EQ(statOf(side).st_mode & 0777, c.made);
    if (c.chmod >= 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.chmod)), 0);
    }

    ASSERT_TRUE(durable::ReplaceFile(path, "b\n", &error)) << error.toStdString();
    EXPECT_EQ(statOf(path).st_mode & 0777, c.after);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "b\n");
}

// The spool of a folder a group shares (umask 002, the file given to the
// group), written anew by one user's program: it keeps its group and stays
// group-writable, and another user of the group appends to it.
TEST(DurableFile, ASharedFileWrittenAnewTakesAnotherUsersAppend) {
    if (::geteuid() != 0) GTEST_SKIP() << "another user's program: needs root to be one";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Z3080daq.spool"));
    Umask mask(002);
    QString error;
    {
        durable::AppendFile file;
        ASSERT_TRUE(file.Append(path, "a\n", &error)) << error.toStdString();
    }
    // The lab's group: the other user's (nobody's) own.
    const gid_t lab = kNobody;
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid_t(-1), lab), 0);

    ASSERT_TRUE(durable::ReplaceFile(path, "b\n", &error)) << error.toStdString();
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_gid, lab);
    EXPECT_EQ(st.st_mode & 0777, 0664u);
    EXPECT_EQ(st.st_uid, 0u);

    // The other user's program, in a process of its own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(lab) != 0 || ::setuid(kNobody) != 0) ::_exit(3);
        durable::AppendFile file;
        QString why;
        ::_exit(file.Append(path, "c\n", &why) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's append was refused";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "b\nc\n");
}

}  // namespace
