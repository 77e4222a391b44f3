// The window as a screen reader and a keyboard-only operator meet it: every control a person
// operates has a name in the accessibility tree, in both languages and on every page; Tab, the
// arrow keys and Ctrl+Tab reach every radio group and every page; each page's buttons carry
// Alt+letter keys of their own.

#include "ui/Accessibility.h"
#include "app/Login.h"
#include "platform/linux/QtDesktop.h"
#include "session/PrinterSession.h"
#include "tests/support/FormHarness.h"
#include "ui/ProgressWindow.h"

#include <QAccessible>
#include <QTabBar>
#include <QtWidgets>

#include <gtest/gtest.h>

// Qt's own way to offer a key to the shortcuts first, as the window system does (its test library
// calls it too): Escape and Alt+letter reach their shortcuts only so.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace {

// A button's Alt key presses it as Qt's animated click, which lands a tenth of a second later.
bool settlesTo(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

void pressShortcut(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Shortcuts belong to the window with the keyboard.
    window->activateWindow();
    QCoreApplication::processEvents();
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    qt_sendShortcutOverrideEvent(target, 0, key, modifiers, QString(), false, 1);
}

// The screen reader's side: the announcements the window makes, while a test listens.
struct AccessibleEvents {
    AccessibleEvents() {
        current = this;
        setAccessibleEventSink([](QAccessibleEvent* event) {
            if (current)
                current->seen.append({event->object(), event->type()});
        });
    }
    ~AccessibleEvents() {
        setAccessibleEventSink(nullptr);
        current = nullptr;
    }
    int count(const QObject* object, QAccessible::Event type) const {
        return int(std::count(seen.begin(), seen.end(),
                              std::pair<QObject*, QAccessible::Event>{const_cast<QObject*>(object), type}));
    }
    QList<std::pair<QObject*, QAccessible::Event>> seen;
    static inline AccessibleEvents* current = nullptr;
};

// The roles a person operates: each must say what it is for.
bool operated(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
        return true;
    default:
        return false;
    }
}

QString described(QAccessibleInterface* node) {
    const QObject* object = node->object();
    QString path;
    for (; object; object = object->parent())
        if (!object->objectName().isEmpty()) {
            path = object->objectName();
            break;
        }
    return QStringLiteral("%1 (%2, role %3)")
        .arg(path,
             node->object() ? QLatin1String(node->object()->metaObject()->className()) : QLatin1String("-"))
        .arg(int(node->role()));
}

// Walks the shown part of the tree; what is hidden is no one's to name yet.
void unnamedControls(QAccessibleInterface* node, QStringList& unnamed, int depth = 0) {
    if (!node || !node->isValid() || depth > 40 || node->state().invisible)
        return;
    if (operated(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << described(node);
    for (int i = 0; i < node->childCount(); ++i)
        unnamedControls(node->child(i), unnamed, depth + 1);
}

QStringList unnamedControls(QWidget* widget) {
    QStringList unnamed;
    unnamedControls(QAccessible::queryAccessibleInterface(widget), unnamed);
    return unnamed;
}

// Everything a page can show at once: the hidden panels, buttons and pictures shown.
void showEverything(Form1& form) {
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             form.standardSettingsPage()->AppMarginPanel, form.standardSettingsPage()->ApplistComboEditPanel,
             form.standardSettingsPage()->BackButton, form.standardSettingsPage()->NextButton,
             form.standardSettingsPage()->TopMarginButton, form.standardSettingsPage()->LeftMarginButton,
             form.printerSelectionPage()->UsbSelectFromListLabel,
             form.printerSelectionPage()->EthSelectFromListLabel, form.USBConnectedPic,
             form.USBDisconnectedPic, form.TCPConnectedPic, form.TCPDisconnectedPic,
             form.standardSettingsPage()->MarginListCreateLabel})
        hidden->show();
    // The list is editable while the operator edits it: its text field is one more control.
    form.standardSettingsPage()->AppListEditComboBox->setEditable(true);
    form.printerSelectionPage()->PreConfiguredPrintersDropDown->show();
}

