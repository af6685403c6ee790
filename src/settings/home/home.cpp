#include "settings/home/home.h"

UiHomeQWidget::UiHomeQWidget(QWidget* parent) : QWidget(parent) { setupUi(this); }
