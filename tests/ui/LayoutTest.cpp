/*
 * Builds the main window in a harness and checks its fixed shape: which controls exist and where
 * they sit, their sizes, first states, texts, typeface and colours. Tables of object names drive
 * the lookups, which go through Qt's child search. Pages create their controls late, so
 * buildEveryPage() has to run before a search over the whole window. Tests that take
 * harness.form() see the window as constructed, while those that call harness.load() see it after
 * start-up. Where visibility or the laid-out geometry counts, the window is shown first.
 */
#include "BuildSettings.h"
#include "app/Login.h"
#include "tests/support/FormHarness.h"
#include "ui/MainTabControl.h"
#include "ui/ProgressWindow.h"

#include <QtWidgets>

#include <gtest/gtest.h>

namespace {

// One row of the table: a Qt class name, as inherits() takes it, and the object names that must
// belong to it. A subclass passes too, so the pages, which are classes of their own, can be listed
// under QWidget. The pointers refer to string literals and own nothing.
struct ControlKind {
    const char* className;
    std::vector<const char*> names;
};

// Every control the other parts of the window use, by kind.
const std::vector<ControlKind>& controlKinds() {
    // Built at the first call and kept for the run. A name may appear on one object of the window
    // only, because the test that walks this table demands exactly one match.
    static const std::vector<ControlKind> kinds = {
        {"QRadioButton",
         {"DERadioButton", "ENRadioButton", "USBRadioButton", "EthRadioButton", "BroadcastRadioButton",
          "MulticastRadioButton", "PrinterRadioButton", "AppRadioButton"}},
        {"QTabWidget", {"MainTabControl", "MarginTabControl"}},
        {"QGroupBox",
         {"USBGroupBox", "EthGroupBox", "groupBox4", "groupBox6", "MarginGroupBox", "SupplyStatusGroupBox",
          "ErrorStatusGroupBox", "PrinterIDGroupBox", "ServiceGroupBox", "groupBox5", "groupBox16",
          "FeaturesGroupBox", "groupBox1", "groupBox2", "groupBox3", "groupBox7"}},
        {"QComboBox",
         {"USBPrinterListComboBox", "EthSelectComboBox", "PreConfiguredPrintersDropDown", "AppListComboBox",
          "AppListSaveComboBox", "AppListEditComboBox", "PPSComboBox"}},
        {"QLineEdit", {"setIPTextBox", "setSubTextBox", "manualIpTextBox"}},
        {"QPushButton",
         {"UsbEnumerateButton",  "setIPandSubBtn",    "EthScanButton",     "ManualIPConnectButton",
          "BackButton",          "NextButton",        "MarginReadButton",  "TopMarginButton",
          "LeftMarginButton",    "MarginWriteButton", "AppListSaveButton", "AppListAddButton",
          "AppListDeleteButton", "APAButton",         "VizizuButton",      "PHServiceButton",
          "StrongCleanButton",   "VezorStallButton",  "PageCountButton",   "NozzlePatternButton",
          "NWConfigButton",      "SpitOnPaperButton", "GetSettingsButton", "SetSettingsButton"}},
        {"QToolButton", {"PrinterIDRefreshButton", "Advanced_logoutButton"}},
        {"QCheckBox",
         {"ApplistEditCheckBox", "PPSCheckBox", "SkewToleranceCheckBox", "PreloadCheckBox",
          "slowEdgeDetectionCheckbox"}},
        {"QDoubleSpinBox", {"LeftMarginUpDown", "TopMarginUpDown", "SkewToleranceUpDown"}},
        {"QPlainTextEdit", {"ServiceInfoTextBox", "AdvFeaturesInfoTextBox"}},
        {"QLabel",
         {"PrinterNameLabel",
          "SerialNumberLabel",
          "PrinterMSLabel",
          "TCPDisconnectedPic",
          "TCPConnectedPic",
          "USBDisconnectedPic",
          "USBConnectedPic",
          "UsbSelectFromListLabel",
          "PrinterIPLabel",
          "PrinterSUBLabel",
          "EthSelectFromListLabel",
          "SystemIPLabel",
          "AppListLabel",
          "TopMarginValLabel",
          "LeftMarginValLabel",
          "label2",
          "label5",
          "label4",
          "MarginPageLabel",
          "UpPicBox",
          "DownPicBox",
          "LeftPicBox",
          "RightPicBox",
          "AppListSaveLabel",
          "MarginListCreateLabel",
          "KY_PH_PartNumLabel",
          "KYPenHealthLabel",
          "MC_PH_PartNumLabel",
          "MCPenHealthLabel",
          "K_Ink_PartNumLabel",
          "KInkHealthLabel",
          "KInkLevelLabel",
          "Y_Ink_PartNumLabel",
          "YInkHealthLabel",
          "YInkLevelLabel",
          "M_Ink_PartNumLabel",
          "MInkHealthLabel",
          "MInkLevelLabel",
          "C_Ink_PartNumLabel",
          "CInkHealthLabel",
          "CInkLevelLabel",
          "PrinterErrorInfoLabel",
          "PrinterStatusInfoLabel",
          "MfgCaptionLabel",
          "ModelCaptionLabel",
          "SerialCaptionLabel",
          "MfgLabel",
          "ModelNameLabel",
          "SerialLabel",
          "FmwCaptionLabel",
          "PrinterMACCaptionLabel",
          "FmwLabel",
          "MacAddrLabel",
          "AboutCaptionLabel",
          "VersionLabel",
          "CopyrightLabel",
          "pictureBox1",
          "VMAddressLabel",
          "VMContactLabel",
          "WebLinkLabel",
          "label1"}},
        {"QFrame",
         {"StatusPanel", "panel10", "panel14", "panel1", "panel13", "AppMarginPanel", "panel12", "panel9",
          "panel8", "panel11", "ApplistComboEditPanel", "panel2", "panel4", "panel6", "panel3", "panel7",
          "panel5"}},
        {"QWidget",
         {"PrinterSelectTabPage", "MarginTabPage", "StatusTabPage", "PrinterIDTabPage", "ServiceTabPage",
          "AboutTabPage", "ContactTabPage", "AdvancedTabPage", "ReadTabPage", "SetTabPage", "ListTabPage"}},
        {"QTimer", {"DevIDPollTimer", "MSBlinkTimer"}},
    };
    return kinds;
}

// Controls that sit inside a named container.
const std::pair<const char*, const char*> Containers[] = {
    {"USBRadioButton", "panel10"},
    {"EthRadioButton", "panel10"},
    {"UsbEnumerateButton", "USBGroupBox"},
    {"setIPTextBox", "USBGroupBox"},
    {"setSubTextBox", "USBGroupBox"},
    {"setIPandSubBtn", "USBGroupBox"},
    {"groupBox4", "EthGroupBox"},
    {"groupBox6", "EthGroupBox"},
    {"SystemIPLabel", "EthGroupBox"},
    {"BroadcastRadioButton", "panel14"},
    {"MulticastRadioButton", "panel14"},
    {"EthScanButton", "groupBox4"},
    {"EthSelectComboBox", "groupBox4"},
    {"ManualIPConnectButton", "groupBox6"},
    {"manualIpTextBox", "groupBox6"},
    {"PreConfiguredPrintersDropDown", "groupBox6"},
    {"panel1", "MarginGroupBox"},
    {"MarginTabControl", "panel1"},
    {"BackButton", "panel1"},
    {"NextButton", "panel1"},
    {"PrinterRadioButton", "panel13"},
    {"AppMarginPanel", "panel13"},
    {"AppListComboBox", "AppMarginPanel"},
    {"panel9", "panel12"},
    {"TopMarginValLabel", "panel12"},
    {"LeftMarginValLabel", "panel12"},
    {"MarginPageLabel", "panel8"},
    {"AppListSaveComboBox", "panel11"},
    {"AppListEditComboBox", "ApplistComboEditPanel"},
    {"AppListAddButton", "ApplistComboEditPanel"},
    {"PPSComboBox", "groupBox1"},
    {"SkewToleranceUpDown", "groupBox2"},
    {"PreloadCheckBox", "groupBox3"},
    {"slowEdgeDetectionCheckbox", "groupBox7"},
    {"AboutCaptionLabel", "groupBox5"},
    {"pictureBox1", "groupBox16"},
    {"KYPenHealthLabel", "panel2"},
    {"CInkLevelLabel", "panel5"},
};

// Every page built, as if each had been shown once.
void buildEveryPage(Form1& form) {
    // Runs again for each widget() lookup, so ensureBuilt() on a page that is already built must
    // not create its controls a second time.
    for (int index = 0; index < form.MainTabControl->count(); ++index)
        form.mainPage(index)->ensureBuilt();
}

// The controls of an unbuilt page do not exist yet and would not be found, hence the build first.
// An unknown name gives null, and the callers use the result without checking it, so pass names
// that are listed in controlKinds().
QWidget* widget(Form1& form, const char* name) {
    buildEveryPage(form);
    return form.findChild<QWidget*>(QLatin1String(name));
}

// Climbs from the parent to the window, so the container may be any number of levels up and a
// control does not count as inside itself. BackButton, for example, is inside panel1 and through
// it also inside MarginGroupBox.
bool insideContainer(QWidget* control, const char* container) {
    for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget())
        if (parent->objectName() == QLatin1String(container))
            return true;
    return false;
}

} // namespace

