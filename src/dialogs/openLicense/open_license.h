#pragma once
// The licence dialog: the open-source components the program is built from
// and their licence texts.

#include <QDialog>
#include <QPoint>
#include <QSize>

#include "ui_open_license.h"

// Top left corner that centres the dialog on a screen of the given size.
// The screen's own origin is deliberately not added.
QPoint centred_origin(const QSize& screen, const QSize& dialog);

class UiOpenLicenseQWidget : public QDialog, public Ui_OpenLicense {
    Q_OBJECT
public:
    explicit UiOpenLicenseQWidget(QWidget* parent = nullptr);

    // Returns when the About Qt dialog has closed.
    void about_qt();
};
