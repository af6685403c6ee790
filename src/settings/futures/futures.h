#pragma once
// The futures page: the stock page for futures codes, saved in [futures]
// (added with its defaults when missing) and sent on signal_futures.

#include "settings/symbol_page.h"
#include "ui_futures.h"

class UiFuturesQWidget : public SymbolPage, public Ui_Futures {
    Q_OBJECT
public:
    explicit UiFuturesQWidget(BaseSignal* base_signal, QWidget* parent = nullptr,
                              bool msg_status = true);

public slots:
    // The settings shell connects pushButton_accepted here.
    void setting_futures();
};