TEST(Layout, EveryControlExistsByNameWithItsKind) {
    FormHarness harness(false);
    Form1& form = harness.form();
    buildEveryPage(form);
    for (const ControlKind& kind : controlKinds()) {
        for (const char* name : kind.names) {
            // Searches for QObject because the table also lists timers, which are not widgets.
            const QList<QObject*> found = form.findChildren<QObject*>(QLatin1String(name));
            // None found means a missing control, two would make findChild() by name ambiguous.
            // ASSERT ends the test here, so the container check below is not reached with a name
            // that would give a null pointer.
            ASSERT_EQ(found.size(), 1) << name;
            EXPECT_TRUE(found.front()->inherits(kind.className)) << name << " is no " << kind.className;
        }
    }
    for (const auto& [control, container] : Containers)
        EXPECT_TRUE(insideContainer(widget(form, control), container)) << control << " not in " << container;
}

// Start-up builds the page it shows; every other page is built when first shown, with its
// controls shown as they would have been, captioned in the language chosen meanwhile.
TEST(Layout, PagesNotShownAreBuiltWhenFirstShown) {
    FormHarness harness(false);
    Form1& form = harness.load();
    form.show();
    EXPECT_TRUE(form.PrinterSelectTabPage->isBuilt());
    // Starts at 1 because page 0, the selection page, is the one start-up shows.
    for (int index = 1; index < form.MainTabControl->count(); ++index)
        EXPECT_FALSE(form.mainPage(index)->isBuilt()) << index;
    // The language changes while the status page is still unbuilt. Its captions therefore have to
    // be taken in the new language at build time, since there was no control yet that the switch
    // could have retranslated.
    form.ENRadioButton->setChecked(true);
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    ASSERT_TRUE(form.StatusTabPage->isBuilt());
    EXPECT_TRUE(form.StatusTabPage->KInkLevelLabel->isVisible());
    EXPECT_EQ(form.StatusTabPage->SupplyStatusGroupBox->title(), form.Text("String_SupplyStatusGroupBox"));
    form.MainTabControl->setCurrentWidget(form.MarginTabPage);
    EXPECT_TRUE(form.MarginTabPage->MarginReadButton->isVisible());
    EXPECT_FALSE(form.MarginTabPage->NextButton->isVisible()) << "hidden when built stays hidden";
    // Visiting two pages must build those two and leave the rest alone.
    EXPECT_FALSE(form.AboutTabPage->isBuilt());
}

