// The user data file on disk: first start, the saving rule, the appended
// default blocks, the configuration manager, and unreadable files.

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QtTest>
#include <functional>

#include "capture_stdout.h"
#include "file_helpers.h"
#include "lib/config.h"
#include "lib/settings_backup.h"
#include "lib/switches.h"
#include "lib/user_data_defaults.h"

namespace {

const ConfigDefaults kDataSourceDefaults = {{"data_source", {{"source", "SNOWBALL"}}}};

int mode_of(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool set_mode(const QString& path, int mode) {
    return chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Root writes into any folder. While this lives, CAP_DAC_OVERRIDE is out of
// effect for the thread, so the permission bits bind it as they bind any
// user: a folder of mode 0555 is read-only to the code under test.
class PermissionBitsHold {
public:
    PermissionBitsHold() {
        if (syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &header_, reduced);
    }
    ~PermissionBitsHold() { syscall(SYS_capset, &header_, saved_); }
    PermissionBitsHold(const PermissionBitsHold&) = delete;
    PermissionBitsHold& operator=(const PermissionBitsHold&) = delete;

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
};

// A folder that the code under test cannot write, also when the test runs
// as root, for as long as this lives.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path) : path_(path) { set_mode(path_, 0555); }
    ~ReadOnlyFolder() { set_mode(path_, 0755); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const {
        QFile probe(QDir(path_).filePath("probe"));
        if (!probe.open(QIODevice::WriteOnly)) return true;
        probe.remove();
        return false;
    }

private:
    PermissionBitsHold hold_;
    QString path_;
};

}  // namespace

class TestConfig : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString path_;

private slots:
    // A switch is on only where the file says true; a value that is neither
    // true nor false reads as off and is said once.
    void switches_read_and_nonsense_told_once_data() {
        QTest::addColumn<QString>("stored");  // <none>: the key is absent
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("told");
        QTest::newRow("absent") << "<none>" << false << false;
        QTest::newRow("True") << "True" << true << false;
        QTest::newRow("TRUE") << "TRUE" << true << false;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("maybe") << "maybe" << false << true;
        QTest::newRow("1") << "1" << false << true;
    }
    void switches_read_and_nonsense_told_once() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        QFETCH(bool, told);
        Ini file;
        if (stored != "<none>") file.set("display", "calendar_polling", stored);
        CaptureStdout printed;
        QCOMPARE(switched_on(file, Switch::calendar_polling), on);
        QCOMPARE(switched_on(file, Switch::calendar_polling), on);
        const QString text = printed.text();
        const QString line = "Display: calendar_polling = \"" + stored +
                             "\" is neither True nor False; read as off";
        QCOMPARE(text.count(line), told ? 1 : 0);
        if (!told) QCOMPARE(text, QString());
    }

    void init() {
        QVERIFY(dir_.isValid());
        set_temp_dir(dir_.filePath("temp"));
        path_ = user_data_path();
        QFile::remove(path_);
    }

    void first_start_writes_the_defaults_once() {
        QVERIFY(!QFileInfo::exists(dir_.filePath("temp")));
        ensure_user_data_file(path_);
        const QByteArray expected = fixture("first_start.ini");
        QCOMPARE(read_bytes(path_), expected);

        const auto ini = read_user_data(path_);
        QVERIFY(ini);
        QCOMPARE(ini->value_or("background_color", "color", ""), QString("#101010"));
        QCOMPARE(ini->value_or("data_source", "source", ""), QString("SNOWBALL"));
        QCOMPARE(ini->value_or("base", "symbol_2", "x"), QString(""));

        write_bytes(path_, "[base]\r\nsymbol = SH600000");
        ensure_user_data_file(path_);
        QCOMPARE(read_bytes(path_), QByteArray("[base]\r\nsymbol = SH600000"));
    }

