#include "core/tw_setting/symbol_page.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QSet>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/tw_setting/missing_keys.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"

namespace {

const char kCode1Empty[] = "“代码(1)”必须有值。";
const char kCodesEqual[] = "请确保已经输入的“代码”互不相同。";
const char kNotOneCode[] = "每个“代码”只能填一个代码，不能含有逗号或空白";

// The services take codes as one list separated by commas: a comma inside a
// code would make it two codes to them, and a blank makes it no code at all.
bool is_one_code(const QString& code) {
    return std::none_of(code.begin(), code.end(), [](QChar c) {
        return c == ',' || c.isSpace() || c.category() == QChar::Other_Control;
    });
}

// One line per refused code, "“代码(N)”：code", a long one cut short; empty
// when none is refused.
QString refused_codes(const std::array<const QString*, 4>& codes) {
    constexpr int kShown = 40;
    QString lines;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const QString& code = *codes[i];
        if (is_one_code(code)) continue;
        const QString shown = code.size() > kShown ? code.left(kShown) + "…" : code;
        lines += QString("\n“代码(%1)”：%2").arg(i + 1).arg(shown);
    }
    return lines;
}

}  // namespace

SymbolPage::SymbolPage(SymbolPageKind kind, BaseSignal* base_signal, QWidget* parent,
                       bool msg_status)
    : QWidget(parent),
      base_signal(base_signal),
      msg_status(msg_status),
      user_data_path(::user_data_path()),
      kind_(std::move(kind)) {}

int SymbolPage::interval_from_text(const QString& text) {
    for (std::size_t i = 0; i < interval_items.size(); ++i) {
        if (text == QString::fromUtf8(interval_items[i])) return interval_time[i];
    }
    return interval_time[0];
}

void SymbolPage::bind_form(const SymbolForm& form) {
    form_ = form;
    // The style sheet's item height for combo popups needs a list view.
    form_.interval->setView(new QListView(form_.interval));
    load();
}

void SymbolPage::load() {
    auto ini = kind_.default_block
                   ? complete_section(user_data_path, kind_.section, kind_.default_block())
                   : read_user_data(user_data_path);
    if (!ini) return;  // unreadable: the form keeps its defaults
    if (kind_.default_block &&
        complete_keys(user_data_path, *ini, kind_.section,
                      {"symbol", "symbol_2", "symbol_3", "symbol_4", "mode", "interval"})) {
        ini = read_user_data(user_data_path);
        if (!ini) return;
    }
    const auto value = [&](const QString& key) { return ini->value(kind_.section, key); };
    form_.codes[0]->setText(value("symbol").value_or(""));
    form_.codes[1]->setText(value("symbol_2").value_or(""));
    // Older files lack these keys; from the first one absent on, the form
    // keeps its defaults.
    const std::array<std::pair<const char*, std::function<void(const QString&)>>, 3> later = {{
        {"symbol_3", [this](const QString& v) { form_.codes[2]->setText(v); }},
        {"symbol_4", [this](const QString& v) { form_.codes[3]->setText(v); }},
        {"mode", [this](const QString& v) { show_mode(v); }},
    }};
    for (const auto& [key, show] : later) {
        const auto stored = value(key);
        if (!stored) break;
        show(*stored);
    }
    const int index = form_.interval->findText(value("interval").value_or(""));
    if (index >= 0) form_.interval->setCurrentIndex(index);
}

void SymbolPage::show_mode(const QString& text) {
    bool whole = false;
    const qlonglong number = text.toLongLong(&whole);
    if (!whole) return;
    form_.modes[number == 1 || number == 2 ? number - 1 : 2]->setChecked(true);
}

int SymbolPage::checked_mode() const {
    for (std::size_t i = 0; i < form_.modes.size(); ++i) {
        if (form_.modes[i]->isChecked()) return static_cast<int>(i) + 1;
    }
    return mode;  // the exclusive group always has one checked
}

