#pragma once
// Settings page "显示": the switches of the additions to the ticker (each
// explained in a line, all off until set), an alias for each code of the
// stock and futures pages, and which taskbar the ticker shows on. Saving
// writes only what the user changed and what differs from what the file
// means now, so a user who never changes anything here never gets its
// sections.

#include <QString>
#include <QVector>
#include <QWidget>

#include <array>

#include "ticker/show_on.h"
#include "lib/switches.h"
#include "ui_display.h"

class BaseSignal;
class QCheckBox;
class QLineEdit;
class QShowEvent;

class UiDisplayQWidget : public QWidget, public Ui_Display {
    Q_OBJECT
public:
    explicit UiDisplayQWidget(BaseSignal* base_signal, QWidget* parent = nullptr);

    // The alias field of a code as the file stores it; null for a code the
    // code pages do not hold.
    QLineEdit* alias_field(const QString& code) const;
    QCheckBox* switch_box(Switch id) const;

    BaseSignal* base_signal;
    QString user_data_path;

public slots:
    // Check the aliases, save, then tell the ticker.
    void save();

protected:
    // Codes or switches may have changed on other pages or by hand.
    void showEvent(QShowEvent* event) override;

private:
    struct Alias {
        QString code;
        QLineEdit* field;
    };
    void load();
    void show_aliases(const QStringList& codes);
    void show_places(const ShowOn& stored);
    ShowOn chosen_place() const;
    // False when the file was left as it is.
    bool write(const QVector<QPair<QString, QString>>& aliases) const;

    QVector<Alias> aliases_;
    std::array<QCheckBox*, kSwitches.size()> switch_boxes_{};
};
