// The stock page and the futures page, driven as a user would: the forms,
// loading their section, the checks of the codes, the confirmation box,
// saving before sending, and a file that cannot be saved.

#include <QListView>
#include <QtTest>
#include <memory>

#include "settings/base/base.h"
#include "settings/futures/futures.h"
#include "file_helpers.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"
#include "modal.h"

namespace {

using Signal = void (BaseSignal::*)(SymbolSettings);
using QuietSignal = void (BaseSignal::*)();

// From a section's header to the next header, as stored.
QByteArray section_bytes(const QByteArray& file, const QString& section) {
    const int start = file.indexOf(("[" + section + "]").toUtf8());
    if (start < 0) return {};
    const int end = file.indexOf("\n[", start);
    return file.mid(start, end < 0 ? -1 : end - start);
}

QString item(int index) {
    return QString::fromUtf8(SymbolPage::interval_items[index]);
}

const QString kCode1Empty = "“代码(1)”必须有值。";
const QString kCodesEqual = "请确保已经输入的“代码”互不相同。";
const QString kNotACode = "每个“代码”只能填一个代码，不能含逗号、空格或控制字符：";
const QString kCheckCodes = "请确认代码是否填写正确？";
const QString kBackgroundWarning =
    "请确认任务栏中，“数据”背景色是否与系统任务栏颜色一致？\n“确认”后将无法再修改背景色！";
const QStringList kConfirmButtons = {"确认", "取消", "不在提示"};

Signal applied_signal(const QString& kind) {
    return kind == "base" ? &BaseSignal::signal_symbol : &BaseSignal::signal_futures;
}

QuietSignal quiet_signal(const QString& kind) {
    return kind == "base" ? &BaseSignal::signal_msg_status : &BaseSignal::signal_msg_futures_status;
}

// Either page, reached through the object names both forms share, with
// its apply button connected as the settings dialog connects it.
struct Page {
    Page(const QString& kind, BaseSignal* hub, bool msg_status = true) : kind(kind) {
        if (kind == "base") {
            auto* page = new UiBaseQWidget(hub, nullptr, msg_status);
            QObject::connect(page->pushButton_accepted, &QPushButton::clicked, page,
                             &UiBaseQWidget::setting_base);
            widget.reset(page);
        } else {
            auto* page = new UiFuturesQWidget(hub, nullptr, msg_status);
            QObject::connect(page->pushButton_accepted, &QPushButton::clicked, page,
                             &UiFuturesQWidget::setting_futures);
            widget.reset(page);
        }
        widget->show();
    }

    QString other_section() const { return kind == "base" ? "futures" : "base"; }
    Signal applied() const { return applied_signal(kind); }
    QuietSignal quiet() const { return quiet_signal(kind); }

    QLineEdit* code(int n) const {
        return widget->findChild<QLineEdit*>(n == 1 ? QString("lineEdit")
                                                    : QString("lineEdit_%1").arg(n));
    }
    QRadioButton* mode_button(int mode) const {
        return widget->findChild<QRadioButton*>(mode == 1 ? QString("radioButton")
                                                          : QString("radioButton_%1").arg(mode));
    }
    QComboBox* combo() const { return widget->findChild<QComboBox*>("comboBox"); }
    QStringList codes() const {
        return {code(1)->text(), code(2)->text(), code(3)->text(), code(4)->text()};
    }
    int checked_mode() const {
        for (int mode = 1; mode <= 3; ++mode) {
            if (mode_button(mode)->isChecked()) return mode;
        }
        return 0;
    }

    void type_code(int n, const QString& text) const {
        QTest::keyClick(code(n), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(code(n), Qt::Key_Delete);
        // Full-width text comes from an input method, not from keys.
        for (const QChar c : text) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(code(n), c.toLatin1());
                continue;
            }
            QInputMethodEvent event;
            event.setCommitString(c);
            QApplication::sendEvent(code(n), &event);
        }
    }
    void choose_interval(int index) const {
        QTest::keyClick(combo(), Qt::Key_Home);
        for (int i = 0; i < index; ++i) QTest::keyClick(combo(), Qt::Key_Down);
    }
    void choose_mode(int mode) const { QTest::mouseClick(mode_button(mode), Qt::LeftButton); }
    void press_accept() const {
        QTest::mouseClick(widget->findChild<QPushButton*>("pushButton_accepted"), Qt::LeftButton);
    }

