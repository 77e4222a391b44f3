// The port setting's file as start-up reads it: a fault is told with the file's name.

#include "tests/support/SessionHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Relative to the working folder, so the fault has to be made where start() will look for the
// file.
const QString portSetting = QStringLiteral("wRT84Ref/PortSetting.txt");

TEST(PortSettingFile, AFileThatCannotBeReadIsToldWithItsName) {
    const struct {
        const char* name;
        // False means the fault cannot be made here, and the case is passed over without failing.
        bool (*makeUnreadable)();
    } cases[] = {
        {"AFolderInItsPlace", [] { return QDir().mkpath(portSetting); }},
        {"NoReadPermission",
         [] {
             if (::geteuid() == 0)
                 return false; // root reads it all the same
             QDir().mkpath(QStringLiteral("wRT84Ref"));
             QFile file(portSetting);
             // Content goes in first, then the owner keeps the write bit alone: the file exists
             // and is not empty, yet opening it to read fails.
             return file.open(QIODevice::WriteOnly) && file.write("USB:x\r\n") > 0 &&
                    file.setPermissions(QFileDevice::WriteOwner);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionHarness harness;
        if (!c.makeUnreadable())
            continue;
        // The file is read here, so the fault must already be in place.
        harness.start();
        ASSERT_FALSE(harness.op.shown.isEmpty());
        const MessageRequest& box = harness.op.shown.front();
        EXPECT_TRUE(box.text.contains(portSetting)) << box.text.toStdString();
        EXPECT_EQ(box.caption, harness.texts.Text("ExceptionError"));
        EXPECT_EQ(box.icon, MessageIcon::Error);
    }
}

} // namespace