// The boxes, the login and the progress window are windows of their own: they take the window's
// typeface, not the desktop's.
TEST(Layout, DialogsUseTheWindowsTypeface) {
    FormHarness harness(false);
    Form1& form = harness.load();
    // The box has no parent, and the login has one but is a window. Qt hands a parent's font down
    // to child controls, not to separate windows, so neither gets the typeface through its parent.
    QMessageBox box;
    Login login(form, &form);
    harness.op().showProgress({QStringLiteral("Tarvelin wRT84"), QStringLiteral("Waiting"), 0, 0,
                               form.Text("String_CancelButton")});
    // The window pointer is dereferenced in the loop below, so a null one has to stop the test
    // here.
    ASSERT_NE(harness.op().progressWindow(), nullptr);
    QWidget* progress = harness.op().progressWindow();
    // The casts bring three different classes to one pointer type, which the braced list needs.
    for (QWidget* window : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&login), progress}) {
        window->ensurePolished(); // as when it shows
        EXPECT_EQ(window->font().family(), form.font().family()) << window->metaObject()->className();
        EXPECT_EQ(window->font().pointSizeF(), form.font().pointSizeF()) << window->metaObject()->className();
    }
    harness.op().hideProgress();
}

TEST(Layout, EveryTextLabelShowsItsTextPlainExceptTheWebLink) {
    // Printers and files fill these labels, and no operation sets the format again.
    FormHarness harness(false);
    Form1& form = harness.form();
    buildEveryPage(form);
    for (const QLabel* label : form.findChildren<QLabel*>()) {
        // Skips the web link, checked by itself below, and labels that carry a picture, where the
        // text format plays no part.
        if (label == form.contactPage()->WebLinkLabel || !label->pixmap().isNull())
            continue;
        // Qt's default format guesses from the content, so a printer name that looks like HTML
        // would be drawn as markup instead of as it was received.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    }
    EXPECT_EQ(form.contactPage()->WebLinkLabel->textFormat(), Qt::RichText);
}

TEST(Layout, WindowHasAFixedClientAreaAndItsTitle) {
    FormHarness harness(false);
    Form1& form = harness.form();
    // Equal minimum and maximum sizes are what keep the operator from resizing the window.
    EXPECT_EQ(form.minimumSize(), QSize(819, 603));
    EXPECT_EQ(form.maximumSize(), QSize(819, 603));
    EXPECT_EQ(form.windowTitle(), "Tarvelin wRT84 Servokit");
    EXPECT_FALSE(form.windowIcon().isNull());
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(80, 80, 80));
    // The tab control ends at 12 + 795 = 807, leaving 12 pixels on the right as on the left. Its
    // lower edge is 38 + 509 = 547, six pixels above the status panel, which starts at 553 and
    // with its height of 50 ends at 603, the window's height.
    EXPECT_EQ(form.MainTabControl->geometry(), QRect(12, 38, 795, 509));
    EXPECT_EQ(form.StatusPanel->geometry(), QRect(0, 553, 821, 50));
}

