// Saves on a disk that takes no more bytes: every settings file keeps its old content, the
// operator is told which file was not saved, and a password change fails with the old password
// still in force. Two ways to a full disk: the process's file-size limit (writes past it fail
// with EFBIG, without root), and a real full file system (full-disk.sh mounts a small tmpfs as
// TMPDIR in a mount namespace of the test's own and sets SERVOKIT_FULL_DISK; skipped otherwise).

#include "functions/AdminPassword.h"
#include "link/SettingsFile.h"
#include "tests/support/SessionHarness.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// No file may grow past `bytes` while it lives: a write beyond fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

// Fills the file system of the working folder until it takes nothing more; freed again at the end.
class DiskFiller {
public:
    DiskFiller() : file_(QStringLiteral("filler")) {
        file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        const QByteArray block(4096, 'x');
        while (file_.write(block) == block.size()) {
        }
        const QByteArray byte(1, 'x');
        while (file_.write(byte) == 1) {
        }
    }
    ~DiskFiller() { file_.remove(); }

private:
    QFile file_;
};

// The saves of the session and the password, each on a full disk, as the two ways make one.
void expectEverySaveKeepsTheOldFileAndNamesIt(
    const std::function<std::unique_ptr<void, void (*)(void*)>()>& fullDisk) {
    SessionHarness harness;
    ASSERT_TRUE(harness.saveUsbPortSetting());
    PrinterSession& session = harness.start();
    const QString portPath = session.context.settingsPath + QStringLiteral("PortSetting.txt");
    const QByteArray portBefore = contentOf(portPath);
    QString error;
    ASSERT_TRUE(savePasswordFile(session.context.settingsPath, QStringLiteral("old-secret"), error));
    const QByteArray passwordBefore = contentOf(passwordFilePath(session.context.settingsPath));
    const QString direct = QStringLiteral("direct.txt");
    ASSERT_TRUE(saveSettingsFile(direct, "kept\r\n", error));
    harness.op.shown.clear();
    {
        auto full = fullDisk();
        // The file itself: the fault says which step, the old content and no temporary stay.
        const std::optional<FileFault> fault = saveFileAtomically(direct, QByteArray(8192, 'n'));
        ASSERT_TRUE(fault);
        EXPECT_TRUE(fault->step == QStringLiteral("write") || fault->step == QStringLiteral("sync"))
            << fault->reason().toStdString();
        EXPECT_NE(fault->number, 0);

        // The port setting at connect: told, naming the file.
        session.connection.App_SavePortSettingsToDisc();
        ASSERT_EQ(harness.op.shown.size(), 1);
        EXPECT_TRUE(harness.op.shown[0].text.contains(portPath)) << harness.op.shown[0].text.toStdString();

        // A password change fails, names the file and changes nothing.
        error.clear();
        EXPECT_FALSE(savePasswordFile(session.context.settingsPath, QStringLiteral("new-secret"), error));
        EXPECT_TRUE(error.contains(passwordFilePath(session.context.settingsPath))) << error.toStdString();
        EXPECT_FALSE(savePasswordFile(session.context.settingsPath, QString(), error))
            << "the default must not come back either";
    }
    EXPECT_EQ(contentOf(direct), QByteArray("kept\r\n"));
    EXPECT_EQ(contentOf(portPath), portBefore);
    EXPECT_EQ(contentOf(passwordFilePath(session.context.settingsPath)), passwordBefore);
    EXPECT_EQ(checkAdminPassword(QStringLiteral("old-secret"), session.context.settingsPath, error),
              PasswordCheck::Match);
    for (const QString& folder : {QStringLiteral("."), session.context.settingsPath,
                                  passwordFolderPath(session.context.settingsPath)})
        EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden).isEmpty())
            << "a temporary file stayed in " << folder.toStdString();
}

std::unique_ptr<void, void (*)(void*)> guard(void* owned, void (*release)(void*)) {
    return {owned, release};
}

TEST(FullDisk, EverySaveKeepsTheOldFileAndNamesItAtTheFileSizeLimit) {
    expectEverySaveKeepsTheOldFileAndNamesIt(
        [] { return guard(new FileSizeLimit(1), [](void* p) { delete static_cast<FileSizeLimit*>(p); }); });
}

TEST(FullDisk, EverySaveKeepsTheOldFileAndNamesItOnAFullFileSystem) {
    if (qEnvironmentVariableIsEmpty("SERVOKIT_FULL_DISK"))
        GTEST_SKIP() << "run by full-disk.sh (root) on a small tmpfs of its own";
    expectEverySaveKeepsTheOldFileAndNamesIt(
        [] { return guard(new DiskFiller, [](void* p) { delete static_cast<DiskFiller*>(p); }); });
}

TEST(SaveFileAtomically, ReplacesWholeKeepsPermissionsAndFollowsALink) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("AppList.txt"));
    ASSERT_EQ(saveFileAtomically(path, "one\r\n"), std::nullopt);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup));
    ASSERT_EQ(saveFileAtomically(path, "two\r\n"), std::nullopt);
    EXPECT_EQ(contentOf(path), QByteArray("two\r\n"));
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser |
                                            QFileDevice::ReadGroup);
    ASSERT_EQ(saveFileAtomically(path, "secret\r\n", true), std::nullopt);
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());

    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_EQ(saveFileAtomically(link, "three\r\n"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contentOf(path), QByteArray("three\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file stays";

    const std::optional<FileFault> intoFolder = saveFileAtomically(dir.path(), "x");
    ASSERT_TRUE(intoFolder);
    EXPECT_EQ(fileNotSavedText(QStringLiteral("/s/x.txt"), *intoFolder),
              QStringLiteral("The file /s/x.txt was not saved (open: %1); it keeps its earlier content.")
                  .arg(intoFolder->description));
}

} // namespace
