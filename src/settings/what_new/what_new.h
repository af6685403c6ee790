#pragma once
// Settings page "新功能？": the program's links, and which code-hosting
// service the update check asks for release tags.

#include <QString>
#include <QWidget>
#include <optional>

#include "lib/ini.h"
#include "ui_what_new.h"

class UiWhatNewQWidget : public QWidget, public Ui_WhatNew {
    Q_OBJECT
public:
    explicit UiWhatNewQWidget(QWidget* parent = nullptr);

    // Sets `url` from the checked radio button.
    void get_check_server();

    QString url;  // tags endpoint of the chosen service; read by the update check
    QString user_data_path;
    std::optional<Ini> config;  // the file as it was when the page was built

public slots:
    // Every change of choice: sets `url` and saves [update] check at once.
    void set_check_server();

private:
    QString load_check();

    QString gitee_url_;
    QString github_url_;
};
