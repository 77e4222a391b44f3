// The tab strip's look by connection state, the pages switched by the poll, the web link.

#include "app/Form1.h"
#include "tests/support/FormHarness.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

#include <gtest/gtest.h>

namespace {

// Compared with painted pixels for exact equality, so a change of shade in the drawing code,
// however small, has to be made here too.
const QRgb greyBackground = qRgb(188, 188, 188);
const QRgb greyText = qRgb(132, 131, 131);
const QRgb white = qRgb(255, 255, 255);
const QRgb orange = qRgb(225, 130, 40);

// Counts pixels by exact colour; a colour that does not occur gives 0. Smoothed glyph edges are
// blends of text and background and therefore count as neither.
struct TabPixels {
    QRgb background; // just inside the tab's corner
    int pixelsOf(QRgb colour) const { return counts.value(colour); }
    QHash<QRgb, int> counts;
};

class NavigationTest : public testing::Test {
protected:
    NavigationTest() : harness(false) {}

    // The strip as the window paints it, one tab's pixels.
    TabPixels tab(int index) {
        QTabBar* bar = form().MainTabControl->tabBar();
        // Gives the bar its full width, so that the tabs are laid out side by side and tabRect()
        // lies within the grabbed image.
        bar->resize(bar->sizeHint());
        // Format_RGB32 makes pixel() return opaque values, which compare equal to those of qRgb().
        const QImage image = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect bounds = bar->tabRect(index);
        TabPixels pixels;
        // Four pixels in from the corner, clear of the tab's edge and of the centred caption.
        pixels.background = image.pixel(bounds.topLeft() + QPoint(4, 4));
        for (int y = bounds.top(); y <= bounds.bottom(); ++y)
            for (int x = bounds.left(); x <= bounds.right(); ++x)
                ++pixels.counts[image.pixel(x, y)];
        return pixels;
    }
    Form1& form() { return harness.form(); }
    // What a poll that found the printer reports; the strip follows the report.
    void reportConnected() {
        Connection& connection = harness.session().connection;
        // The flag is set before the signal, since receivers may read it while they handle the
        // report.
        connection.Connected = true;
        emit connection.connectedChanged(true);
    }

    FormHarness harness;
};

TEST_F(NavigationTest, PagesNeedingAPrinterAreGreyWhileNotConnected) {
    // Tab 3 is one of the grey ones. Selecting it shows that the missing connection outranks the
    // selection: no orange may appear on it.
    form().MainTabControl->setCurrentIndex(3); // grey even while selected
    ASSERT_FALSE(harness.session().connection.Connected);
    for (int index = 0; index < 8; ++index) {
        const TabPixels pixels = tab(index);
        // Tabs 1, 3, 4 and 7 need a printer; the other four keep their normal look.
        const bool grey = index == 1 || index == 3 || index == 4 || index == 7;
        EXPECT_EQ(pixels.background == greyBackground, grey) << "tab " << index;
        EXPECT_EQ(pixels.pixelsOf(greyText) > 0, grey) << "tab " << index;
        EXPECT_EQ(pixels.pixelsOf(orange), 0) << "tab " << index;
    }
}

TEST_F(NavigationTest, SelectedTabIsOrangeOnWhiteWhenConnected) {
    reportConnected();
    form().MainTabControl->setCurrentIndex(4);
    for (int index = 0; index < 8; ++index) {
        const TabPixels pixels = tab(index);
        EXPECT_NE(pixels.background, greyBackground) << "tab " << index;
        EXPECT_EQ(pixels.pixelsOf(greyText), 0) << "tab " << index;
        if (index == 4) {
            EXPECT_EQ(pixels.background, white);
            // Smoothed edges are not pure orange, so this counts the inside of the strokes; a
            // caption drawn too thin or in another colour falls short.
            EXPECT_GT(pixels.pixelsOf(orange), 10); // the caption, in solid strokes
        } else {
            EXPECT_NE(pixels.background, white) << "tab " << index;
            EXPECT_EQ(pixels.pixelsOf(orange), 0) << "tab " << index;
        }
    }
}

TEST_F(NavigationTest, CaptionIsCentredInTheTab) {
    reportConnected();
    form().MainTabControl->setCurrentIndex(2);
    // The size is given here rather than taken from the strip, so the expected centre is known:
    // 150 / 2 = 75 and 63 / 2 = 31. The image is not filled first; DrawItem has to paint the whole
    // background white, or stray pixels count as ink.
    QImage image(150, 63, QImage::Format_RGB32);
    QPainter painter(&image);
    form().MainTabControl_DrawItem(painter, 2, image.rect(), true);
    painter.end();
    // Grows to the smallest rectangle around the pixels that are not white, starting from a null
    // rectangle, which united with another gives that other.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != white)
                ink |= QRect(x, y, 1, 1);
    ASSERT_TRUE(ink.isValid());
    EXPECT_NEAR(ink.center().x(), 75, 3);
    EXPECT_NEAR(ink.center().y(), 31, 3);
    EXPECT_GE(ink.height(), 9); // 14-pixel type, not the strip's 9-point default
}

TEST_F(NavigationTest, LongCaptionsStayInsideTheTab) {
    form().DERadioButton->setChecked(true);
    form().App_LanguageChange();
    ASSERT_EQ(form().MainTabControl->tabText(7), QStringLiteral("Erweiterte Einstellungen"));
    reportConnected();
    for (int index : {1, 7}) { // "Standard Einstellungen", "Erweiterte Einstellungen"
        QImage image(150, 63, QImage::Format_RGB32);
        QPainter painter(&image);
        form().MainTabControl_DrawItem(painter, index, image.rect(), true);
        painter.end();
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != white)
                    ink |= QRect(x, y, 1, 1);
        // At least one white column must remain on either side: ink at 0 or 149 would mean the
        // caption touches or crosses the edge. A caption that is not drawn at all fails too, since
        // a null rectangle has left 0.
        EXPECT_GT(ink.left(), 0) << "tab " << index;
        EXPECT_LT(ink.right(), 149) << "tab " << index;
    }
}

