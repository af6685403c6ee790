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
const char kNotACode[] = "每个“代码”只能填一个有效的代码";

// Full-width letters, digits and signs (as an input method gives them) in
// half width, blanks anywhere dropped, letters in upper case.
QString folded(const QString& typed) {
    constexpr char16_t kFullFirst = 0xFF01, kFullLast = 0xFF5E, kFullOffset = 0xFEE0;
    QString text;
    for (const QChar c : typed) {
        if (c.isSpace()) continue;
        const char16_t u = c.unicode();
        text += u >= kFullFirst && u <= kFullLast ? QChar(u - kFullOffset) : c;
    }
    return text.toUpper();
}

// One line per refused code, "“代码(N)”：code" as typed, a long one cut
// short.
QString refused_line(std::size_t index, const QString& code) {
    constexpr int kShown = 40;
    const QString shown = code.size() > kShown ? code.left(kShown) + "…" : code;
    return QString("\n“代码(%1)”：%2").arg(index + 1).arg(shown);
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
    // A code an older version stored as typed shows as the ticker uses it.
    const auto show_code = [this](std::size_t i, const QString& stored) {
        form_.codes[i]->setText(normal_code(stored).value_or(stored));
    };
    show_code(0, value("symbol").value_or(""));
    show_code(1, value("symbol_2").value_or(""));
    // Older files lack these keys; from the first one absent on, the form
    // keeps its defaults.
    const std::array<std::pair<const char*, std::function<void(const QString&)>>, 3> later = {{
        {"symbol_3", [&](const QString& v) { show_code(2, v); }},
        {"symbol_4", [&](const QString& v) { show_code(3, v); }},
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

std::optional<QString> SymbolPage::normal_code(const QString& typed) const {
    const QString text = folded(typed);
    if (text.isEmpty()) return text;
    return kind_.code(text);
}

std::pair<SymbolPage::Codes, QString> SymbolPage::normalised(const Codes& typed) const {
    Codes codes;
    QString refused;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (const auto code = normal_code(typed[i])) {
            codes[i] = *code;
        } else {
            refused += refused_line(i, typed[i]);
        }
    }
    return {codes, refused};
}

std::optional<SymbolPage::Codes> SymbolPage::checked(const Codes& typed) {
    if (typed[0].isEmpty()) {
        message_box.info_message(kCode1Empty, this);
        return std::nullopt;
    }
    const auto [codes, refused] = normalised(typed);
    if (refused.isEmpty()) return codes;
    message_box.info_message(kNotACode + QString("：") + refused, this);
    return std::nullopt;
}

std::optional<QStringList> SymbolPage::distinct(const Codes& codes) {
    QStringList symbol;
    for (const QString& code : codes) {
        if (!code.isEmpty()) symbol << code;
    }
    if (QSet<QString>(symbol.begin(), symbol.end()).size() != symbol.size()) {
        message_box.info_message(kCodesEqual, this);
        return std::nullopt;
    }
    return symbol;
}

std::optional<QStringList> SymbolPage::data_verification(const QString& symbol_1,
                                                         const QString& symbol_2,
                                                         const QString& symbol_3,
                                                         const QString& symbol_4) {
    const auto codes = checked({symbol_1, symbol_2, symbol_3, symbol_4});
    if (!codes) return std::nullopt;
    return distinct(*codes);
}

std::optional<QStringList> SymbolPage::stored_codes(const std::array<QString, 4>& stored) {
    Codes trimmed;
    for (std::size_t i = 0; i < trimmed.size(); ++i) trimmed[i] = stored[i].trimmed();
    auto [codes, refused] = normalised(trimmed);
    if (!refused.isEmpty()) {
        message_box.info_message(kNotACode + QString("。以下保存的代码已跳过：") + refused, this);
        if (std::all_of(codes.begin(), codes.end(), std::mem_fn(&QString::isEmpty))) {
            return std::nullopt;
        }
        // The next kept code takes a refused first code's place; an empty
        // first code stays and is refused as on the page.
        if (codes[0].isEmpty() && !trimmed[0].isEmpty()) {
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
    Codes typed;
    for (std::size_t i = 0; i < typed.size(); ++i) typed[i] = form_.codes[i]->text().trimmed();
    const auto codes = checked(typed);
    if (!codes) return;
    for (std::size_t i = 0; i < codes->size(); ++i) form_.codes[i]->setText((*codes)[i]);
    const auto symbol = distinct(*codes);
    if (!symbol) return;
    if (msg_status && !msg()) return;
    const int interval = interval_time[form_.interval->currentIndex()];
    mode = checked_mode();
    // The ticker still gets the settings for this run when the file cannot
    // take them; the user is told they were not kept.
    if (!user_data_save((*codes)[0], (*codes)[1], (*codes)[2], (*codes)[3])) {
        MessageBox::unsaved_message(user_data_path, this);
    }
    emit(base_signal->*kind_.apply_signal)(SymbolSettings{*symbol, interval, mode});
}