    QString kind;
    std::unique_ptr<SymbolPage> widget;
};

// A code each page takes as it is.
QString sample_code(const QString& kind, int n) {
    return (kind == "base" ? QStringList{"SH601318", "SZ000002"} : QStringList{"RB0", "CU2406"})
        .at(n);
}

SymbolSettings record(const QSignalSpy& spy, int index = 0) {
    return spy.at(index).at(0).value<SymbolSettings>();
}

}  // namespace

class TestSymbolPages : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString path_;
    BaseSignal hub_;

    QString stored(const QString& section, const QString& key) const {
        const auto ini = read_user_data(path_);
        return ini ? ini->value_or(section, key, "<absent>") : "<unreadable>";
    }

    void add_kind_column() { QTest::addColumn<QString>("kind"); }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        set_temp_dir(dir_.filePath("temp"));
        path_ = user_data_path();
        QFile::remove(path_);
        ensure_user_data_file(path_);
    }

    void forms_data() {
        add_kind_column();
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("help");
        QTest::addColumn<QString>("placeholder");
        QTest::newRow("base") << "base"
                              << "Base"
                              << "完整代码(4"
                              << "间隔；“仅价格”与“仅涨/跌幅”模式的时效性更好。"
                              << "如：SZ002594";
        QTest::newRow("futures") << "futures"
                                 << "Futures"
                                 << "FC 代码(4"
                                 << "间隔。显示模式“仅价格”与“仅涨/跌幅”模式的时效性更好。"
                                 << "如：AU0";
    }
    void forms() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, help);
        QFETCH(QString, placeholder);
        const Page page(kind, &hub_);
        QCOMPARE(page.widget->objectName(), name);
        QCOMPARE(page.widget->findChild<QLabel*>("label_7")->text(), caption);
        QCOMPARE(page.widget->findChild<QLabel*>("label_3")->text(), help);
        QCOMPARE(page.code(1)->placeholderText(), placeholder);
        QVERIFY(page.code(2)->placeholderText().isEmpty());
        QCOMPARE(page.combo()->count(), 6);
        for (int i = 0; i < 6; ++i) QCOMPARE(page.combo()->itemText(i), item(i));
        // A plain list view, not the combo box's own default subclass.
        QCOMPARE(page.combo()->view()->metaObject(), &QListView::staticMetaObject);
        auto* group = page.widget->findChild<QButtonGroup*>("buttonGroup");
        QVERIFY(group && group->exclusive());
        QCOMPARE(group->buttons().size(), 3);
        for (int mode = 1; mode <= 3; ++mode) QCOMPARE(page.mode_button(mode)->group(), group);
    }

    // What would corrupt a request is refused, named by field and text as
    // typed; so are an empty code 1 and equal codes. Every field keeps what
    // was typed.
    void refused_codes_data() {
        add_kind_column();
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("code 1 empty") << "base" << QStringList{"", "SZ002594", "", ""} << kCode1Empty;
        QTest::newRow("code 1 only blanks")
            << "futures" << QStringList{"   ", "AU0", "", ""} << kCode1Empty;
        QTest::newRow("equal in fields 1 and 3")
            << "base" << QStringList{"SZ002594", "", "SZ002594", ""} << kCodesEqual;
        QTest::newRow("equal in fields 1 and 2")
            << "futures" << QStringList{"AU0", "AU0", "", ""} << kCodesEqual;
        QTest::newRow("equal once trimmed")
            << "base" << QStringList{" SH600000", "SZ002594", "", "SH600000  "} << kCodesEqual;
        QTest::newRow("futures equal without nf_")
            << "futures" << QStringList{"nf_RB0", "RB0", "", ""} << kCodesEqual;
        // The services take a list of codes separated by commas: "AU0,AG0"
        // would be two codes to them and one to the ticker.
        QTest::newRow("comma in a code")
            << "futures" << QStringList{"AU0", "AG0,RB0", "", ""} << kNotACode + "\n“代码(2)”：AG0,RB0";
        QTest::newRow("full-width comma")
            << "base" << QStringList{"SH600519，SZ002594", "", "", ""}
            << kNotACode + "\n“代码(1)”：SH600519，SZ002594";
        QTest::newRow("second stock code after a blank")
            << "base" << QStringList{"SH600000", "SH600519 SZ002594", "", ""}
            << kNotACode + "\n“代码(2)”：SH600519 SZ002594";
        QTest::newRow("second futures code after an ideographic blank")
            << "futures" << QStringList{"AU0　AG0", "", "", ""} << kNotACode + "\n“代码(1)”：AU0　AG0";
        QTest::newRow("comma and blank in two fields")
            << "base" << QStringList{"SH600000", "SH60 0519", "", ",SZ000001"}
            << kNotACode + "\n“代码(2)”：SH60 0519\n“代码(4)”：,SZ000001";
        QTest::newRow("told before the equal codes")
            << "base" << QStringList{"SH600000", "SH600000", "SZ000001,", ""}
            << kNotACode + "\n“代码(3)”：SZ000001,";
    }
    void refused_codes() {
        QFETCH(QString, kind);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        const QByteArray before = read_bytes(path_);
        const Page page(kind, &hub_);
        QSignalSpy applied(&hub_, page.applied());
        for (int n = 1; n <= 4; ++n) page.type_code(n, typed[n - 1]);
        ModalAnswers answers({"确定"});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].title, QString("提示"));
        QCOMPARE(answers.boxes[0].text, message);
        QCOMPARE(answers.boxes[0].buttons, QStringList{"确定"});
        QVERIFY(answers.boxes[0].has_parent);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(read_bytes(path_), before);
        QCOMPARE(page.codes(), typed);
    }

    // Codes go to the file and the ticker as typed, trimmed: no letter case
    // changed, every service's own form taken. Only the futures services'
    // own "nf_" is dropped, since the ticker adds it.
    void codes_as_typed_data() {
        add_kind_column();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        for (const char* code : {"sz002594", "SH600519", "gb_aapl", "rt_hk00700", "usAAPL",
                                 "hk00700", "AAPL", "00700", ".DJI", "SH60A519", "100000"}) {
            QTest::addRow("stock %s", code) << "base" << code << code;
        }
        QTest::newRow("lower case futures") << "futures" << "rb0" << "rb0";
        QTest::newRow("nf_ dropped") << "futures" << "nf_RB0" << "RB0";
        QTest::newRow("NF_ in any case dropped") << "futures" << "Nf_au2406" << "au2406";
        QTest::newRow("nf_ dropped once") << "futures" << "nf_nf_RB0" << "nf_RB0";
    }
    void codes_as_typed() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        const Page page(kind, &hub_, false);
        QSignalSpy applied(&hub_, page.applied());
        page.type_code(1, typed);
        page.type_code(2, sample_code(kind, 1));
        ModalAnswers answers;
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 0);
        QCOMPARE(page.code(1)->text(), kept);
        QCOMPARE(stored(kind, "symbol"), kept);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).symbol, (QStringList{kept, sample_code(kind, 1)}));
    }

    // A code that would plainly fail at every source as typed: the box
    // offers the form the services answer, and only "改正" takes it.
    void corrections_offered_data() {
        add_kind_column();
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("kept");  // empty: nothing applied
        QTest::newRow("6 -> SH") << "base" << "600519" << "SH600519" << "改正" << "SH600519";
        QTest::newRow("9 -> SH") << "base" << "900901" << "SH900901" << "改正" << "SH900901";
        QTest::newRow("0 -> SZ") << "base" << "000001" << "SZ000001" << "改正" << "SZ000001";
        QTest::newRow("3 -> SZ") << "base" << "300750" << "SZ300750" << "改正" << "SZ300750";
        QTest::newRow("4 -> BJ") << "base" << "430047" << "BJ430047" << "改正" << "BJ430047";
        QTest::newRow("8 -> BJ") << "base" << "830799" << "BJ830799" << "改正" << "BJ830799";
        QTest::newRow("full-width stock") << "base" << "ＳＨ６００５１９" << "SH600519" << "改正"
                                          << "SH600519";
        QTest::newRow("full-width six digits") << "base" << "６００５１９" << "SH600519" << "改正"
                                               << "SH600519";
        QTest::newRow("kept as typed") << "base" << "600519" << "SH600519" << "不改" << "600519";
        QTest::newRow("cancelled") << "base" << "600519" << "SH600519" << "取消" << "";
        QTest::newRow("full-width futures") << "futures" << "ＡＵ０" << "AU0" << "改正" << "AU0";
        QTest::newRow("full-width nf_") << "futures" << "ｎｆ＿ａｇ０" << "nf_ag0" << "改正" << "ag0";
    }
    void corrections_offered() {
        QFETCH(QString, kind);
        QFETCH(QString, typed);
        QFETCH(QString, offered);
        QFETCH(QString, answer);
        QFETCH(QString, kept);
        const QByteArray before = read_bytes(path_);
        const Page page(kind, &hub_, false);
        QSignalSpy applied(&hub_, page.applied());
        page.type_code(1, typed);
        page.type_code(2, sample_code(kind, 1));
        ModalAnswers answers({answer});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].title, QString("确认框"));
        QCOMPARE(answers.boxes[0].text,
                 "以下代码按所填写的取不到行情，是否改为：\n“代码(1)”：" + typed + " → " + offered);
        QCOMPARE(answers.boxes[0].buttons, (QStringList{"改正", "不改", "取消"}));
        if (kept.isEmpty()) {
            QCOMPARE(applied.size(), 0);
            QCOMPARE(read_bytes(path_), before);
            QCOMPARE(page.code(1)->text(), typed);
            return;
        }
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).symbol, (QStringList{kept, sample_code(kind, 1)}));
        QCOMPARE(stored(kind, "symbol"), kept);
        QCOMPARE(page.code(1)->text(), kept);
    }

    // A correction that makes two codes equal is told as equal codes; the
    // fields keep what was typed.
    void corrected_codes_equal() {
        const Page page("base", &hub_, false);
        page.type_code(1, "SH600519");
        page.type_code(3, "600519");
        ModalAnswers answers({"改正", "确定"});
        page.press_accept();
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(answers.boxes[1].text, kCodesEqual);
        QCOMPARE(page.codes(), (QStringList{"SH600519", "", "600519", ""}));
    }

    void applied_codes_data() {
        add_kind_column();
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<int>("interval_index");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("interval");
        QTest::newRow("gap in field 2, 10 s, changes only")
            << "base" << QStringList{"SZ002594", "", "SH600000", ""} << 5 << 3
            << QStringList{"SZ002594", "SH600000"} << 10000;
        QTest::newRow("blanks trimmed, 6 s, prices only")
            << "base" << QStringList{"  SZ002594  ", " SH600000", "", "HK00700 "} << 3 << 2
            << QStringList{"SZ002594", "SH600000", "HK00700"} << 6000;
        QTest::newRow("four futures, 8 s")
            << "futures" << QStringList{"  AU0 ", "AG0", "CU0  ", " RB0"} << 4 << 2
            << QStringList{"AU0", "AG0", "CU0", "RB0"} << 8000;
        QTest::newRow("futures gaps, 4 s") << "futures" << QStringList{"AU0", "", "", "AG0"} << 2
                                           << 3 << QStringList{"AU0", "AG0"} << 4000;
    }
    void applied_codes() {
        QFETCH(QString, kind);
        QFETCH(QStringList, typed);
        QFETCH(int, interval_index);
        QFETCH(int, mode);
        QFETCH(QStringList, sent);
        QFETCH(int, interval);
        const Page page(kind, &hub_);
        const QByteArray other_before = section_bytes(read_bytes(path_), page.other_section());
        QSignalSpy applied(&hub_, page.applied());
        for (int n = 1; n <= 4; ++n) page.type_code(n, typed[n - 1]);
        page.choose_interval(interval_index);
        page.choose_mode(mode);
        ModalAnswers answers({"确认"});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).symbol, sent);
        QCOMPARE(record(applied).interval, interval);
        QCOMPARE(record(applied).mode, mode);
        QCOMPARE(page.widget->mode, mode);

        QStringList trimmed;
        for (const QString& code : typed) trimmed << code.trimmed();
        const QStringList keys = {"symbol", "symbol_2", "symbol_3", "symbol_4"};
        for (int i = 0; i < 4; ++i) QCOMPARE(stored(kind, keys[i]), trimmed[i]);
        QCOMPARE(stored(kind, "mode"), QString::number(mode));
        QCOMPARE(stored(kind, "interval"), item(interval_index));
        QCOMPARE(section_bytes(read_bytes(path_), page.other_section()), other_before);

        const Page reloaded(kind, &hub_);
        QCOMPARE(reloaded.codes(), trimmed);
        QCOMPARE(reloaded.combo()->currentIndex(), interval_index);
        QCOMPARE(reloaded.checked_mode(), mode);
    }

    void confirmation_data() {
        add_kind_column();
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("block_appended");
        const QString first = first_start_text();
        const auto with_flag = [&](const QString& line) {
            return QString(first).replace("background_button = false", line).toUtf8();
        };
        for (const QString kind : {"base", "futures"}) {
            QTest::addRow("%s: flag TRUE", qPrintable(kind))
                << kind << with_flag("background_button = TRUE") << kCheckCodes << false;
            QTest::addRow("%s: flag false", qPrintable(kind))
                << kind << first.toUtf8() << kBackgroundWarning << false;
            QTest::addRow("%s: no [config]", qPrintable(kind))
                << kind << fixture("symbol_no_config.ini") << kBackgroundWarning << true;
        }
        QTest::newRow("base: [config] without the flag")
            << "base" << with_flag("other = 1") << kBackgroundWarning << false;
    }
    void confirmation() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        QFETCH(bool, block_appended);
        write_bytes(path_, file);
        const Page page(kind, &hub_);
        QSignalSpy applied(&hub_, page.applied());
        QSignalSpy quiet(&hub_, page.quiet());
        ModalAnswers answers({"取消"});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].title, QString("确认框"));
        QCOMPARE(answers.boxes[0].text, text);
        QCOMPARE(answers.boxes[0].buttons, kConfirmButtons);
        QVERIFY(answers.boxes[0].has_parent);
        // Cancelled: nothing saved or sent, only the missing block added.
        QCOMPARE(read_bytes(path_), block_appended ? file + config_block().toUtf8() : file);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(quiet.size(), 0);
        QVERIFY(page.widget->msg_status);
    }

    void dismissing_the_box_cancels_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Escape") << "escape";
        QTest::newRow("title bar close") << "close";
        // As when "退出" ends the program while the box is open.
        QTest::newRow("ends without an answer") << "hide";
    }
    void dismissing_the_box_cancels() {
        QFETCH(QString, how);
        const QByteArray before = read_bytes(path_);
        const Page page("base", &hub_);
        QSignalSpy applied(&hub_, &BaseSignal::signal_symbol);
        QSignalSpy quiet(&hub_, &BaseSignal::signal_msg_status);
        bool seen = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || seen) return;
            seen = true;
            if (how == "escape") QTest::keyClick(box, Qt::Key_Escape);
            if (how == "close") box->close();
            if (how == "hide") box->hide();
        });
        poll.start(5);
        page.press_accept();

        QVERIFY(seen);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(quiet.size(), 0);
        QVERIFY(page.widget->msg_status);
        QCOMPARE(read_bytes(path_), before);
    }

    void dont_ask_again_data() {
        add_kind_column();
        QTest::newRow("base") << "base";
        QTest::newRow("futures") << "futures";
    }
    void dont_ask_again() {
        QFETCH(QString, kind);
        const Page page(kind, &hub_);
        const QString other_kind = page.other_section();
        QSignalSpy applied(&hub_, page.applied());
        QSignalSpy quiet(&hub_, page.quiet());
        QSignalSpy other_quiet(&hub_, quiet_signal(other_kind));
        ModalAnswers answers({"不在提示", "确认"});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(quiet.size(), 1);
        QCOMPARE(other_quiet.size(), 0);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(stored(kind, "interval"), QString("2 秒"));
        QVERIFY(!page.widget->msg_status);

        page.press_accept();
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(applied.size(), 2);
        QCOMPARE(quiet.size(), 1);

        // The other page still asks; a page built as the dialog builds it
        // after the answer does not.
        const Page other(other_kind, &hub_);
        other.press_accept();
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(answers.boxes[1].title, QString("确认框"));
        const Page later(kind, &hub_, false);
        later.press_accept();
        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(applied.size(), 3);
        QCOMPARE(quiet.size(), 1);
    }

    void stored_interval_data() {
        add_kind_column();
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("interval");
        QTest::newRow("first-start 2000") << "base"
                                          << "2000"
                                          << "2 秒" << 2000;
        QTest::newRow("10 s") << "base"
                              << "10 秒"
                              << "10 秒" << 10000;
        QTest::newRow("8 s") << "futures"
                             << "8 秒"
                             << "8 秒" << 8000;
        QTest::newRow("no 5 s item") << "base"
                                     << "5 秒"
                                     << "2 秒" << 2000;
        QTest::newRow("no blank") << "futures"
                                  << "3秒"
                                  << "2 秒" << 2000;
        QTest::newRow("empty") << "futures"
                               << ""
                               << "2 秒" << 2000;
    }
    void stored_interval() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(int, interval);
        QVERIFY(save_keys(path_, kind, {{"interval", text}}));
        QCOMPARE(SymbolPage::interval_from_text(text), interval);
        const Page page(kind, &hub_, false);
        QCOMPARE(page.combo()->currentText(), shown);
        QSignalSpy applied(&hub_, page.applied());
        ModalAnswers answers;
        page.press_accept();
        QCOMPARE(answers.boxes.size(), 0);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).interval, interval);
        QCOMPARE(stored(kind, "interval"), shown);
    }

    void stored_mode_data() {
        add_kind_column();
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("mode");
        QTest::newRow("1") << "base"
                           << "1" << 1;
        QTest::newRow("2") << "futures"
                           << "2" << 2;
        QTest::newRow("3") << "base"
                           << "3" << 3;
        QTest::newRow("7") << "base"
                           << "7" << 3;
        QTest::newRow("0") << "futures"
                           << "0" << 3;
        QTest::newRow("-2") << "base"
                            << "-2" << 3;
        QTest::newRow("not a number") << "base"
                                      << "abc" << 1;
        QTest::newRow("not whole") << "futures"
                                   << "2.5" << 1;
        QTest::newRow("empty") << "base"
                               << "" << 1;
    }
    void stored_mode() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(int, mode);
        QVERIFY(save_keys(path_, kind, {{"mode", text}}));
        const Page page(kind, &hub_, false);
        QCOMPARE(page.checked_mode(), mode);
        QSignalSpy applied(&hub_, page.applied());
        ModalAnswers answers;
        page.press_accept();
        QCOMPARE(answers.boxes.size(), 0);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).mode, mode);
        QCOMPARE(stored(kind, "mode"), QString::number(mode));
    }

    void missing_keys_data() {
        add_kind_column();
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QByteArray>("after");  // the file once the page is built; empty: unchanged
        QTest::newRow("older file: no symbol_3, so mode is not read")
            << "base" << QByteArray("[base]\r\nsymbol = SZ002594\r\nsymbol_2=\r\nmode = 2\r\n")
            << QStringList{"SZ002594", "", "", ""} << 1 << "2 秒" << QByteArray();
        QTest::newRow("no symbol_4")
            << "base"
            << QByteArray("[base]\r\nsymbol = A\r\nsymbol_3 = C\r\nmode = 3\r\ninterval = 6 秒")
            << QStringList{"A", "", "C", ""} << 1 << "6 秒" << QByteArray();
        QTest::newRow("codes show as stored")
            << "base"
            << QByteArray(
                   "[base]\r\nsymbol = sz002594\r\nsymbol_2 = 600519\r\n"
                   "symbol_3 = SH60A519\r\nsymbol_4 = \r\n")
            << QStringList{"sz002594", "600519", "SH60A519", ""} << 1 << "2 秒" << QByteArray();
        QTest::newRow("no [base]") << "base" << QByteArray("[config]\r\nbackground_button = false")
                                   << QStringList{"", "", "", ""} << 1 << "2 秒" << QByteArray();
        QTest::newRow("futures keys completed in the file")
            << "futures" << QByteArray("[futures]\r\nsymbol_2 = AG0\r\nmode = 3\r\n")
            << QStringList{"AU0", "AG0", "", ""} << 3 << "2 秒"
            << QByteArray(
                   "[futures]\r\nsymbol_2 = AG0\r\nmode = 3\r\nsymbol = AU0\r\n"
                   "symbol_3 = \"\"\r\nsymbol_4 = \"\"\r\ninterval = 2000\r\n");
    }
    void missing_keys() {
        QFETCH(QString, kind);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, codes);
        QFETCH(int, mode);
        QFETCH(QString, interval);
        QFETCH(QByteArray, after);
        write_bytes(path_, file);
        const Page page(kind, &hub_);
        QCOMPARE(page.codes(), codes);
        QCOMPARE(page.checked_mode(), mode);
        QCOMPARE(page.combo()->currentText(), interval);
        QCOMPARE(read_bytes(path_), after.isEmpty() ? file : after);
    }

    void futures_section_appended_once() {
        const QByteArray file = fixture("symbol_no_futures.ini");
        write_bytes(path_, file);
        const Page base("base", &hub_);
        QCOMPARE(read_bytes(path_), file);

        const QByteArray completed = file + futures_block().toUtf8();
        const Page futures("futures", &hub_);
        QCOMPARE(read_bytes(path_), completed);
        QCOMPARE(futures.codes(), (QStringList{"AU0", "", "", ""}));
        QCOMPARE(futures.checked_mode(), 1);
        QCOMPARE(futures.combo()->currentText(), QString("2 秒"));
        const Page again("futures", &hub_);
        QCOMPARE(read_bytes(path_), completed);
    }

    void file_written_before_signal_data() {
        add_kind_column();
        QTest::newRow("base") << "base";
        QTest::newRow("futures") << "futures";
    }
    void file_written_before_signal() {
        QFETCH(QString, kind);
        const Page page(kind, &hub_, false);
        QStringList seen;
        const auto connection = QObject::connect(&hub_, page.applied(), [&] {
            seen << stored(kind, "symbol") << stored(kind, "symbol_2") << stored(kind, "interval");
        });
        page.type_code(1, sample_code(kind, 0));
        page.type_code(2, sample_code(kind, 1));
        page.choose_interval(1);
        ModalAnswers answers;
        page.press_accept();
        QObject::disconnect(connection);
        QCOMPARE(answers.boxes.size(), 0);
        QCOMPARE(seen, (QStringList{sample_code(kind, 0), sample_code(kind, 1), "3 秒"}));
    }

    void save_failure_data() {
        add_kind_column();
        QTest::newRow("base") << "base";
        QTest::newRow("futures") << "futures";
    }
    void save_failure() {
        QFETCH(QString, kind);
        const QByteArray file = fixture("duplicate_key.ini");
        write_bytes(path_, file);
        const Page page(kind, &hub_);
        QCOMPARE(page.codes(), (QStringList{"", "", "", ""}));
        QSignalSpy applied(&hub_, page.applied());
        page.type_code(1, sample_code(kind, 0));
        page.choose_interval(2);
        ModalAnswers answers({"确认", "确定"});
        page.press_accept();

        QCOMPARE(answers.boxes.size(), 2);
        QCOMPARE(answers.boxes[0].text, kBackgroundWarning);
        QCOMPARE(answers.boxes[1].title, QString("提示"));
        QVERIFY(answers.boxes[1].text.startsWith("设置未能保存"));
        QVERIFY(answers.boxes[1].has_parent);
        QCOMPARE(read_bytes(path_), file);
        QCOMPARE(applied.size(), 1);
        QCOMPARE(record(applied).symbol, QStringList{sample_code(kind, 0)});
        QCOMPARE(record(applied).interval, 4000);
    }
};

QTEST_MAIN(TestSymbolPages)
#include "test_symbol_pages.moc"