void chooseLanguage(Form1& form, bool english) {
    (english ? form.ENRadioButton : form.DERadioButton)->setChecked(true);
}

// ------------------------------------------------------------------------- screen reader

TEST(Accessibility, EveryOperatedControlHasANameOnEveryPageInBothLanguages) {
    FormHarness harness;
    ASSERT_TRUE(harness.saveUsbPortSetting());
    Form1& form = harness.load();
    harness.poll();
    form.show();
    form.LoginSuccess = true; // the Advanced page without the login in between
    for (const bool english : {false, true}) {
        chooseLanguage(form, english);
        // Editable lists made editable after the language switch get their names at the next one.
        showEverything(form);
        chooseLanguage(form, !english);
        chooseLanguage(form, english);
        for (int page = 0; page < form.MainTabControl->count(); ++page) {
            form.MainTabControl->setCurrentIndex(page);
            for (int step = 0; step < (page == 1 ? 3 : 1); ++step) {
                form.standardSettingsPage()->MarginTabControl->setCurrentIndex(step);
                const QStringList unnamed = unnamedControls(&form);
                EXPECT_TRUE(unnamed.isEmpty())
                    << "page " << page << " step " << step << " language " << (english ? "EN" : "DE") << ": "
                    << unnamed.join(QStringLiteral("; ")).toStdString();
            }
        }
    }
}

TEST(Accessibility, LoginAndProgressWindowsNameTheirControls) {
    FormHarness harness(false);
    Form1& form = harness.load();
    form.show();
    for (const bool english : {false, true}) {
        chooseLanguage(form, english);
        Login dialog(form, &form);
        dialog.Login_LoadForm();
        dialog.show();
        EXPECT_TRUE(unnamedControls(&dialog).isEmpty()) << unnamedControls(&dialog).join(u';').toStdString();
        EXPECT_EQ(dialog.PwLabel->width() >= dialog.PwLabel->sizeHint().width(), true)
            << "the label shows all of \"" << dialog.PwLabel->text().toStdString() << '"';

        harness.op().showProgress({QStringLiteral("Tarvelin wRT84"), QStringLiteral("Waiting"), 1, 3,
                                   form.Text("String_CancelButton")});
        ProgressWindow* progress = harness.op().progressWindow();
        ASSERT_NE(progress, nullptr);
        EXPECT_TRUE(unnamedControls(progress).isEmpty())
            << unnamedControls(progress).join(u';').toStdString();
        harness.op().hideProgress();
    }
}

// The link pictures tell what they show: which port, and whether a printer answers on it.
TEST(Accessibility, LinkPicturesAreNamedAndDescribedInBothLanguages) {
    FormHarness harness(false);
    Form1& form = harness.load();
    for (const bool english : {false, true}) {
        chooseLanguage(form, english);
        QSet<QString> names;
        for (QLabel* picture :
             {form.USBConnectedPic, form.USBDisconnectedPic, form.TCPConnectedPic, form.TCPDisconnectedPic}) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(picture);
            ASSERT_NE(node, nullptr);
            EXPECT_FALSE(node->text(QAccessible::Name).isEmpty()) << picture->objectName().toStdString();
            EXPECT_FALSE(node->text(QAccessible::Description).isEmpty())
                << picture->objectName().toStdString();
            names.insert(node->text(QAccessible::Name));
        }
        EXPECT_EQ(names.size(), 4) << "each picture says something of its own";
    }
    EXPECT_NE(form.USBConnectedPic->accessibleName(), form.Text("String_UsbDisconnectedName"));
}

