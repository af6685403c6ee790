#include "settings/what_new/what_new.h"

#include "quotes/endpoints.h"
#include "dialogs/message_box.h"
#include "settings/missing_keys.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"

UiWhatNewQWidget::UiWhatNewQWidget(QWidget* parent)
    : QWidget(parent), user_data_path(::user_data_path()) {
    setupUi(this);
    const Endpoints endpoints = load_endpoints(user_data_path);
    gitee_url_ = QString::fromStdString(gitee_url(endpoints));
    github_url_ = QString::fromStdString(github_url(endpoints));

    for (QLabel* link : {label, label_2, label_5, label_7, label_8}) {
        link->setOpenExternalLinks(true);
    }
    // Only the exact default text selects Gitee.
    (load_check() == "gitee" ? radioButton_2 : radioButton)->setChecked(true);
    // Connected after the buttons are set, so loading saves nothing.
    connect(radioButton, &QRadioButton::toggled, this, &UiWhatNewQWidget::set_check_server);
    get_check_server();
}

QString UiWhatNewQWidget::load_check() {
    config = read_user_data(user_data_path);
    if (!config) return "gitee";
    if (!config->has_section("update")) {
        config = complete_section(user_data_path, "update", update_block());
        return "gitee";
    }
    complete_keys(user_data_path, *config, "update", {"check"});
    return config->value_or("update", "check", "gitee");
}

void UiWhatNewQWidget::get_check_server() {
    if (radioButton->isChecked()) url = github_url_;
    if (radioButton_2->isChecked()) url = gitee_url_;
}

void UiWhatNewQWidget::set_check_server() {
    get_check_server();
    if (!save_keys(user_data_path, "update",
                   {{"check", radioButton->isChecked() ? "github" : "gitee"}})) {
        MessageBox::unsaved_message(user_data_path, this);
    }
}