TEST(Layout, TabStripOnTheLeftWithEightFixedSizePagesInOrder) {
    FormHarness harness(false);
    Form1& form = harness.form();
    form.show();
    // The order is a contract: other tests address pages by index, with 0 for the selection page,
    // 1 for the margins and 7 for the advanced page.
    const char* const pages[] = {"PrinterSelectTabPage", "MarginTabPage",  "StatusTabPage",
                                 "PrinterIDTabPage",     "ServiceTabPage", "AboutTabPage",
                                 "ContactTabPage",       "AdvancedTabPage"};
    QTabWidget* tabs = form.MainTabControl;
    EXPECT_EQ(tabs->tabPosition(), QTabWidget::West);
    ASSERT_EQ(tabs->count(), 8);
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(tabs->widget(index)->objectName(), QLatin1String(pages[index]));
        EXPECT_EQ(tabs->tabBar()->tabRect(index).size(), QSize(150, 63)) << index;
    }
    // All eight items fit the strip, one below the other.
    EXPECT_LE(tabs->tabBar()->tabRect(7).bottom(), tabs->height());
    // QRect::bottom() is top + height - 1, so the next item starts one pixel further: an item
    // covering rows 0 to 62 is followed by one at 63. Eight items take 8 x 63 = 504 pixels, which
    // fits the control's height of 509.
    EXPECT_EQ(tabs->tabBar()->tabRect(1).top(), tabs->tabBar()->tabRect(0).bottom() + 1);
}

TEST(Layout, MarginWizardShowsNoTabHeaders) {
    FormHarness harness(false);
    Form1& form = harness.form();
    form.show();
    // The steps are addressed by index, 0 to read, 1 to set and 2 for the list, as the picture
    // loop further down does, so their order counts and not just their number.
    EXPECT_EQ(form.standardSettingsPage()->MarginTabControl->count(), 3);
    EXPECT_FALSE(form.standardSettingsPage()->MarginTabControl->tabBar()->isVisible());
    EXPECT_EQ(form.standardSettingsPage()->MarginTabControl->widget(0),
              form.standardSettingsPage()->ReadTabPage);
    EXPECT_EQ(form.standardSettingsPage()->MarginTabControl->widget(1),
              form.standardSettingsPage()->SetTabPage);
    EXPECT_EQ(form.standardSettingsPage()->MarginTabControl->widget(2),
              form.standardSettingsPage()->ListTabPage);
}

