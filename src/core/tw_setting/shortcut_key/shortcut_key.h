#pragma once
// Settings page "快捷键设置": the four global hotkeys. Combinations are stored
// as tokens joined by "+" ("control+up") and shown in a short form
// ("ctrl+up").

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "lib/ini.h"
#include "ui_shortcut_key.h"

class BaseSignal;

class UiShortcutKeyQWidget : public QWidget, public Ui_ShortcutKey {
    Q_OBJECT
public:
    explicit UiShortcutKeyQWidget(BaseSignal* signal, QWidget* parent = nullptr);

    // Stored tokens to display tokens: "control" to "ctrl", "super" to
    // "win"; every other token as it is.
    static QStringList set_shortcut_key(const QStringList& tokens);
    // A stored combination ("super+delete") to its display text ("win+delete").
    static QString shortcut_key_show(const QString& value);

    BaseSignal* signal;
    std::optional<Ini> config;  // the file as it was when the page was built

private:
    void load();
};
