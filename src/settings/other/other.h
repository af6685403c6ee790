#pragma once
// Settings page "其他设置": start with the user's session, and which of the
// stock display, the futures display and the price monitor the ticker
// restores at its next start. Every change is stored at once.

#include <QString>
#include <QWidget>

#include "ui_other.h"

class BaseSignal;

class UiOtherQWidget : public QWidget, public Ui_Other {
    Q_OBJECT
public:
    explicit UiOtherQWidget(BaseSignal* base_signal, QWidget* parent = nullptr);

    void sys_toggled(bool checked);
    void polling_toggled(bool checked);
    void futures_toggled(bool checked);
    void monitor_toggled(bool checked);
    // The monitor is restored only together with the stock display.
    void checkbox_toggled();
    // Writes one [setting] key; false when the file was left as it is.
    bool user_data_save(const QString& key, bool value);

    BaseSignal* base_signal;  // kept, unused: the page emits nothing
    QString user_data_path;

private:
    void load();
    // After a change that could not be stored: the user is told, and the
    // box shows what is stored.
    void refused(QCheckBox* box, bool stored, const QString& why);
    void save_restore_switch(QCheckBox* box, const QString& key, bool checked);
};
