// The window's pictures are drawn late (when their page first shows, or in the idle turns after
// the first paint) and its icons when asked: whatever path a picture takes, it must end up the
// same as drawn at once, and never stay the blank that holds its place.

#include "ui/Pictures.h"
#include "tests/support/FormHarness.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool drawnAsAtOnce(const QLabel* label, const char* image) {
    const QPixmap expected = svgPixmap(QStringLiteral(":/images/") + QLatin1String(image), label->size());
    return !expected.isNull() && imageOf(label->pixmap()) == imageOf(expected);
}

// Turns of the event loop, no clock: the late drawing takes one picture a turn.
bool turnUntil(const std::function<bool()>& done) {
    for (int turn = 0; turn < 500 && !done(); ++turn)
        QCoreApplication::processEvents();
    return done();
}

struct PictureCase {
    const char* label;
    const char* image;
};

const PictureCase pictures[] = {
    {"KYPenPic", "printhead-ky.svg"},
    {"CInkPic", "ink-c.svg"},
    {"MarginPageLabel", "page-margins.svg"},
    {"panel12Picture", "page-guides.svg"},
    {"pictureBox1", "Logo.svg"},
    {"USBConnectedPic", "usb-connected.svg"},
};

QLabel* pictureLabel(Form1& form, const char* name) {
    return form.findChild<QLabel*>(QLatin1String(name));
}

} // namespace

TEST(Pictures, EveryPictureIsDrawnAfterTheFirstPaintWithoutItsPageShown) {
    // Pages built without being shown (a report painted into them) draw their pictures too.
    FormHarness harness(false);
    Form1& form = harness.form();
    for (int index = 0; index < form.MainTabControl->count(); ++index)
        form.mainPage(index)->ensureBuilt();
    form.show();
    EXPECT_TRUE(turnUntil([&] {
        for (const PictureCase& c : pictures)
            if (!drawnAsAtOnce(pictureLabel(form, c.label), c.image))
                return false;
        return true;
    }));
    for (const PictureCase& c : pictures)
        EXPECT_TRUE(drawnAsAtOnce(pictureLabel(form, c.label), c.image)) << c.label;
}

TEST(Pictures, APicturesPageDrawsItWhenShownOrGrabbedBeforeAnyIdleTurn) {
    const std::function<void(Form1&)> ways[] = {
        [](Form1& form) {
            form.show();
            form.MainTabControl->setCurrentWidget(form.StatusTabPage);
        },
        [](Form1& form) { form.StatusTabPage->grab(); },
    };
    for (const auto& way : ways) {
        FormHarness harness(false);
        Form1& form = harness.load();
        QLabel* label = form.statusPage()->KYPenPic; // built by a report before it shows
        ASSERT_NE(label, nullptr);
        ASSERT_FALSE(label->pixmap().isNull()) << "a place holder until drawn";
        way(form); // no event loop turn in between
        EXPECT_TRUE(drawnAsAtOnce(label, "printhead-ky.svg"));
    }
}

TEST(Pictures, IconsDrawAtTheSizeAskedAsThePicturesDo) {
    const QSize flag(24, 15);
    const QIcon icon = svgIcon(QStringLiteral(":/images/flag-de.svg"));
    EXPECT_FALSE(icon.isNull());
    EXPECT_EQ(imageOf(icon.pixmap(flag)), imageOf(svgPixmap(QStringLiteral(":/images/flag-de.svg"), flag)));
    // A disabled control's icon keeps the style's disabled look.
    EXPECT_NE(imageOf(icon.pixmap(flag, QIcon::Disabled)), imageOf(icon.pixmap(flag)));
    EXPECT_TRUE(svgIcon(QStringLiteral(":/images/no-such-picture.svg")).isNull());

    FormHarness harness(false);
    Form1& form = harness.form();
    // The desktop picks the window icon among the sizes it names.
    EXPECT_EQ(form.windowIcon().availableSizes(),
              (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    EXPECT_FALSE(form.windowIcon().pixmap(QSize(32, 32)).isNull());
    EXPECT_FALSE(form.DERadioButton->icon().pixmap(form.DERadioButton->iconSize()).isNull());
    auto* logout = form.advancedPage()->findChild<QToolButton*>(QStringLiteral("Advanced_logoutButton"));
    ASSERT_NE(logout, nullptr);
    EXPECT_FALSE(logout->icon().pixmap(logout->iconSize()).isNull());
}
