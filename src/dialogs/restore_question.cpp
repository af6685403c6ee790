#include "dialogs/restore_question.h"

#include <QAbstractButton>
#include <QMessageBox>

#include "dialogs/message_box.h"

namespace {

// Closing the box declines, so the user gets the program as first installed.
bool ask_to_restore(const QDate& saved) {
    QMessageBox box(QMessageBox::Question, "提示",
                    "发现上次使用的设置（" + saved.toString("yyyy-MM-dd") + "），是否沿用？",
                    QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText("是");
    box.button(QMessageBox::No)->setText("否");
    return box.exec() == QMessageBox::Yes;
}

}  // namespace

RestoreAsker restore_boxes() {
    return {ask_to_restore, [](const QString& message) { MessageBox::info_message(message); }};
}
