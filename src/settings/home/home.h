#pragma once
// The settings dialog's first page: a welcome and what the program does.

#include <QWidget>

#include "ui_home.h"

class UiHomeQWidget : public QWidget, public Ui_Home {
    Q_OBJECT
public:
    explicit UiHomeQWidget(QWidget* parent = nullptr);
};