// The two fields of the adjust step say which margin each one is, on the page and to a reader;
// two fields of the USB group are not both "USB".
TEST(Accessibility, FieldsAreNamedForWhatTheyHold) {
    FormHarness harness(false);
    Form1& form = harness.load();
    for (const bool english : {false, true}) {
        chooseLanguage(form, english);
        const QString left = form.Text("String_LeftMarginFieldName");
        const QString top = form.Text("String_TopMarginFieldName");
        EXPECT_EQ(form.standardSettingsPage()->label5->text(), left);
        EXPECT_EQ(form.standardSettingsPage()->label4->text(), top);
        EXPECT_NE(left, top);
        EXPECT_EQ(form.standardSettingsPage()->LeftMarginUpDown->accessibleName(), left);
        EXPECT_EQ(form.standardSettingsPage()->TopMarginUpDown->accessibleName(), top);
        EXPECT_NE(form.printerSelectionPage()->setIPTextBox->accessibleName(),
                  form.printerSelectionPage()->setSubTextBox->accessibleName());
        for (QLabel* caption : {form.standardSettingsPage()->label5, form.standardSettingsPage()->label4})
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
                << caption->text().toStdString();
    }
}

// The printer lists are labelled by the caption above them ("Select from list"), which a screen
// reader reads with the list's value.
TEST(Accessibility, PrinterListsAreLabelledByTheirCaption) {
    FormHarness harness(false);
    Form1& form = harness.load();
    PrinterSelectionPage* page = form.printerSelectionPage();
    for (const auto& [list, caption] :
         {std::pair<QWidget*, QLabel*>{page->USBPrinterListComboBox, page->UsbSelectFromListLabel},
          {page->EthSelectComboBox, page->EthSelectFromListLabel}}) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(node, nullptr);
        bool labelled = false;
        for (const auto& [other, relation] : node->relations(QAccessible::Label))
            labelled = labelled || other->object() == caption;
        EXPECT_TRUE(labelled) << list->objectName().toStdString();
    }
}

// ------------------------------------------------------------------------------ keyboard

// The keyboard's way into the window: events to the control with the focus, passed on to its
// parents as Qt passes an unused key.
void press(Form1& form, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = form.focusWidget() ? form.focusWidget() : &form;
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(form.focusWidget() ? form.focusWidget() : &form, &up);
}

// Tab until `wanted` has the focus, at most once round the window.
bool tabTo(Form1& form, QWidget* wanted, QStringList* visited = nullptr) {
    for (int presses = 0; presses < 200; ++presses) {
        if (form.focusWidget() == wanted)
            return true;
        press(form, Qt::Key_Tab);
        if (visited && form.focusWidget())
            visited->append(form.focusWidget()->objectName());
    }
    return false;
}

class Keyboard : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(harness.saveUsbPortSetting());
        form = &harness.load();
        harness.poll();
        ASSERT_TRUE(harness.session().connection.Connected);
        form->show();
        QApplication::setActiveWindow(form);
        form->DERadioButton->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(form->focusWidget(), form->DERadioButton);
    }
    FormHarness harness;
    Form1* form = nullptr;
};

TEST_F(Keyboard, TabAndArrowsReachEveryRadioGroupOfThePrinterSelection) {
    form->MainTabControl->setCurrentWidget(form->PrinterSelectTabPage);
    QStringList visited;
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->USBRadioButton, &visited))
        << visited.mid(0, 60).join(u' ').toStdString();
    // The group's controls come after its radio button, in reading order.
    visited.clear();
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->UsbEnumerateButton, &visited))
        << visited.join(u' ').toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("USBPrinterListComboBox")))
        << visited.join(u' ').toStdString();

    // The arrow keys choose within the group, as a click does.
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->USBRadioButton));
    press(*form, Qt::Key_Down);
    EXPECT_EQ(form->focusWidget(), form->printerSelectionPage()->EthRadioButton);
    EXPECT_TRUE(form->printerSelectionPage()->EthRadioButton->isChecked());
    harness.poll();
    ASSERT_TRUE(form->printerSelectionPage()->EthGroupBox->isEnabled());

    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->BroadcastRadioButton));
    press(*form, Qt::Key_Right);
    EXPECT_EQ(form->focusWidget(), form->printerSelectionPage()->MulticastRadioButton);
    EXPECT_TRUE(form->printerSelectionPage()->MulticastRadioButton->isChecked());
    EXPECT_TRUE(tabTo(*form, form->printerSelectionPage()->manualIpTextBox));

    // And back to USB by the keyboard alone.
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->EthRadioButton));
    press(*form, Qt::Key_Up);
    EXPECT_TRUE(form->printerSelectionPage()->USBRadioButton->isChecked());
}

