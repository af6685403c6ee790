#pragma once
// The stock page: up to four stock codes, the fetch interval and the display
// mode, saved in [base] and sent on signal_symbol.

#include "settings/symbol_page.h"
#include "ui_base.h"

class UiBaseQWidget : public SymbolPage, public Ui_Base {
    Q_OBJECT
public:
    explicit UiBaseQWidget(BaseSignal* base_signal, QWidget* parent = nullptr,
                           bool msg_status = true);

public slots:
    // The settings shell connects pushButton_accepted here.
    void setting_base();
};
