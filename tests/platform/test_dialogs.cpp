// The message boxes that hold nothing back: shown and left open while the
// caller goes on, never stacked on an open box of the same words and source,
// and kept until the operator closes them, whatever other window closes.

#include "platform/Dialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowSystemInput.h"

#include <QApplication>
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The boxes of Notify open (a question of a window is that window's own).
QList<QMessageBox*> openBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && !box->parentWidget()) boxes << box;
    return boxes;
}

}  // namespace

TEST(Notify, TheRealBoxIsLeftOpenAndTheSameWordsAreNotStacked) {
    ui::Handler* scripted = ui::setHandler(nullptr);  // the real boxes
    ui::Notify("Pressure too high, test shutting down.");
    ui::Notify("Pressure too high, test shutting down.");  // the same, still open
    ui::Notify("ERROR :database is locked");
    QList<QMessageBox*> boxes = openBoxes();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(ui::OpenNotifications(), 2);
    EXPECT_FALSE(boxes[0]->isModal());
    EXPECT_EQ(boxes[0]->windowTitle(), ui::appTitle());

    for (QMessageBox* box : boxes)
        if (box->text().startsWith("Pressure")) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::OpenNotifications(), 1);
    ui::Notify("Pressure too high, test shutting down.");  // shown again once closed
    EXPECT_EQ(openBoxes().size(), 2);

    for (QMessageBox* box : openBoxes()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::OpenNotifications(), 0);
    ui::setHandler(scripted);
}

TEST(Notify, ATestCanLeaveTheBoxOpen) {
    testing_support::ScriptedDialogs dialogs;
    ui::Notify("Trip");  // answered at once, as any message box
    EXPECT_EQ(dialogs.texts(), QStringList{"Trip"});
    EXPECT_EQ(ui::OpenNotifications(), 0);

    dialogs.keepNotificationsOpen = true;
    ui::Notify("Trip");
    ui::Notify("Trip");
    EXPECT_EQ(dialogs.texts(), (QStringList{"Trip", "Trip"}));
    EXPECT_EQ(ui::OpenNotifications(), 1);
    dialogs.closeNotifications();
    EXPECT_EQ(ui::OpenNotifications(), 0);
}

// A box that comes while another window is active (the test information
// dialog, a question, any dialog) belongs to no window: it stays, open and
// on top, when that window closes and goes. Over a modal window a box shows
// at once, the modal window staying the active one; only the box that may
// wait (a refusal that loses nothing) does not open until that window has
// gone: it covers no question.
TEST(Notify, TheBoxStaysWhenTheWindowActiveAtItsComingCloses) {
    ui::Handler* scripted = ui::setHandler(nullptr);  // the real boxes
    const QString words = QStringLiteral("Pressure too high, test shutting down.");
    struct Case {
        const char* what;
        bool modal;
        ui::NotifyWhen when;
    } cases[] = {{"a dialog shown", false, ui::NotifyWhen::AtOnce},
                 {"a modal dialog answered", true, ui::NotifyWhen::AtOnce},
                 {"a modal dialog answered, a box that may wait", true, ui::NotifyWhen::AfterDialogs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QDialog> dialog = new QDialog;
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        const QDialog* made = dialog;
        QWidget* active = nullptr;
        if (c.modal) {
            QTimer::singleShot(0, [&] {
                active = QApplication::activeModalWidget();
                ui::Notify(words, ui::vbOKOnly, QString(), c.when);  // from a tick while the dialog is open
                QCoreApplication::processEvents();
                EXPECT_EQ(openBoxes().size(), c.when == ui::NotifyWhen::AtOnce ? 1 : 0);
                EXPECT_EQ(ui::OpenNotifications(), 1);
                EXPECT_EQ(QApplication::activeModalWidget(), active);
                dialog->accept();
            });
            dialog->exec();
            QCoreApplication::processEvents();
        } else {
            dialog->show();
            QApplication::setActiveWindow(dialog);
            active = QApplication::activeWindow();
            ui::Notify(words);
            dialog->close();
        }
        EXPECT_EQ(active, made);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());

        const QList<QMessageBox*> boxes = openBoxes();
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0]->text(), words);
        EXPECT_EQ(boxes[0]->parentWidget(), nullptr);
        EXPECT_FALSE(boxes[0]->isModal());
        EXPECT_TRUE(boxes[0]->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_TRUE(boxes[0]->testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_EQ(ui::OpenNotifications(), 1);
        testing_support::ClickAsTheOperator(boxes[0]->button(QMessageBox::Ok));  // the operator's OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(ui::OpenNotifications(), 0);
    }
    ui::setHandler(scripted);
}