TEST_F(Keyboard, TabAndArrowsReachTheMarginSourceGroup) {
    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    ASSERT_TRUE(tabTo(*form, form->standardSettingsPage()->PrinterRadioButton));
    press(*form, Qt::Key_Down);
    EXPECT_EQ(form->focusWidget(), form->standardSettingsPage()->AppRadioButton);
    EXPECT_TRUE(form->standardSettingsPage()->AppRadioButton->isChecked());
    EXPECT_FALSE(form->standardSettingsPage()->AppMarginPanel->isHidden());
    EXPECT_TRUE(tabTo(*form, form->standardSettingsPage()->AppListComboBox));
    EXPECT_TRUE(tabTo(*form, form->standardSettingsPage()->MarginReadButton));
}

// Ctrl+Tab steps through the window's pages from wherever the focus is; inside the margins page
// it does not step into the wizard's hidden steps, forwards or backwards.
TEST_F(Keyboard, CtrlTabStepsThroughThePagesAndNotThroughTheWizardsSteps) {
    form->LoginSuccess = true; // the Advanced page without the login in between
    form->MainTabControl->setCurrentIndex(0);
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->UsbEnumerateButton));
    QList<int> reached;
    for (int step = 0; step < form->MainTabControl->count(); ++step) {
        if (form->MainTabControl->currentWidget() == form->MarginTabPage)
            ASSERT_TRUE(
                tabTo(*form,
                      form->standardSettingsPage()->MarginReadButton)); // from inside the wizard's first step
        press(*form, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(),
                  form->standardSettingsPage()->ReadTabPage)
            << "no hidden step";
        reached << form->MainTabControl->currentIndex();
    }
    EXPECT_EQ(reached, (QList<int>{1, 2, 3, 4, 5, 6, 7, 0}));

    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    ASSERT_TRUE(tabTo(*form, form->standardSettingsPage()->MarginReadButton));
    press(*form, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(),
              form->standardSettingsPage()->ReadTabPage);
    EXPECT_EQ(form->MainTabControl->currentWidget(), form->PrinterSelectTabPage);
}

// Alt+letter on each page: every captioned button carries one, no two on a page the same.
TEST_F(Keyboard, EveryButtonOfAPageHasAMnemonicOfItsOwnInBothLanguages) {
    for (QRadioButton* language : {form->ENRadioButton, form->DERadioButton}) {
        language->setChecked(true);
        for (int page = 0; page < form->MainTabControl->count(); ++page) {
            form->mainPage(page)->ensureBuilt();
            // The language buttons' Alt+D and Alt+E are taken on every page.
            QSet<QString> keys{QKeySequence::mnemonic(form->DERadioButton->text()).toString(),
                               QKeySequence::mnemonic(form->ENRadioButton->text()).toString()};
            ASSERT_EQ(keys.size(), 2);
            for (QAbstractButton* button :
                 form->MainTabControl->widget(page)->findChildren<QAbstractButton*>()) {
                if (qobject_cast<QToolButton*>(button) || button->text().isEmpty())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(button->text());
                EXPECT_FALSE(key.isEmpty())
                    << button->objectName().toStdString() << " \"" << button->text().toStdString() << '"';
                if (!key.isEmpty())
                    EXPECT_FALSE(keys.contains(key.toString()))
                        << button->objectName().toStdString() << " repeats " << key.toString().toStdString();
                keys.insert(key.toString());
            }
        }
    }
    // The shown text has no marker: "&" is the underline, not a character.
    EXPECT_EQ(form->standardSettingsPage()->MarginReadButton->text().count(u'&'), 1);
}