TEST_F(NavigationTest, ActivatingPagesLeavesTheAdvancedPageAlone) {
    // Starts from both states, because "left alone" cannot be told from "set to this value" with
    // one.
    for (bool advancedEnabled : {false, true}) {
        form().AdvancedTabPage->setEnabled(advancedEnabled);
        form().App_ActivateMainMenuButtons(true);
        for (int index = 0; index < 7; ++index)
            EXPECT_TRUE(form().mainPage(index)->isEnabled()) << "page " << index;
        EXPECT_EQ(form().AdvancedTabPage->isEnabled(), advancedEnabled);

        form().App_ActivateMainMenuButtons(false);
        for (int index = 0; index < 7; ++index) {
            // The complement of the grey tabs among the first seven: pages 1, 3 and 4 are disabled
            // without a printer, and page 7 is the Advanced page, checked apart.
            const bool enabled = index == 0 || index == 2 || index == 5 || index == 6;
            EXPECT_EQ(form().mainPage(index)->isEnabled(), enabled) << "page " << index;
        }
        EXPECT_EQ(form().AdvancedTabPage->isEnabled(), advancedEnabled);
    }
}

// The page is disabled, not its tab. Disabling the tab would stop the user from selecting it.
TEST_F(NavigationTest, DisabledPageCanStillBeSelected) {
    form().App_ActivateMainMenuButtons(false);
    form().MainTabControl->setCurrentWidget(form().ServiceTabPage);
    EXPECT_EQ(form().MainTabControl->currentWidget(), form().ServiceTabPage);
    EXPECT_FALSE(form().ServiceTabPage->isEnabled());
}

TEST_F(NavigationTest, WebLinkOpensTheMakersSite) {
    // The link's own text is passed as "ignored" to show that the address opened comes from the
    // build settings instead.
    emit form().contactPage()->WebLinkLabel->linkActivated(QStringLiteral("ignored"));
    EXPECT_EQ(harness.browser.opened, QStringList{QString::fromUtf8(BuildSettings::makerWebAddress)});
    EXPECT_TRUE(harness.dialogs.shown.isEmpty());
    EXPECT_TRUE(form().contactPage()->WebLinkLabel->property("visited").toBool());
}

TEST_F(NavigationTest, WebLinkFailureSaysSo) {
    harness.browser.succeeds = false;
    form().contactPage()->App_OpenWebLink();
    ASSERT_EQ(harness.dialogs.shown.size(), 1);
    const MessageRequest& message = harness.dialogs.shown[0];
    EXPECT_EQ(message.text, form().Text("WebsiteFailMsg"));
    // The comparison above would also hold if the string were missing and both sides were empty,
    // so the text and the caption are checked for content too.
    EXPECT_FALSE(message.text.isEmpty());
    EXPECT_EQ(message.caption, form().Text("String_MessageCaption"));
    EXPECT_FALSE(message.caption.isEmpty());
    EXPECT_EQ(message.icon, MessageIcon::Error);
}

// Counts the paintings of one widget.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Returns false so that the event still reaches the widget: the filter counts paintings
    // without preventing them.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// The strip is painted again when the connection changes, not at every poll (each poll activates
// the pages anew).
TEST(TabStrip, PollRepaintsItWhenTheConnectionChangesOnly) {
    FormHarness harness;
    ASSERT_TRUE(harness.saveUsbPortSetting());
    Form1& form = harness.load();
    // A hidden widget gets no paint events, so the window has to be shown. The paintings this
    // causes are worked off before the counter is installed.
    form.show();
    settle();
    PaintCounter strip(form.MainTabControl->tabBar());
    // A reference, so that each step below reads the current value and not the one from before the
    // first poll.
    const bool& connected = harness.session().connection.Connected;
    struct Step {
        const char* what;
        std::function<void()> act;
        bool connectedAfter;
        bool painted;
    };
    // The order matters: each row starts from the connection the previous one left. The two rows
    // without a change of connection are those that must not paint.
    const Step steps[] = {
        {"first poll", [] {}, true, true},
        {"still there", [] {}, true, false},
        {"unplugged", [&] { harness.usb.unplug(QStringLiteral("/dev/usb/lp0")); }, false, true},
        {"still absent", [] {}, false, false},
        {"plugged again", [&] { harness.usb.replug(QStringLiteral("/dev/usb/lp0")); }, true, true},
    };
    for (const Step& step : steps) {
        // Reset before the action, so that paintings set off by the unplugging or by the polls
        // both count for this step.
        strip.paints = 0;
        step.act();
        harness.poll(2);
        settle();
        EXPECT_EQ(connected, step.connectedAfter) << step.what;
        // Asks whether the strip was painted, not how often, since one change may cause several
        // paint events.
        EXPECT_EQ(strip.paints > 0, step.painted) << step.what;
    }
}

} // namespace