// A box shown at once is within the operator's reach over any modal window:
// one open when it came, one opened after it, a question opened over a
// dialog. A click on its OK closes it there; the modal window stays open and
// modal. (A box merely on top would be blocked as every window not the
// modal window's own.)
TEST(Notify, ABoxShownAtOnceIsClosedOverAnyModalWindow) {
    ui::Handler* scripted = ui::setHandler(nullptr);
    const QString words = QStringLiteral("Pressure too high, test shutting down.");
    enum Came { WhileOpen, BeforeTheDialog, BeforeAQuestionOverTheDialog };
    const struct {
        const char* what;
        Came came;
    } cases[] = {{"over an open dialog", WhileOpen},
                 {"before a dialog opened", BeforeTheDialog},
                 {"before a question opened over the dialog", BeforeAQuestionOverTheDialog}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        QWidget* modalWhenClicked = nullptr;
        QWidget* modalAfterClick = nullptr;
        int boxesAfterClick = -1;
        // The operator's click on the box's OK while `modal` is open.
        const auto clickTheBox = [&] {
            modalWhenClicked = QApplication::activeModalWidget();
            const QList<QMessageBox*> boxes = openBoxes();
            if (boxes.size() == 1) testing_support::ClickAsTheOperator(boxes[0]->button(QMessageBox::Ok));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            boxesAfterClick = int(openBoxes().size());
            modalAfterClick = QApplication::activeModalWidget();
        };
        if (c.came == BeforeTheDialog) ui::Notify(words);
        QTimer::singleShot(0, [&] {
            if (c.came == WhileOpen) ui::Notify(words);
            if (c.came != BeforeAQuestionOverTheDialog) {
                clickTheBox();
            } else {
                ui::Notify(words);
                QMessageBox question(QMessageBox::Question, ui::appTitle(), QStringLiteral("Sure?"),
                                     QMessageBox::Yes | QMessageBox::No, &dialog);
                QTimer::singleShot(0, [&] {
                    clickTheBox();
                    EXPECT_EQ(modalWhenClicked, &question);
                    question.reject();
                });
                question.exec();
            }
            dialog.reject();
        });
        dialog.exec();
        EXPECT_EQ(boxesAfterClick, 0);
        EXPECT_EQ(modalAfterClick, modalWhenClicked);
        EXPECT_NE(modalWhenClicked, nullptr);
        EXPECT_EQ(ui::OpenNotifications(), 0);
        for (QMessageBox* box : openBoxes()) box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ui::setHandler(scripted);
}

// A question asked while a box has the keyboard (the operator clicked it)
// belongs to the box, and holds it as a question holds its window: answered,
// the box is within reach again and is closed with a click.
TEST(Notify, AQuestionAskedOverTheBoxHoldsItUntilAnswered) {
    ui::Handler* scripted = ui::setHandler(nullptr);
    ui::Notify(QStringLiteral("Pressure too high, test shutting down."));
    ASSERT_EQ(openBoxes().size(), 1);
    QMessageBox* box = openBoxes()[0];
    box->activateWindow();
    QCoreApplication::processEvents();
    QWidget* questionParent = nullptr;
    QTimer::singleShot(0, [&] {
        QWidget* question = QApplication::activeModalWidget();
        questionParent = question ? question->parentWidget() : nullptr;
        if (question) question->close();
    });
    EXPECT_EQ(ui::MsgBox(QStringLiteral("Sure?"), ui::vbYesNo), ui::vbNo);
    EXPECT_EQ(questionParent, box);
    ASSERT_EQ(openBoxes().size(), 1);
    testing_support::ClickAsTheOperator(box->button(QMessageBox::Ok));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::OpenNotifications(), 0);
    ui::setHandler(scripted);
}

// Within a source's scope (a unit window's tick) the box names the source:
// the same words from two units are two boxes, from one unit one box.
TEST(Notify, TheRealBoxNamesItsSource) {
    ui::Handler* scripted = ui::setHandler(nullptr);
    const QString words = QStringLiteral("Pressure too high, test shutting down.");
    {
        const ui::NotifySource unit(QStringLiteral("Unit 1"));
        ui::Notify(words);
    }
    {
        const ui::NotifySource unit(QStringLiteral("Unit 3"));
        ui::Notify(words);
        const ui::NotifySource inner(QStringLiteral(" Unit 1"));
        ui::Notify(words);  // unit 1's box is still open
    }
    ui::Notify(QStringLiteral("ERROR :database is locked"));  // no source: the program's title
    QStringList titles;
    for (QMessageBox* box : openBoxes()) titles << box->windowTitle() + ": " + box->text();
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Z3080DAQ - Unit 1: " + words, "Z3080DAQ - Unit 3: " + words,
                                   "Z3080DAQ: ERROR :database is locked"}));
    for (QMessageBox* box : openBoxes()) box->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ui::OpenNotifications(), 0);
    ui::setHandler(scripted);
}
