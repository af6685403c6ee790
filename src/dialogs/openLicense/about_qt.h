#pragma once
// The About Qt dialog: Qt's own About Qt text as a picture, and "OK".

#include <QDialog>

#include "ui_about.h"

class UiAboutQtQWidget : public QDialog, public Ui_AboutQt {
    Q_OBJECT
public:
    explicit UiAboutQtQWidget(QWidget* parent = nullptr);
};