// Escape and the caption's Alt+letter cancel the wait, whatever caption the wait gave the button.
TEST_F(Keyboard, EscapeAndTheButtonsAltKeyCancelTheProgressWindow) {
    for (const bool escape : {true, false}) {
        harness.op().showProgress({QStringLiteral("Tarvelin wRT84"), QStringLiteral("Waiting"), 1, 3,
                                   form->Text("String_CancelButton")});
        ProgressWindow* progress = harness.op().progressWindow();
        ASSERT_NE(progress, nullptr);
        QApplication::setActiveWindow(progress);
        const QKeySequence altKey = QKeySequence::mnemonic(progress->cancelButton->text());
        ASSERT_FALSE(altKey.isEmpty()) << progress->cancelButton->text().toStdString();
        if (escape)
            pressShortcut(progress, Qt::Key_Escape);
        else
            pressShortcut(progress, altKey[0].key(), Qt::AltModifier);
        EXPECT_TRUE(settlesTo([&] { return progress->cancelRequested(); }))
            << (escape ? "Escape" : "Alt key");
        harness.op().hideProgress();
    }
}

// Enter presses the focused button as Space does (outside dialogs Qt leaves Enter unused).
TEST_F(Keyboard, EnterPressesTheFocusedButton) {
    int clicks = 0;
    QPushButton* enumerate = form->printerSelectionPage()->UsbEnumerateButton;
    QObject::connect(enumerate, &QPushButton::clicked, [&] { ++clicks; });
    enumerate->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(form->focusWidget(), enumerate);
    press(*form, Qt::Key_Return);
    press(*form, Qt::Key_Enter);
    EXPECT_EQ(clicks, 2);
    // A field keeps its Enter.
    form->printerSelectionPage()->setIPTextBox->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(form->focusWidget(), form->printerSelectionPage()->setIPTextBox);
    press(*form, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

// The strip stands upright: Up and Down step along it, and it does not run off its ends.
TEST_F(Keyboard, UpAndDownStepAlongThePageStrip) {
    QTabBar* strip = form->MainTabControl->tabBar();
    strip->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(form->focusWidget(), strip);
    form->MainTabControl->setCurrentIndex(0);
    press(*form, Qt::Key_Up);
    EXPECT_EQ(form->MainTabControl->currentIndex(), 0);
    press(*form, Qt::Key_Down);
    press(*form, Qt::Key_Down);
    EXPECT_EQ(form->MainTabControl->currentIndex(), 2);
    press(*form, Qt::Key_Up);
    EXPECT_EQ(form->MainTabControl->currentIndex(), 1);
}

// On the wizard's first step Tab follows the page: the source, READ, then Next below them.
TEST_F(Keyboard, MarginStepOneTabOrderFollowsThePage) {
    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    StandardSettingsPage* margins = form->standardSettingsPage();
    margins->NextButton->show(); // as after a read
    ASSERT_TRUE(tabTo(*form, margins->PrinterRadioButton));
    QStringList visited;
    ASSERT_TRUE(tabTo(*form, margins->NextButton, &visited));
    EXPECT_EQ(visited, (QStringList{QStringLiteral("MarginReadButton"), QStringLiteral("NextButton")}));
}

// Alt+D and Alt+E switch the language from any page.
TEST_F(Keyboard, LanguageButtonsHaveAltKeys) {
    form->MainTabControl->setCurrentWidget(form->ServiceTabPage);
    pressShortcut(form, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(settlesTo([&] { return form->ENRadioButton->isChecked(); }));
    pressShortcut(form, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(settlesTo([&] { return form->DERadioButton->isChecked(); }));
}

// A screen reader is told that the main window is a frame and the progress window a dialog.
TEST(Accessibility, WindowsSayWhatKindTheyAre) {
    FormHarness harness(false);
    Form1& form = harness.load();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&form)->role(), QAccessible::Window);
    harness.op().showProgress({QStringLiteral("Tarvelin wRT84"), QStringLiteral("Waiting"), 0, 0,
                               form.Text("String_CancelButton")});
    ASSERT_NE(harness.op().progressWindow(), nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(harness.op().progressWindow())->role(),
              QAccessible::Dialog);
    harness.op().hideProgress();
}

// A new state in the status bar and a new error on the status page are said once; the blinking of
// a busy state and a poll that reads the same again say nothing.
TEST(Accessibility, StateChangesAreAnnouncedOnceAndTheBlinkingIsSilent) {
    FormHarness harness;
    ASSERT_TRUE(harness.saveUsbPortSetting());
    Form1& form = harness.load();
    form.show();
    form.MainTabControl->setCurrentWidget(form.StatusTabPage);
    harness.poll();
    AccessibleEvents events;
    harness.printer->model().forcedState = 9; // out of media: busy look, an error on the page
    harness.poll();
    EXPECT_EQ(events.count(form.PrinterMSLabel, QAccessible::Alert), 1);
    EXPECT_EQ(events.count(form.statusPage()->PrinterErrorInfoLabel, QAccessible::Alert), 1);
    harness.poll();
    for (int blink = 0; blink < 4; ++blink)
        form.App_MSBlinking();
    EXPECT_EQ(events.count(form.PrinterMSLabel, QAccessible::Alert), 1);
    EXPECT_EQ(events.count(form.statusPage()->PrinterErrorInfoLabel, QAccessible::Alert), 1);
    EXPECT_FALSE(form.PrinterMSLabel->isHidden()) << "a label hidden and shown is said to come and go";
}

// The pictures that say something (which cartridge, where the print moves) have names; the
// wizard's hidden steps are not in the shown tree.
TEST(Accessibility, MeaningfulPicturesAreNamedAndHiddenStepsAreNotReachable) {
    FormHarness harness(false);
    Form1& form = harness.load();
    form.show();
    for (const bool english : {false, true}) {
        chooseLanguage(form, english);
        QSet<QString> names;
        StatusPage* status = form.statusPage();
        StandardSettingsPage* margins = form.standardSettingsPage();
        for (QLabel* picture : {status->KYPenPic, status->MCPenPic, status->KInkPic, status->YInkPic,
                                status->MInkPic, status->CInkPic, margins->MarginPageLabel, margins->UpPicBox,
                                margins->DownPicBox, margins->LeftPicBox, margins->RightPicBox}) {
            EXPECT_FALSE(picture->accessibleName().isEmpty()) << picture->objectName().toStdString();
            names.insert(picture->accessibleName());
        }
        EXPECT_EQ(names.size(), 11) << "each picture says something of its own";
    }

    form.MainTabControl->setCurrentWidget(form.MarginTabPage);
    StandardSettingsPage* margins = form.standardSettingsPage();
    QStringList reachable;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (!node || !node->isValid() || node->state().invisible)
            return;
        if (node->role() == QAccessible::PageTab)
            reachable << QStringLiteral("page tab ") + node->text(QAccessible::Name);
        for (QObject* object = node->object(); object; object = object->parent())
            if (object == margins->SetTabPage || object == margins->ListTabPage)
                reachable << node->object()->objectName();
        for (int i = 0; i < node->childCount(); ++i)
            walk(node->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(margins->MarginTabControl));
    EXPECT_TRUE(reachable.isEmpty()) << reachable.join(u' ').toStdString();
}

// ------------------------------------------------------------------------- message boxes

// A box without a caption has a blank title: with an empty one the desktop, and a screen reader
// announcing the box, give the program's file name instead.
TEST(MessageBoxes, ABoxWithoutACaptionIsNotTitledWithTheProgramsName) {
    QtDialogs dialogs;
    for (const QString& caption : {QString(), QStringLiteral("EXCEPTION ERROR")}) {
        QString title;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                seen = true;
                title = box->windowHandle() ? box->windowHandle()->title() : box->windowTitle();
                box->buttons().first()->click();
            }
        });
        dialogs.showMessage(MessageRequest{caption, QStringLiteral("Connection Error IP: 10.0.0.7"),
                                           MessageButtons::Ok, MessageIcon::Error, QStringLiteral("OK"),
                                           QStringLiteral("Cancel")});
        ASSERT_TRUE(seen);
        EXPECT_FALSE(title.isEmpty()) << "an empty title is replaced by the program's name";
        EXPECT_EQ(title.trimmed(), caption);
        EXPECT_NE(title, QCoreApplication::applicationName());
    }
}

} // namespace
