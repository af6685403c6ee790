#pragma once
// Answers the modal boxes that code under test opens: as each one becomes
// the active modal widget, its title, text and buttons are recorded and the
// next button of the queue is clicked. Boxes beyond the queue are closed
// with Escape and recorded too, so a test fails instead of hanging.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class ModalAnswers : public QObject {
public:
    struct Box {
        QString title;
        QString text;
        QStringList buttons;
        bool has_parent = false;
    };

    explicit ModalAnswers(QStringList clicks = {}) : clicks_(std::move(clicks)) {
        connect(&poll_, &QTimer::timeout, this, &ModalAnswers::answer);
        poll_.start(5);
    }

    QVector<Box> boxes;

private:
    void answer() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last_) return;
        last_ = modal;
        Box box{modal->windowTitle(), {}, {}, modal->parentWidget() != nullptr};
        if (auto* message = qobject_cast<QMessageBox*>(modal)) box.text = message->text();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            box.buttons << button->text();
        }
        boxes << box;
        QTimer::singleShot(0, modal, [this, modal] { click(modal); });
    }

    void click(QWidget* modal) {
        const QString wanted = clicks_.isEmpty() ? QString() : clicks_.takeFirst();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (!wanted.isEmpty() && button->text() == wanted) {
                button->click();
                return;
            }
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }

    QStringList clicks_;
    QTimer poll_;
    QPointer<QWidget> last_;
};
