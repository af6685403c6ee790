#pragma once
// Answers the message boxes that code under test opens: as each one becomes
// the active modal widget, its title, text and buttons are recorded and the
// next button of the queue is clicked. Boxes beyond the queue are rejected
// and recorded too, so a test fails instead of hanging. Other modal dialogs
// (the settings dialog a test opens itself) are left alone.

#include <QAbstractButton>
#include <QApplication>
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
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!modal || modal == last_) return;
        last_ = modal;
        Box box{modal->windowTitle(), modal->text(), {}, modal->parentWidget() != nullptr};
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            box.buttons << button->text();
        }
        boxes << box;
        QTimer::singleShot(0, modal, [this, modal] { click(modal); });
    }

    void click(QMessageBox* modal) {
        const QString wanted = clicks_.isEmpty() ? QString() : clicks_.takeFirst();
        for (QAbstractButton* button : modal->findChildren<QAbstractButton*>()) {
            if (!wanted.isEmpty() && button->text() == wanted) {
                button->click();
                return;
            }
        }
        modal->reject();
    }

    QStringList clicks_;
    QTimer poll_;
    QPointer<QWidget> last_;
};