std::optional<QStringList> SymbolPage::data_verification(const QString& symbol_1,
                                                         const QString& symbol_2,
                                                         const QString& symbol_3,
                                                         const QString& symbol_4) {
    if (symbol_1.isEmpty()) {
        message_box.info_message(kCode1Empty, this);
        return std::nullopt;
    }
    const QString refused = refused_codes({&symbol_1, &symbol_2, &symbol_3, &symbol_4});
    if (!refused.isEmpty()) {
        message_box.info_message(kNotOneCode + QString("：") + refused, this);
        return std::nullopt;
    }
    QStringList symbol = {symbol_1};
    for (const QString* code : {&symbol_2, &symbol_3, &symbol_4}) {
        if (!code->isEmpty()) symbol << *code;
    }
    if (QSet<QString>(symbol.begin(), symbol.end()).size() != symbol.size()) {
        message_box.info_message(kCodesEqual, this);
        return std::nullopt;
    }
    return symbol;
}

std::optional<QStringList> SymbolPage::stored_codes(const std::array<QString, 4>& stored) {
    std::array<QString, 4> codes;
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = stored[i].trimmed();
    const QString refused = refused_codes({&codes[0], &codes[1], &codes[2], &codes[3]});
    if (!refused.isEmpty()) {
        message_box.info_message(kNotOneCode + QString("。以下保存的代码已跳过：") + refused, this);
        const bool first_refused = !is_one_code(codes[0]);
        for (QString& code : codes) {
            if (!is_one_code(code)) code.clear();
        }
        if (std::all_of(codes.begin(), codes.end(), std::mem_fn(&QString::isEmpty))) {
            return std::nullopt;
        }
        // The next kept code takes a refused first code's place; an empty
        // first code stays and is refused as on the page.
        if (first_refused) {
            std::stable_partition(codes.begin(), codes.end(),
                                  [](const QString& code) { return !code.isEmpty(); });
        }
    }
    return data_verification(codes[0], codes[1], codes[2], codes[3]);
}

bool SymbolPage::msg() {
    const auto ini = complete_section(user_data_path, "config", config_block());
    const bool background_kept = ini && is_true(ini->value_or("config", "background_button", ""));
    const QString text = background_kept
                             ? "请确认代码是否填写正确？"
                             : "请确认任务栏中，“数据”背景色是否与系统任务栏颜色一致？\n"
                               "“确认”后将无法再修改背景色！";
    QMessageBox box(QMessageBox::Information, "确认框", text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Close, this);
    box.button(QMessageBox::Yes)->setText("确认");
    box.button(QMessageBox::No)->setText("取消");
    box.button(QMessageBox::Close)->setText("不在提示");
    // Qt would take Close for Escape and the title bar's close button, so
    // dismissing the box would apply and silence it; dismissing cancels.
    box.setEscapeButton(QMessageBox::No);
    box.exec();
    // Only the two answers that go on go on: a box that ends any other way
    // (the program quits while it is open) applies nothing.
    const auto answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Close) {
        msg_status = false;
        emit(base_signal->*kind_.quiet_signal)();
    }
    return answer == QMessageBox::Yes || answer == QMessageBox::Close;
}

bool SymbolPage::user_data_save(const QString& symbol_1, const QString& symbol_2,
                                const QString& symbol_3, const QString& symbol_4) {
    return save_keys(user_data_path, kind_.section,
                     {{"symbol", symbol_1},
                      {"symbol_2", symbol_2},
                      {"symbol_3", symbol_3},
                      {"symbol_4", symbol_4},
                      {"mode", QString::number(mode)},
                      {"interval", form_.interval->currentText()}});
}

void SymbolPage::apply() {
    std::array<QString, 4> codes;
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = form_.codes[i]->text().trimmed();
    const auto symbol = data_verification(codes[0], codes[1], codes[2], codes[3]);
    if (!symbol) return;
    if (msg_status && !msg()) return;
    const int interval = interval_time[form_.interval->currentIndex()];
    mode = checked_mode();
    // The ticker still gets the settings for this run when the file cannot
    // take them; the user is told they were not kept.
    if (!user_data_save(codes[0], codes[1], codes[2], codes[3])) {
        MessageBox::unsaved_message(user_data_path, this);
    }
    emit(base_signal->*kind_.apply_signal)(SymbolSettings{*symbol, interval, mode});
}