TEST(Layout, InitialStatesAsCreated) {
    // Takes form() without load(), so the states checked are those of the constructor, before
    // start-up reads settings or starts polling.
    FormHarness harness(false);
    Form1& form = harness.form();

    // QAbstractButton is the common base of radio buttons and check boxes, so one cast serves both
    // lists.
    for (const char* name : {"DERadioButton", "USBRadioButton", "BroadcastRadioButton", "PrinterRadioButton"})
        EXPECT_TRUE(qobject_cast<QAbstractButton*>(widget(form, name))->isChecked()) << name;
    for (const char* name :
         {"ENRadioButton", "EthRadioButton", "MulticastRadioButton", "AppRadioButton", "ApplistEditCheckBox",
          "PPSCheckBox", "SkewToleranceCheckBox", "PreloadCheckBox", "slowEdgeDetectionCheckbox"})
        EXPECT_FALSE(qobject_cast<QAbstractButton*>(widget(form, name))->isChecked()) << name;

    // Checks the hidden flag of each control itself; most of these sit on pages that are not in
    // front, where isVisible() would be false anyway.
    for (const char* name :
         {"TCPDisconnectedPic", "TCPConnectedPic", "USBDisconnectedPic", "USBConnectedPic",
          "UsbSelectFromListLabel", "EthSelectFromListLabel", "BackButton", "NextButton", "AppMarginPanel",
          "UpPicBox", "DownPicBox", "LeftPicBox", "RightPicBox", "TopMarginButton", "LeftMarginButton",
          "ApplistComboEditPanel", "MarginListCreateLabel"})
        EXPECT_TRUE(widget(form, name)->isHidden()) << name;
    for (const char* name : {"USBGroupBox", "EthGroupBox", "SystemIPLabel", "PPSComboBox",
                             "SkewToleranceUpDown", "SetSettingsButton"})
        EXPECT_TRUE(widget(form, name)->testAttribute(Qt::WA_ForceDisabled)) << name; // disabled itself
    // isEnabled() is also false when a parent is disabled, whereas this attribute is set on the
    // control that was switched off itself. UsbEnumerateButton shows the difference: it sits in
    // the disabled USBGroupBox but must not be disabled on its own, so that enabling the group is
    // enough to free it.
    for (const char* name :
         {"GetSettingsButton", "UsbEnumerateButton", "MarginReadButton", "AdvancedTabPage"})
        EXPECT_FALSE(widget(form, name)->testAttribute(Qt::WA_ForceDisabled)) << name;

    EXPECT_TRUE(form.printerSelectionPage()->PreConfiguredPrintersDropDown->isEditable());
    EXPECT_TRUE(form.standardSettingsPage()->AppListEditComboBox->isEditable());
    EXPECT_FALSE(form.printerSelectionPage()->USBPrinterListComboBox->isEditable());
    EXPECT_EQ(form.standardSettingsPage()->AppListComboBox->count(), 2);
    EXPECT_EQ(form.standardSettingsPage()->AppListComboBox->itemText(0), "Laser printer");
    EXPECT_EQ(form.standardSettingsPage()->AppListComboBox->itemText(1), "Alignment/Druckkopfausrichtung");
    EXPECT_EQ(form.advancedPage()->PPSComboBox->count(), 3);
    EXPECT_EQ(form.advancedPage()->PPSComboBox->itemText(2), "HIGH");

    // Pairs a spin box with its limits, so that the shared step and precision are checked in one
    // loop.
    struct Range {
        QDoubleSpinBox* box;
        double minimum, maximum;
    };
    for (const Range& range : {Range{form.standardSettingsPage()->LeftMarginUpDown, -204.7, 204.7},
                               Range{form.standardSettingsPage()->TopMarginUpDown, -204.7, 204.7},
                               Range{form.advancedPage()->SkewToleranceUpDown, 0.0, 5.0}}) {
        EXPECT_DOUBLE_EQ(range.box->minimum(), range.minimum) << range.box->objectName().toStdString();
        EXPECT_DOUBLE_EQ(range.box->maximum(), range.maximum);
        EXPECT_DOUBLE_EQ(range.box->singleStep(), 0.1);
        // One decimal matches the step of 0.1: a QDoubleSpinBox rounds to its decimals, so with
        // none the step would be lost.
        EXPECT_EQ(range.box->decimals(), 1);
    }
    // Placeholders shown until margins are read. Choosing another USB printer must give the same
    // two texts, as the USB list test checks.
    EXPECT_EQ(form.standardSettingsPage()->TopMarginValLabel->text(), "y.y");
    EXPECT_EQ(form.standardSettingsPage()->LeftMarginValLabel->text(), "x.x");
    EXPECT_EQ(form.printerIdPage()->MfgLabel->text(), "?");
    EXPECT_EQ(form.statusPage()->KY_PH_PartNumLabel->text(), "KY");
    EXPECT_EQ(form.statusPage()->KInkLevelLabel->text(), "%");
    EXPECT_TRUE(form.servicePage()->ServiceInfoTextBox->isReadOnly());
    EXPECT_TRUE(form.advancedPage()->AdvFeaturesInfoTextBox->isReadOnly());

    // The intervals are set at construction but neither timer runs yet; polling begins later, and
    // the connection test finds DevIDPollTimer active after load() and a poll.
    EXPECT_EQ(form.DevIDPollTimer->interval(), 1000);
    EXPECT_EQ(form.MSBlinkTimer->interval(), 500);
    EXPECT_FALSE(form.DevIDPollTimer->isActive());
    EXPECT_FALSE(form.MSBlinkTimer->isActive());
}

