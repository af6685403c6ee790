#pragma once
// Settings page "背景色": the ticker's background, one of four presets that
// match the Windows taskbar or any colour of the user's choosing.

#include <QColor>
#include <QWidget>

#include "ui_backgroud_color.h"

class BaseSignal;

class UiBackgroundColorQWidget : public QWidget, public Ui_BackgroundColor {
    Q_OBJECT
public:
    explicit UiBackgroundColorQWidget(BaseSignal* base_signal = nullptr, QWidget* parent = nullptr);

    // Opaque colours all: the "transparent" ones match a taskbar drawn with
    // Windows' transparency effect.
    inline static const QColor light{238, 238, 238};
    inline static const QColor dark{16, 16, 16};
    inline static const QColor light_transparent{199, 200, 199};
    inline static const QColor dark_transparent{33, 34, 33};

    BaseSignal* base_signal;

    // Stores the colour's #rrggbb name as [background_color] color.
    static bool user_data_save(const QColor& color);

public slots:
    // "确定": the preset of the Windows mode and the transparency box.
    void background_color();
    // "调色板": any colour from the colour dialog.
    void get_palette();

private:
    // Saves, then tells the ticker: its slot may read the file.
    void apply(const QColor& color);
    void load();
};