    void saving_sets_only_its_keys() {
        ensure_user_data_file(path_);
        const QByteArray before = read_bytes(path_);
        QVERIFY(save_keys(
            path_, "base",
            {{"symbol", "SH600000"}, {"symbol_2", ""}, {"mode", "1"}, {"interval", "6 秒"}}));
        QVERIFY(save_keys(path_, "background_color", {{"color", "#eeeeee"}}));
        QVERIFY(save_keys(path_, "setting", {{"polling", bool_text(true)}}));

        QByteArray expected = before;
        expected.replace("symbol = SZ002594", "symbol = SH600000");
        expected.replace("interval = 2000\r\n\r\n[futures]",
                         "interval = 6 \xe7\xa7\x92\r\n\r\n[futures]");
        expected.replace("color = \"#101010\"", "color = \"#eeeeee\"");
        expected.replace("polling = False", "polling = True");
        expected += "\r\n";  // a rewrite ends the file with a line end
        QCOMPARE(read_bytes(path_), expected);

        const auto ini = read_user_data(path_);
        QCOMPARE(ini->value_or("base", "symbol_2", "x"), QString(""));
        QCOMPARE(ini->value_or("background_color", "color", ""), QString("#eeeeee"));
        QVERIFY(is_true(ini->value_or("setting", "polling", "")));
    }