TEST(Layout, FixedTextsOfTheAboutAndContactPages) {
    FormHarness harness(false);
    Form1& form = harness.load();
    EXPECT_EQ(form.aboutPage()->AboutCaptionLabel->text(), "Tarvelin wRT84");
    // The version of the build and the revision it was built from, in the window's language.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^Version %1 \\(Revision [0-9a-f]{40}\\)$")
                               .arg(QRegularExpression::escape(QLatin1String(BuildSettings::programVersion))))
            .match(form.aboutPage()->VersionLabel->text())
            .hasMatch())
        << form.aboutPage()->VersionLabel->text().toStdString();
    // The pattern above is built from the same constant, so an empty version would match an empty
    // gap in the label. This check rules that out.
    EXPECT_FALSE(QLatin1String(BuildSettings::programVersion).isEmpty());
    // Every library the program links, with its licence, and the program's own.
    for (const char* notice : {"Qt ", "(LGPL-3.0)", "libsodium ", "(ISC)", "libudev (LGPL-2.1)"})
        EXPECT_TRUE(form.aboutPage()->LibrariesLabel->text().contains(QLatin1String(notice))) << notice;
    // qVersion() names the Qt library loaded at run time, which may differ from the one the
    // program was compiled against.
    EXPECT_TRUE(form.aboutPage()->LibrariesLabel->text().contains(QLatin1String(qVersion())));
    EXPECT_TRUE(form.aboutPage()->LicenceLabel->text().contains(u"MIT"));
    EXPECT_TRUE(form.aboutPage()->LicenceLabel->text().contains(u"LICENSE"));
    // Three line breaks make four lines of address; the two in the next label make three lines of
    // contact data.
    EXPECT_EQ(form.contactPage()->VMAddressLabel->text().count('\n'), 3);
    EXPECT_EQ(form.contactPage()->VMContactLabel->text().count('\n'), 2);
    EXPECT_FALSE(form.contactPage()->pictureBox1->pixmap().isNull());
    EXPECT_FALSE(form.USBConnectedPic->pixmap().isNull());
    EXPECT_EQ(form.session.context.MessageBoxCaption, "Tarvelin wRT84");
    EXPECT_EQ(form.aboutPage()->CompanyName, "Tarvelin GmbH ");
    // Relative and with the closing slash, so a file name can be appended directly:
    // PortSetting.txt gives the path that the connection tests write to.
    EXPECT_EQ(form.session.context.settingsPath, "wRT84Ref/");
    EXPECT_EQ(form.ColorScheme, "FFE18228");
    EXPECT_EQ(form.ColorScheme2, "FFFFFFFF");
}

