#pragma once
// Settings page "监控与提醒": alert thresholds of the four stock codes, the
// price monitor's switch and the disguised tray notification of an alert.

#include <QString>
#include <QVector>
#include <QWidget>
#include <optional>

#include "lib/ini.h"
#include "ui_monitor_setting.h"

class BaseSignal;
class QSystemTrayIcon;

class UiMonitorQWidget : public QWidget, public Ui_Monitor {
    Q_OBJECT
public:
    UiMonitorQWidget(BaseSignal* base_signal, QSystemTrayIcon* base_tray,
                     QWidget* parent = nullptr);

    BaseSignal* base_signal;
    QSystemTrayIcon* base_tray;
    QString user_data_path;
    std::optional<Ini> config;  // the file as it was when the page was built

private:
    struct Field {
        QString key;
        QWidget* widget;
    };
    // The keys of [monitor] and their widgets, in the file's order.
    QVector<Field> fields() const;
    void load();
};