    void booleans_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("value");
        for (const char* t : {"True", "true", "TRUE", "tRuE"}) QTest::newRow(t) << t << true;
        for (const char* t : {"False", "false", "", "1", "yes", " true"}) {
            QTest::newRow(t) << t << false;
        }
    }
    void booleans() {
        QFETCH(QString, text);
        QFETCH(bool, value);
        QCOMPARE(is_true(text), value);
    }

    void missing_sections_get_their_default_blocks() {
        const QByteArray old = fixture("old_version.ini");
        write_bytes(path_, old);
        struct Case {
            QString section;
            QString block;
        };
        const Case cases[] = {{"setting", setting_block()},
                              {"config", config_block()},
                              {"futures", futures_block()},
                              {"monitor", monitor_block()},
                              {"update", update_block()}};
        QByteArray expected = old;
        for (const Case& c : cases) {
            QVERIFY(complete_section(path_, c.section, c.block));
            expected += c.block.toUtf8();
            QCOMPARE(read_bytes(path_), expected);
            QVERIFY(complete_section(path_, c.section, c.block));  // present now: no change
            QCOMPARE(read_bytes(path_), expected);
        }
        QVERIFY(expected.contains("interval = 2000\r\n[monitor]\r\ntitle"));  // one line end only
        QVERIFY(expected.contains("[setting]\r\nsystem = False"));

        // Every appended section reads back with its first-start values.
        ensure_user_data_file(dir_.filePath("fresh.ini"));
        const auto fresh = read_user_data(dir_.filePath("fresh.ini"));
        const auto completed = read_user_data(path_);
        for (const Case& c : cases) {
            for (const QString& key : fresh->keys(c.section)) {
                QCOMPARE(completed->value(c.section, key), fresh->value(c.section, key));
            }
        }
    }

    void data_source_switch_keeps_every_other_byte() {
        const QByteArray original = fixture("bom_comments_crlf.ini");
        write_bytes(path_, original);
        ConfigManager manager(path_, kDataSourceDefaults);
        QCOMPARE(read_bytes(path_), original);  // the merge found the key
        manager.config.set("data_source", "source", "SINA1");
        manager.save_config();
        QByteArray expected = original;
        expected.replace("source = \"SNOWBALL\"", "source = SINA1");
        QCOMPARE(read_bytes(path_), expected);
    }

    void data_source_switch_adds_a_missing_section() {
        const QByteArray original = fixture("old_version.ini");
        write_bytes(path_, original);
        CaptureStdout out;
        ConfigManager manager(path_, kDataSourceDefaults);
        manager.config.set("data_source", "source", "SINA2");
        manager.save_config();
        const QString printed = out.text();
        QVERIFY(printed.contains("成功读取配置文件: " + path_));
        QVERIFY(printed.contains("已更新并保存配置文件到 " + path_));
        QVERIFY(printed.contains("配置已保存"));
        QCOMPARE(read_bytes(path_), original + "\r\n\r\n[data_source]\r\nsource = SINA2\r\n");
    }

    void missing_file_is_created_from_the_defaults() {
        CaptureStdout out;
        ConfigManager manager(path_, kDataSourceDefaults);
        QVERIFY(out.text().contains("配置文件 " + path_ + " 不存在，创建新配置文件"));
        QCOMPARE(read_bytes(path_), QByteArray("[data_source]\r\nsource = SNOWBALL\r\n"));
    }

    void unreadable_file_is_never_overwritten_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("duplicate key")
            << fixture("duplicate_key.ini") << "第 4 行：[base] 中的键 \"symbol\" 重复";
        QTest::newRow("too large") << "[base]\r\n" + QByteArray(Ini::kMaxFileSize, '#')
                                   << "<path>: 文件有 1048584 字节，超过上限";
    }
    void unreadable_file_is_never_overwritten() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        reason.replace("<path>", path_);
        write_bytes(path_, bytes);
        CaptureStdout out;
        ConfigManager manager(path_, kDataSourceDefaults);
        const QString merged = manager.config.value_or("data_source", "source", "");
        manager.config.set("data_source", "source", "SINA1");
        manager.save_config();
        const bool saved = save_keys(path_, "base", {{"symbol", "SZ000001"}});
        const bool completed = complete_section(path_, "update", update_block()).has_value();
        const QString printed = out.text();
        QCOMPARE(merged, QString("SNOWBALL"));
        QVERIFY(!saved && !completed);
        QVERIFY2(printed.contains("读取配置文件失败: " + reason), qPrintable(printed));
        QVERIFY(printed.contains("无法保存配置文件: "));
        QVERIFY(!printed.contains("配置已保存"));
        QCOMPARE(read_bytes(path_), bytes);
    }

    // Beside the executable when a file can be created there; a regular
    // file named "temp" blocks that folder even for root.
    void user_data_folder_beside_or_fallback() {
        QVERIFY(QDir().mkpath(dir_.filePath("app")));
        const QString beside = dir_.filePath("app/temp");
        const QString fallback = dir_.filePath("data/tidewick/temp");
        QCOMPARE(writable_temp_dir(beside, fallback), beside);
        QVERIFY(QFileInfo(beside).isDir());
        QVERIFY(!QFileInfo::exists(fallback));
        QCOMPARE(QDir(beside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());

        QVERIFY(QDir(beside).removeRecursively());
        write_bytes(beside, "not a folder");
        QCOMPARE(writable_temp_dir(beside, fallback), fallback);
        QCOMPARE(read_bytes(beside), QByteArray("not a folder"));
        const QString path = QDir(fallback).filePath("user_data.ini");
        ensure_user_data_file(path);
        QVERIFY(save_keys(path, "base", {{"symbol", "SH600000"}}));
        QCOMPARE(read_user_data(path)->value_or("base", "symbol", ""), QString("SH600000"));
    }

    // Settings in a folder beside the executable that the program cannot
    // write are the user's: they are copied once to the fallback, which
    // says so, and later starts keep what was saved in the copy. The
    // original is never changed.
    void settings_in_a_read_only_folder_are_copied_once() {
        const QTemporaryDir dir;
        const QString beside = dir.filePath("app/temp");
        const QString fallback = dir.filePath("data/tidewick/temp");
        const QString original = QDir(beside).filePath("user_data.ini");
        const QString copy = QDir(fallback).filePath("user_data.ini");
        const QByteArray settings = fixture("bom_comments_crlf.ini");
        QVERIFY(QDir().mkpath(beside));
        write_bytes(original, settings);
        const ReadOnlyFolder read_only(beside);
        QVERIFY(read_only.holds());

        CaptureStdout out;
        QCOMPARE(writable_temp_dir(beside, fallback), fallback);
        QCOMPARE(out.text(), "已将 " + original + " 复制到 " + copy + "\n");
        QCOMPARE(read_bytes(copy), settings);
        QCOMPARE(read_bytes(backup_path()), settings);  // the copy kept for upgrades

        QVERIFY(save_keys(copy, "base", {{"symbol", "SH600000"}}));
        const QByteArray saved = read_bytes(copy);
        CaptureStdout again;
        QCOMPARE(writable_temp_dir(beside, fallback), fallback);
        QCOMPARE(again.text(), QString());
        QCOMPARE(read_bytes(copy), saved);

        QCOMPARE(read_bytes(original), settings);
        QCOMPARE(QDir(beside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"user_data.ini"});
    }

    // When no copy can be made, the settings are read where they are (each
    // save then fails and says so) rather than replaced by the defaults; a
    // file that cannot be read is not worth keeping to.
    void settings_in_a_read_only_folder_not_copied_data() {
        QTest::addColumn<QByteArray>("original");
        QTest::addColumn<bool>("fallback_blocked");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("printed");
        QTest::newRow("no copy can be made")
            << fixture("bom_comments_crlf.ini") << true << "app/temp"
            << "无法复制用户数据文件 <original>: ";
        QTest::newRow("too large to read")
            << "[base]\r\n" + QByteArray(Ini::kMaxFileSize, '#') << false << "data/tidewick/temp"
            << "读取配置文件失败: <original>: 文件有";
    }
    void settings_in_a_read_only_folder_not_copied() {
        QFETCH(QByteArray, original);
        QFETCH(bool, fallback_blocked);
        QFETCH(QString, used);
        QFETCH(QString, printed);
        const QTemporaryDir dir;
        const QString beside = dir.filePath("app/temp");
        const QString fallback = dir.filePath("data/tidewick/temp");
        const QString path = QDir(beside).filePath("user_data.ini");
        QVERIFY(QDir().mkpath(beside));
        write_bytes(path, original);
        if (fallback_blocked) write_bytes(dir.filePath("data"), "not a folder");
        const ReadOnlyFolder read_only(beside);
        QVERIFY(read_only.holds());

        CaptureStdout out;
        QCOMPARE(writable_temp_dir(beside, fallback), dir.filePath(used));
        const QString text = out.text();
        QVERIFY2(text.startsWith(printed.replace("<original>", path)), qPrintable(text));
        QCOMPARE(read_bytes(path), original);
        QVERIFY(!QFileInfo::exists(QDir(fallback).filePath("user_data.ini")));
    }

    void user_data_folder_is_decided_once_and_named() {
        set_temp_dir(QString());
        CaptureStdout out;
        const QString dir = temp_dir();
        const QString again = temp_dir();
        QCOMPARE(out.text(), "用户数据文件: " + dir + "/user_data.ini\n");
        QCOMPARE(again, dir);
        QCOMPARE(dir, QDir(QCoreApplication::applicationDirPath()).filePath("temp"));
    }

    // Every writer keeps the permission bits of the file it replaces, also
    // for root, who may write a read-only file.
    void writes_keep_the_file_mode_data() {
        QTest::addColumn<int>("mode");
        for (int mode : {0600, 0640, 0604, 0444}) {
            QTest::newRow(qPrintable(QString::number(mode, 8))) << mode;
        }
    }
    void writes_keep_the_file_mode() {
        QFETCH(int, mode);
        const std::function<void()> writers[] = {
            [&] {
                save_keys(path_, "base", {{"symbol", "SH600000"}});
            },
            [&] { complete_section(path_, "update", update_block()); },
            [&] { ConfigManager(path_, kDataSourceDefaults).save_config(); },
        };
        const QByteArray original = fixture("old_version.ini");
        for (const auto& write : writers) {
            QFile::remove(path_);
            write_bytes(path_, original);
            QCOMPARE(chmod(QFile::encodeName(path_).constData(), mode_t(mode)), 0);
            const bool writable = QFileInfo(path_).isWritable();  // not 0444 unless root
            write();
            QCOMPARE(mode_of(path_), mode);
            QCOMPARE(read_bytes(path_) != original, writable);
        }
        // A new file gets the default.
        QFile::remove(path_);
        ensure_user_data_file(path_);
        const mode_t mask = umask(0);
        umask(mask);
        QCOMPARE(mode_of(path_), int(0666 & ~mask));
    }
};

QTEST_GUILESS_MAIN(TestConfig)
#include "test_config.moc"