namespace {

// The room a control gives its caption, and the caption's own width, in pixels.
struct Fit {
    QString text;
    // Includes the allowance for padding or marks where the kind of control needs one, so a
    // caption fits when needed is no greater than room.
    int needed = 0;
    int room = 0;
};

// horizontalAdvance() measures a single line and does not break at '\n', so the lines are measured
// one by one and the longest counts. An empty text gives 0.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Measures by kind of control and gives nullopt where there is no caption to check. The order of
// the casts matters: QPushButton is a QAbstractButton too and must be caught before the general
// case, which measures differently.
std::optional<Fit> captionFit(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
        // A label that wraps uses more lines instead of more width, and the source of a rich text
        // contains markup that is not drawn, so a plain width would say nothing about either.
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return std::nullopt;
        // contentsRect() leaves out the frame and the margins, so room is the width the text can
        // really use.
        return Fit{label->text(), widestLine(label->fontMetrics(), label->text()),
                   label->contentsRect().width()};
    }
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        if (button->text().isEmpty())
            return std::nullopt;
        // Allows 8 pixels for the button's border and padding: a caption 92 pixels wide needs a
        // button of at least 100.
        return Fit{button->text(), button->fontMetrics().horizontalAdvance(button->text()) + 8,
                   button->width()};
    }
    if (auto* check = qobject_cast<QAbstractButton*>(control);
        check && !qobject_cast<QToolButton*>(control)) {
        if (check->text().isEmpty())
            return std::nullopt;
        // For radio buttons and check boxes the size hint already contains the mark and its gap to
        // the text. Tool buttons are kept out by the condition and end at the nullopt below.
        return Fit{check->text(), check->sizeHint().width(), check->width()};
    }
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        if (box->title().isEmpty())
            return std::nullopt;
        // A group box insets its title, so 12 pixels are added: a title of 100 pixels needs a box
        // 112 wide.
        return Fit{box->title(), box->fontMetrics().horizontalAdvance(box->title()) + 12, box->width()};
    }
    return std::nullopt;
}

} // namespace

// Translations run longer than the texts the layout was drawn for: every caption must fit.
TEST(Layout, EveryCaptionFitsItsControlInBothLanguages) {
    FormHarness harness(false);
    Form1& form = harness.load();
    form.show();
    // Pages not visited yet have no controls to measure, and their layouts stay pending until
    // shown. Without the build and the activation below, widths would be missing or not yet final.
    buildEveryPage(form);
    for (QLayout* layout : form.findChildren<QLayout*>())
        layout->activate(); // the grids of pages not shown yet
    // Controls that later parts show with their own texts are checked in both states.
    form.printerSelectionPage()->UsbSelectFromListLabel->show();
    form.printerSelectionPage()->EthSelectFromListLabel->show();
    form.standardSettingsPage()->AppMarginPanel->show();
    form.standardSettingsPage()->ApplistComboEditPanel->show();
    // English comes first because German is checked from the start: setChecked() on a button
    // already checked emits no signal, whereas in this order both calls are real language changes.
    for (QRadioButton* language : {form.ENRadioButton, form.DERadioButton}) {
        language->setChecked(true);
        for (QWidget* control : form.findChildren<QWidget*>()) {
            // Leaves out the panel's direct children.
            if (control->parentWidget() == form.StatusPanel)
                continue; // the status bar shows what the printer reports, not captions
            // EXPECT lets the loop go on, so one run names every clipped caption in both
            // languages.
            if (const auto fit = captionFit(control))
                EXPECT_LE(fit->needed, fit->room)
                    << control->objectName().toStdString() << " clips \"" << fit->text.toStdString()
                    << "\" (language " << int(form.texts.language()) << ")";
        }
    }
    // Runs only when the variable names a folder; unset and empty both give an empty array and
    // skip the block.
    if (const QByteArray folder = qgetenv("SERVOKIT_PAGE_SHOTS"); !folder.isEmpty()) {
        // For review: every page and margin step as a picture, in German, then in English.
        form.resize(819, 603);
        for (QRadioButton* language : {form.DERadioButton, form.ENRadioButton}) {
            language->setChecked(true);
            const QString suffix = language == form.ENRadioButton ? QStringLiteral("-en") : QString();
            for (int page = 0; page < form.MainTabControl->count(); ++page) {
                form.MainTabControl->setCurrentIndex(page);
                // Page 1 holds the margin wizard and is taken once for each of its three steps,
                // the others once. Eight pages thus give 7 + 3 = 10 pictures per language, and the
                // last margin step in English is saved as page1-2-en.png.
                for (int step = 0; step < (page == 1 ? 3 : 1); ++step) {
                    form.standardSettingsPage()->MarginTabControl->setCurrentIndex(step);
                    form.grab().save(QStringLiteral("%1/page%2-%3%4.png")
                                         .arg(QString::fromLocal8Bit(folder))
                                         .arg(page)
                                         .arg(step)
                                         .arg(suffix));
                }
            }
        }
    }
}

