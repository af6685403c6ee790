// The copy of the user data file kept for upgrades: every save refreshes
// it, and a first start without a file of its own offers it back.

#include <QtTest>
#include <functional>
#include <memory>

#include "capture_stdout.h"
#include "dialogs/restore_question.h"
#include "file_helpers.h"
#include "lib/config.h"
#include "lib/user_data_defaults.h"
#include "modal.h"

namespace {

const QString kQuestion = "发现上次使用的设置（2024-03-05），是否沿用？";
const QString kCopyFailed = "无法保存设置副本 ";

// The copy as an earlier version left it, saved on the date of kQuestion.
void write_copy(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    write_bytes(path, bytes);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0)),
                             QFileDevice::FileModificationTime));
}

// A regular file where a folder is wanted: nothing can be created there,
// also for root.
void block_folder(const QString& path) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    write_bytes(path, "not a folder");
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

}  // namespace

class TestSettingsBackup : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> dir_;
    QString path_;
    QString copy_;

    bool first_start(const QString& path) {
        return ensure_user_data_file_or_restore(path, restore_boxes());
    }

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        set_temp_dir(dir_->filePath("temp"));
        path_ = user_data_path();
        copy_ = backup_path();
        QCOMPARE(copy_, dir_->filePath("app_data/last_user_data.ini"));
    }

    // Closing the box is a no. Either answer leaves a file, so the folder
    // is never asked again.
    void first_start_offers_the_copy_data() {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<bool>("taken");
        QTest::newRow("是") << QStringList{"是"} << true;
        QTest::newRow("否") << QStringList{"否"} << false;
        QTest::newRow("closed") << QStringList{} << false;
    }
    void first_start_offers_the_copy() {
        QFETCH(QStringList, clicks);
        QFETCH(bool, taken);
        const QByteArray settings = fixture("bom_comments_crlf.ini");
        write_copy(copy_, settings);

        ModalAnswers answers(clicks);
        const bool wrote_defaults = first_start(path_);
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(answers.boxes[0].text, kQuestion);
        QCOMPARE(sorted(answers.boxes[0].buttons), sorted({"是", "否"}));
        QCOMPARE(wrote_defaults, !taken);
        QCOMPARE(read_bytes(path_), taken ? settings : fixture("first_start.ini"));
        QCOMPARE(read_bytes(copy_), read_bytes(path_));

        QVERIFY(!first_start(path_));
        QCOMPARE(answers.boxes.size(), 1);
    }

    // Refused with its reason, set aside for the user to mend, and the
    // program starts from the defaults.
    void damaged_copy_is_refused_and_kept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("duplicate key")
            << fixture("duplicate_key.ini") << "第 4 行：[base] 中的键 \"symbol\" 重复";
        QTest::newRow("not UTF-8")
            << QByteArray("[base]\r\nsymbol = \xff\r\n") << "文件不是 UTF-8 文本";
        QTest::newRow("too large")
            << "[base]\r\n" + QByteArray(Ini::kMaxFileSize, '#') << "文件有 1048584 字节，超过上限";
    }
    void damaged_copy_is_refused_and_kept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        write_copy(copy_, bytes);
        const QString kept = dir_->filePath("app_data/last_user_data.damaged.ini");

        ModalAnswers answers({"是", "确定"});
        CaptureStdout out;
        QVERIFY(first_start(path_));
        const QString printed = out.text();
        QCOMPARE(answers.boxes.size(), 2);
        const QString told = answers.boxes[1].text;
        QVERIFY2(told.contains(copy_) && told.contains(reason) && told.contains(kept),
                 qPrintable(told));
        QVERIFY(printed.contains(told));
        QCOMPARE(read_bytes(path_), fixture("first_start.ini"));
        QCOMPARE(read_bytes(kept), bytes);
    }

    void no_question_data() {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("wrote_defaults");
        QTest::newRow("a file of its own") << "own file" << false;
        QTest::newRow("no copy") << "no copy" << true;
        // An answer could not be kept, so it would be asked at every start.
        QTest::newRow("nowhere to write") << "blocked" << false;
    }
    void no_question() {
        QFETCH(QString, situation);
        QFETCH(bool, wrote_defaults);
        const QByteArray own = fixture("old_version.ini");
        if (situation != "no copy") write_copy(copy_, fixture("bom_comments_crlf.ini"));
        if (situation == "own file") {
            QVERIFY(QDir().mkpath(temp_dir()));
            write_bytes(path_, own);
        }
        if (situation == "blocked") block_folder(temp_dir());

        ModalAnswers answers({"是"});
        QCOMPARE(first_start(path_), wrote_defaults);
        QCOMPARE(answers.boxes.size(), 0);
        if (situation == "own file") QCOMPARE(read_bytes(path_), own);
        if (situation == "no copy") QCOMPARE(read_bytes(path_), fixture("first_start.ini"));
        if (situation == "blocked") QVERIFY(!QFileInfo::exists(path_));
    }

    // The settings of an install the program cannot write live in the
    // application data folder, beside the copy: they are offered once, and
    // other read-only installs share them without asking.
    void read_only_install_is_asked_once() {
        const QString fallback = dir_->filePath("app_data/temp");
        block_folder(dir_->filePath("app/temp"));
        block_folder(dir_->filePath("app_2/temp"));
        QCOMPARE(writable_temp_dir(dir_->filePath("app/temp"), fallback), fallback);
        const QString path = QDir(fallback).filePath("user_data.ini");
        const QByteArray settings = fixture("bom_comments_crlf.ini");
        write_copy(copy_, settings);

        ModalAnswers answers({"是"});
        QVERIFY(!first_start(path));
        QCOMPARE(answers.boxes.size(), 1);
        QCOMPARE(read_bytes(path), settings);
        QCOMPARE(read_bytes(copy_), settings);

        QCOMPARE(writable_temp_dir(dir_->filePath("app_2/temp"), fallback), fallback);
        QVERIFY(!first_start(path));
        QCOMPARE(answers.boxes.size(), 1);
        QVERIFY(save_keys(path, "base", {{"symbol", "SH600000"}}));
        QCOMPARE(read_bytes(copy_), read_bytes(path));
        QVERIFY(read_bytes(path) != settings);
    }

    void every_save_refreshes_the_copy_data() {
        QTest::addColumn<QString>("writer");
        for (const char* writer : {"first start", "save_keys", "complete_section", "ConfigManager",
                                   "save_config", "write_user_data"}) {
            QTest::newRow(writer) << writer;
        }
    }
    void every_save_refreshes_the_copy() {
        QFETCH(QString, writer);
        const QByteArray before = fixture("old_version.ini");
        if (writer != "first start") {
            QVERIFY(QDir().mkpath(temp_dir()));
            write_bytes(path_, before);
        }
        write_copy(copy_, "[base]\r\nsymbol = SZ000001\r\n");
        const QHash<QString, std::function<void()>> writers = {
            {"first start", [&] { QVERIFY(ensure_user_data_file(path_)); }},
            {"save_keys",
             [&] {
                 QVERIFY(save_keys(path_, "base", {{"symbol", "SH600000"}}));
             }},
            {"complete_section",
             [&] { QVERIFY(complete_section(path_, "update", update_block())); }},
            {"ConfigManager",
             [&] {
                 ConfigManager manager(path_, ConfigDefaults{{"x", {{"y", "1"}}}});
             }},
            {"save_config",
             [&] {
                 ConfigManager manager(path_, std::nullopt);
                 write_copy(copy_, "[base]\r\nsymbol = SZ000001\r\n");
                 manager.config.set("base", "symbol", "SH600000");
                 manager.save_config();
             }},
            {"write_user_data",
             [&] {
                 Ini ini = *read_user_data(path_);
                 ini.set("base", "symbol", "SH600000");
                 QVERIFY(write_user_data(path_, ini));
             }},
        };
        writers[writer]();
        QVERIFY(read_bytes(path_) != before);
        QCOMPARE(read_bytes(copy_), read_bytes(path_));
    }

    // A file the program cannot read is not saved, so the copy keeps the
    // last settings that were.
    void unreadable_file_is_not_copied() {
        QVERIFY(QDir().mkpath(temp_dir()));
        write_bytes(path_, fixture("duplicate_key.ini"));
        const QByteArray good = fixture("old_version.ini");
        write_copy(copy_, good);
        ConfigManager manager(path_, ConfigDefaults{{"x", {{"y", "1"}}}});
        manager.save_config();
        QVERIFY(!save_keys(path_, "base", {{"symbol", "SH600000"}}));
        QVERIFY(!complete_section(path_, "update", update_block()));
        QCOMPARE(read_bytes(copy_), good);
    }

    // A copy that cannot be written is told once, not at every save, and
    // again after copies worked in between; the saves themselves stand.
    void failed_copy_is_told_once() {
        QVERIFY(ensure_user_data_file(path_));
        const QString folder = dir_->filePath("blocked");
        const auto saves = [&](int count) {
            CaptureStdout out;
            for (int i = 0; i < count; ++i) {
                if (!save_keys(path_, "base", {{"mode", QString::number(i)}}))
                    return QString("unsaved");
            }
            return out.text();
        };
        block_folder(folder);
        set_backup_dir(QDir(folder).filePath("Tidewick"));
        QCOMPARE(saves(3).count(kCopyFailed), 1);
        QCOMPARE(read_user_data(path_)->value_or("base", "mode", ""), QString("2"));

        QVERIFY(QFile::remove(folder));
        QCOMPARE(saves(1), QString());
        QCOMPARE(read_bytes(backup_path()), read_bytes(path_));

        QVERIFY(QDir(folder).removeRecursively());
        block_folder(folder);
        QCOMPARE(saves(2).count(kCopyFailed), 1);
    }
};

QTEST_MAIN(TestSettingsBackup)
#include "test_settings_backup.moc"
