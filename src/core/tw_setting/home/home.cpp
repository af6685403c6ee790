#include "core/tw_setting/home/home.h"

UiHomeQWidget::UiHomeQWidget(QWidget* parent) : QWidget(parent) { setupUi(this); }
