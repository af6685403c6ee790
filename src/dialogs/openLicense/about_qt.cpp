#include "dialogs/openLicense/about_qt.h"

UiAboutQtQWidget::UiAboutQtQWidget(QWidget* parent) : QDialog(parent) {
    setupUi(this);
    connect(pushButtonAbout, &QPushButton::clicked, this, &QDialog::close);
}
