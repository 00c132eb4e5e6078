#pragma once
// What a test puts where a file of the data folder is expected and that is
// not one: a FIFO nothing writes (whose open would wait), a link loop, a link
// to nothing and a folder; each with the words a refusal gives of it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <sys/stat.h>
#include <vector>

namespace testing_support {

struct NotAFile {
    const char* what;
    std::function<void(const QString& path)> make;
    QString says;
};

inline std::vector<NotAFile> NotAFiles() {
    return {
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0666), 0); },
         "is a FIFO, not a file"},
        {"a link loop", [](const QString& p) { ASSERT_TRUE(QFile::link(p, p)); },
         "which leads nowhere (a link loop), not a file of the folder's own"},
        {"a link to nothing", [](const QString& p) { ASSERT_TRUE(QFile::link(p + ".gone", p)); },
         "which leads nowhere (No such file or directory), not a file of the folder's own"},
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkdir(p)); }, "is a folder, not a file"},
    };
}

}  // namespace testing_support
