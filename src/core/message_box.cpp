#include "core/message_box.h"

#include <QAbstractButton>
#include <QMessageBox>

void MessageBox::info_message(const QString& msg, QWidget* parent) {
    QMessageBox box(QMessageBox::Information, "提示", msg, QMessageBox::Yes, parent);
    box.button(QMessageBox::Yes)->setText("确定");
    box.exec();
}
