#pragma once
// Settings page "快捷键设置": the four global hotkeys. Combinations are stored
// as tokens joined by "+" ("control+up") and shown in a short form
// ("ctrl+up"). A record button, once clicked, takes the keys pressed one at
// a time until the page saves, Escape is pressed or the page is hidden; the
// ticker lets its hotkeys go meanwhile, so that it records them instead of
// running their actions.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>

#include "lib/ini.h"
#include "ui_shortcut_key.h"

class BaseSignal;
class QKeyEvent;

class UiShortcutKeyQWidget : public QWidget, public Ui_ShortcutKey {
    Q_OBJECT
public:
    explicit UiShortcutKeyQWidget(BaseSignal* signal, QWidget* parent = nullptr);

    // Stored tokens to display tokens: "control" to "ctrl", "super" to
    // "win"; every other token as it is.
    static QStringList set_shortcut_key(const QStringList& tokens);
    // A stored combination ("super+delete") to its display text ("win+delete").
    static QString shortcut_key_show(const QString& value);
    // A display text back to the stored combination.
    static QString shortcut_key_format(const QString& text);
    // Appends at most one token for the pressed key to `key` and gives the
    // tokens to show.
    static QStringList shortcut_key_unformat(QStringList& key, const QKeyEvent* event);

    // Start recording into record button 1 to 4.
    void key_open_setting();
    void key_show_data();
    void key_red_green_switch();
    void key_boss_key();
    // Writes the four combinations, then tells the ticker.
    void shortcut_key_save();

    BaseSignal* signal;
    int button = 0;             // the record button that is recording; 0: none
    QStringList key;            // tokens recorded since that button was clicked
    std::optional<Ini> config;  // the file as it was when the page was built

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // While recording, the page's buttons hand every key to the page:
    // otherwise arrows would move the focus and Enter would click.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPushButton* record_button(int number) const;
    void start_recording(int number);
    // Escape: the button shows what it showed before the click again.
    void cancel_recording();
    // Ends a recording; the ticker takes the keys of the file again.
    void end_recording();
    void lend_hotkeys(bool recording);
    void load();

    QString before_recording_;  // the recording button's text before its click
};
