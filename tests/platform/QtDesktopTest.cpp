// Where the desktop's message boxes appear: on the program's window, also when another program
// has the focus (the box would otherwise be centred on the screen, away from the window).

#include "platform/linux/QtDesktop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// No window of the program has the focus, as when the operator works in another program.
void focusElsewhere() {
    QApplication::processEvents(); // the offscreen desktop activates each window it shows
    QApplication::setActiveWindow(nullptr);
}

class MessageBoxOwner : public ::testing::Test {
protected:
    void SetUp() override {
        main.setGeometry(40, 60, 500, 400);
        main.show();
        focusElsewhere();
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }
    QWidget main;
};

TEST_F(MessageBoxOwner, ABoxIsCentredOnTheMainWindowWhenNoWindowOfTheProgramIsActive) {
    QWidget* parent = nullptr;
    QPoint boxCentre;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            parent = box->parentWidget();
            boxCentre = box->frameGeometry().center();
            box->buttons().first()->click();
        }
    });
    QtDialogs().showMessage(MessageRequest{QStringLiteral("EXCEPTION ERROR"),
                                           QStringLiteral("Connection Error"), MessageButtons::Ok,
                                           MessageIcon::Error, QStringLiteral("OK"), QString()});
    EXPECT_EQ(parent, &main);
    const QPoint offset = boxCentre - main.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << "box centred at " << boxCentre.x() << ',' << boxCentre.y();
}

TEST_F(MessageBoxOwner, GoesToTheActiveWindowThenTheOpenDialogThenTheShownMainWindow) {
    QWidget hidden;
    QWidget minimized;
    minimized.showMinimized();
    focusElsewhere();
    EXPECT_EQ(boxOwner(), &main) << "neither the hidden nor the minimized window";

    QDialog dialog(&main);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    focusElsewhere();
    EXPECT_EQ(boxOwner(), &dialog) << "a box goes in front of the open dialog";
    dialog.hide();

    QApplication::setActiveWindow(&minimized);
    EXPECT_EQ(boxOwner(), &minimized);

    focusElsewhere();
    main.hide();
    EXPECT_EQ(boxOwner(), &minimized) << "only the minimized window is left";
    minimized.hide();
    EXPECT_EQ(boxOwner(), nullptr);
}

} // namespace