// A dark desktop theme gives the application dark colours; the window keeps its own, whole:
// no dark field on a light page, no light text on a light box.
TEST(Layout, TheWindowKeepsItsColoursUnderADarkDesktopTheme) {
    QPalette dark;
    // setColor() without a colour group sets active, inactive and disabled alike, so the dark
    // values reach each state a control can be in.
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::AlternateBase})
        dark.setColor(role, QColor(35, 35, 35));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(230, 230, 230));
    // The application palette is shared by all tests of the process, so it is kept here and put
    // back at the end.
    const QPalette before = QApplication::palette();
    // Set before the harness is made, so that the window is constructed under the dark theme, as
    // it would be on such a desktop. The inner block then destroys the window before the palette
    // is restored.
    QApplication::setPalette(dark);
    {
        FormHarness harness(false);
        Form1& form = harness.load();
        form.show();
        const QColor lightPage(240, 240, 240);
        // One sample of each kind, spread over several pages: button, spin box, combo box, text
        // box, check box, line edit and labels.
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form.standardSettingsPage()->MarginReadButton, form.standardSettingsPage()->LeftMarginUpDown,
                 form.standardSettingsPage()->AppListComboBox, form.servicePage()->ServiceInfoTextBox,
                 form.advancedPage()->PPSCheckBox, form.printerSelectionPage()->manualIpTextBox,
                 form.statusPage()->PrinterErrorInfoLabel, form.aboutPage()->VersionLabel}) {
            const QPalette shown = control->palette();
            const std::string name = control->objectName().toStdString();
            // The group is named because palette() on a disabled control answers with the disabled
            // colours by default, and several of these pages may be off without a printer.
            EXPECT_EQ(shown.color(QPalette::Active, QPalette::Window), lightPage) << name;
            EXPECT_EQ(shown.color(QPalette::Active, QPalette::Base), QColor(Qt::white)) << name;
            EXPECT_EQ(shown.color(QPalette::Active, QPalette::Text), QColor(Qt::black)) << name;
            EXPECT_EQ(shown.color(QPalette::Active, QPalette::WindowText), QColor(Qt::black)) << name;
            EXPECT_EQ(shown.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::black)) << name;
            // Lightness runs from 0 to 255. The theme's grey of 35 would fail clearly, while a
            // light button may still vary a little in shade.
            EXPECT_GT(shown.color(QPalette::Active, QPalette::Button).lightness(), 200) << name;
            // Black has lightness 0, so any lighter colour passes; equal black would make disabled
            // text look enabled.
            EXPECT_GT(shown.color(QPalette::Disabled, QPalette::Text).lightness(),
                      QColor(Qt::black).lightness())
                << name << ": disabled text is told apart";
        }
        // The frame: white on its dark grey, the language buttons' marks on light.
        EXPECT_EQ(form.palette().color(QPalette::Window), QColor(80, 80, 80));
        // These two buttons stand on the dark frame, so unlike the samples above they need white
        // text, while Base, the ground behind their mark, stays light.
        EXPECT_EQ(form.DERadioButton->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(form.DERadioButton->palette().color(QPalette::Base), QColor(Qt::white));
        // Message boxes and the progress window take the application's colours: ours now.
        EXPECT_EQ(QApplication::palette().color(QPalette::Base), QColor(Qt::white));
        EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), QColor(Qt::black));
        if (const QByteArray folder = qgetenv("SERVOKIT_PAGE_SHOTS"); !folder.isEmpty()) {
            // The margin, status and advanced pages, by their position in the tab strip.
            for (int page : {1, 2, 7}) {
                form.LoginSuccess = true;
                form.MainTabControl->setCurrentIndex(page);
                form.grab().save(
                    QStringLiteral("%1/dark-page%2.png").arg(QString::fromLocal8Bit(folder)).arg(page));
            }
        }
    }
    // Reached even when checks fail, since this test uses EXPECT throughout; an ASSERT above would
    // return early and leave the dark palette to the tests that follow.
    QApplication::setPalette(before);
}
