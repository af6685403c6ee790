#include "dialogs/openLicense/open_license.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "dialogs/openLicense/about_qt.h"
#include "lib/stdout_log.h"

// Q_INIT_RESOURCE must not be used inside a namespace.
static void init_license_resources() {
    Q_INIT_RESOURCE(licenses);
}

namespace {

const char kDocument[] = ":/licenses/licenses.html";

}  // namespace

QPoint centred_origin(const QSize& screen, const QSize& dialog) {
    // Integer division truncates towards zero, as the halved real would be.
    return {(screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2};
}

UiOpenLicenseQWidget::UiOpenLicenseQWidget(QWidget* parent) : QDialog(parent) {
    init_license_resources();
    setupUi(this);

    QFile document(kDocument);
    if (document.open(QIODevice::ReadOnly)) {
        textBrowser->setHtml(QString::fromUtf8(document.readAll()));
    } else {
        print_line(QStringLiteral("Open License: ") + document.errorString());
    }

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(centred_origin(screen->geometry().size(), size()));
    }
    connect(pushButtonAbout, &QPushButton::clicked, this, &UiOpenLicenseQWidget::about_qt);
}

void UiOpenLicenseQWidget::about_qt() {
    UiAboutQtQWidget about(this);
    about.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    about.exec();
}
