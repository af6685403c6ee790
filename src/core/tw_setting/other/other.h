#pragma once
// Settings page "其他设置": start with the user's session, and which of the
// stock display, the futures display and the price monitor the ticker
// restores at its next start.

#include <QString>
#include <QWidget>

#include "ui_other.h"

class BaseSignal;

class UiOtherQWidget : public QWidget, public Ui_Other {
    Q_OBJECT
public:
    explicit UiOtherQWidget(BaseSignal* base_signal, QWidget* parent = nullptr);

    BaseSignal* base_signal;  // kept, unused: the page emits nothing
    QString user_data_path;

private:
    void load();
};
