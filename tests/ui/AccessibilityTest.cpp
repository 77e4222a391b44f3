// The window as a screen reader and a keyboard-only operator meet it: every control a person
// operates has a name in the accessibility tree, in both languages and on every page; Tab, the
// arrow keys and Ctrl+Tab reach every radio group and every page; each page's buttons carry
// Alt+letter keys of their own.

#include "app/Login.h"
#include "platform/linux/QtDesktop.h"
#include "session/PrinterSession.h"
#include "tests/support/FormHarness.h"
#include "ui/ProgressWindow.h"

#include <QAccessible>
#include <QtWidgets>

#include <gtest/gtest.h>

namespace {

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
        .arg(path, node->object() ? QLatin1String(node->object()->metaObject()->className()) : QLatin1String("-"))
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
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{form.standardSettingsPage()->AppMarginPanel, form.standardSettingsPage()->ApplistComboEditPanel, form.standardSettingsPage()->BackButton,
                                         form.standardSettingsPage()->NextButton, form.standardSettingsPage()->TopMarginButton, form.standardSettingsPage()->LeftMarginButton,
                                         form.printerSelectionPage()->UsbSelectFromListLabel, form.printerSelectionPage()->EthSelectFromListLabel,
                                         form.USBConnectedPic, form.USBDisconnectedPic, form.TCPConnectedPic,
                                         form.TCPDisconnectedPic, form.standardSettingsPage()->MarginListCreateLabel})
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
                EXPECT_TRUE(unnamed.isEmpty()) << "page " << page << " step " << step << " language "
                                               << (english ? "EN" : "DE") << ": "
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
        EXPECT_TRUE(unnamedControls(progress).isEmpty()) << unnamedControls(progress).join(u';').toStdString();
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
            EXPECT_FALSE(node->text(QAccessible::Description).isEmpty()) << picture->objectName().toStdString();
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
        EXPECT_NE(form.printerSelectionPage()->setIPTextBox->accessibleName(), form.printerSelectionPage()->setSubTextBox->accessibleName());
        for (QLabel* caption : {form.standardSettingsPage()->label5, form.standardSettingsPage()->label4})
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->width())
                << caption->text().toStdString();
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
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->USBRadioButton, &visited)) << visited.mid(0, 60).join(u' ').toStdString();
    // The group's controls come after its radio button, in reading order.
    visited.clear();
    ASSERT_TRUE(tabTo(*form, form->printerSelectionPage()->UsbEnumerateButton, &visited)) << visited.join(u' ').toStdString();
    EXPECT_TRUE(visited.contains(QStringLiteral("USBPrinterListComboBox"))) << visited.join(u' ').toStdString();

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
            ASSERT_TRUE(tabTo(*form, form->standardSettingsPage()->MarginReadButton)); // from inside the wizard's first step
        press(*form, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(), form->standardSettingsPage()->ReadTabPage) << "no hidden step";
        reached << form->MainTabControl->currentIndex();
    }
    EXPECT_EQ(reached, (QList<int>{1, 2, 3, 4, 5, 6, 7, 0}));

    form->MainTabControl->setCurrentWidget(form->MarginTabPage);
    ASSERT_TRUE(tabTo(*form, form->standardSettingsPage()->MarginReadButton));
    press(*form, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form->standardSettingsPage()->MarginTabControl->currentWidget(), form->standardSettingsPage()->ReadTabPage);
    EXPECT_EQ(form->MainTabControl->currentWidget(), form->PrinterSelectTabPage);
}

// Alt+letter on each page: every captioned button carries one, no two on a page the same.
TEST_F(Keyboard, EveryButtonOfAPageHasAMnemonicOfItsOwnInBothLanguages) {
    for (QRadioButton* language : {form->ENRadioButton, form->DERadioButton}) {
        language->setChecked(true);
        for (int page = 0; page < form->MainTabControl->count(); ++page) {
            QSet<QString> keys;
            for (QAbstractButton* button : form->MainTabControl->widget(page)->findChildren<QAbstractButton*>()) {
                if (qobject_cast<QToolButton*>(button) || button->text().isEmpty())
                    continue;
                const QKeySequence key = QKeySequence::mnemonic(button->text());
                EXPECT_FALSE(key.isEmpty()) << button->objectName().toStdString() << " \""
                                            << button->text().toStdString() << '"';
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
