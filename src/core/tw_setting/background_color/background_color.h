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

private:
    void load();
};
