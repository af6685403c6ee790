// The user data file's INI dialect: what the reader accepts, what makes a
// file unreadable, how the writer quotes, and that a rewrite keeps the file.

#include <QtTest>

#include "lib/ini.h"

namespace {

QString read_one(const QString& key_line, QString* error) {
    const auto ini = Ini::parse(("[s]\r\n" + key_line).toUtf8(), error);
    return ini ? ini->value_or("s", "k", "<missing>") : "<unreadable>";
}

QString written_line(const QString& value) {
    Ini ini;
    ini.set("s", "k", value);
    QString error;
    const auto bytes = ini.serialize(&error);
    return bytes ? QString::fromUtf8(*bytes).split("\r\n").value(1) : "<error>";
}

}  // namespace

class TestIni : public QObject {
    Q_OBJECT
private slots:
    void reads_values_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::newRow("blanks around =") << "k = 1"
                                         << "1";
        QTest::newRow("no blanks, empty") << "k="
                                          << "";
        QTest::newRow("two double quotes") << "k = \"\""
                                           << "";
        QTest::newRow("indented, padded") << "   k   =   b   "
                                          << "b";
        QTest::newRow("quoted colour") << "k = \"#101010\""
                                       << "#101010";
        QTest::newRow("unquoted hash is a comment") << "k = #101010"
                                                    << "";
        QTest::newRow("trailing comment") << "k = x # note"
                                          << "x";
        QTest::newRow("comment after quotes") << "k = \"a,b\"  # note"
                                              << "a,b";
        QTest::newRow("single quotes") << "k = 'say \"hi\"'"
                                       << "say \"hi\"";
        QTest::newRow("triple quotes") << "k = '''it's \"x\"'''"
                                       << "it's \"x\"";
        QTest::newRow("triple quote char at the end") << "k = '''a\"b''''"
                                                      << "a\"b'";
        QTest::newRow("equals sign in value") << "k = a=b"
                                              << "a=b";
        QTest::newRow("quoted blanks kept") << "k = \"  x \""
                                            << "  x ";
        QTest::newRow("chinese") << "k = 快递到咯！"
                                 << "快递到咯！";
    }
    void reads_values() {
        QFETCH(QString, line);
        QFETCH(QString, value);
        QString error;
        QCOMPARE(read_one(line, &error), value);
    }

    void rejects_unreadable_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("duplicate section")
            << QByteArray("[a]\r\nk=1\r\n[a]\r\n") << "第 3 行：节 [a] 重复";
        QTest::newRow("duplicate key")
            << QByteArray("[a]\r\nk=1\r\n k = 2\r\n") << "第 3 行：[a] 中的键 \"k\" 重复";
        QTest::newRow("not utf-8") << QByteArray("[a]\r\nk=\xff\xfe\r\n") << "不是 UTF-8";
        QTest::newRow("stray text") << QByteArray("[a]\r\nhello\r\n") << "既不是节标题、键也不是注释";
        QTest::newRow("key before a section") << QByteArray("k=1\r\n[a]\r\n") << "不在任何节中";
        QTest::newRow("unclosed quote") << QByteArray("[a]\r\nk = \"abc\r\n") << "没有配对的结尾引号";
        QTest::newRow("text after quotes") << QByteArray("[a]\r\nk = \"a\" b\r\n") << "没有配对的结尾引号";
        QTest::newRow("broken header") << QByteArray("[a\r\n") << "节标题格式不对";
    }
    void rejects_unreadable() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QString error;
        QVERIFY(!Ini::parse(bytes, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    void writer_quotes_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << ""
                               << "k = \"\"";
        QTest::newRow("plain") << "SZ002594"
                               << "k = SZ002594";
        QTest::newRow("hash") << "#eeeeee"
                              << "k = \"#eeeeee\"";
        QTest::newRow("comma") << "a,b"
                               << "k = \"a,b\"";
        QTest::newRow("leading blank") << " x"
                                       << "k = \" x\"";
        QTest::newRow("trailing blank") << "x "
                                        << "k = \"x \"";
        QTest::newRow("double quote inside") << "say \"hi\""
                                             << "k = 'say \"hi\"'";
        QTest::newRow("starts with a quote") << "'q"
                                             << "k = \"'q\"";
        QTest::newRow("both quotes") << "it's \"x\""
                                     << "k = '''it's \"x\"'''";
        QTest::newRow("chinese") << "您的快递已经送到驿站啦，快抽空签收一下哟~"
                                 << "k = 您的快递已经送到驿站啦，快抽空签收一下哟~";
    }
    void writer_quotes() {
        QFETCH(QString, value);
        QFETCH(QString, line);
        QCOMPARE(written_line(value), line);
    }

    // Every string of up to four characters over the characters that the
    // dialect treats specially survives a write and a read.
    void typed_strings_round_trip() {
        const QString alphabet = QString::fromUtf8("a #,\"'=\t中");
        QStringList values = {""};
        for (int length = 1; length <= 4; ++length) {
            QStringList longer;
            for (const QString& v : values) {
                if (v.size() != length - 1) continue;
                for (QChar c : alphabet) longer << v + c;
            }
            values += longer;
        }
        values << "'''#\""
               << "x\"\"\"# y'"
               << "\u3000全角空格\u3000";
        for (const QString& value : values) {
            Ini ini;
            ini.set("s", "k", value);
            QString error;
            const auto bytes = ini.serialize(&error);
            QVERIFY2(bytes, qPrintable(value + ": " + error));
            const auto back = Ini::parse(*bytes, &error);
            QVERIFY2(back, qPrintable(value + ": " + error));
            QCOMPARE(back->value_or("s", "k", "<missing>"), value);
        }
    }

    void unwritable_values_are_reported() {
        for (const QString& value : {QString("two\nlines"), QString("'''# and \"\"\"#")}) {
            Ini ini;
            ini.set("s", "k", value);
            QString error;
            QVERIFY(!ini.serialize(&error));
            QVERIFY(error.contains("\"k\""));
        }
    }

    void rewrite_keeps_the_file() {
        QFile fixture(TW_TEST_DATA_DIR "/bom_comments_crlf.ini");
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        const QByteArray original = fixture.readAll();
        QString error;
        auto ini = Ini::parse(original, &error);
        QVERIFY2(ini, qPrintable(error));
        QCOMPARE(ini->value_or("base", "symbol_3", ""), QString("SH600000"));
        QCOMPARE(*ini->serialize(&error), original);

        ini->set("base", "symbol_3", "SZ000001");  // comment kept
        ini->set("base", "symbol_4", "");          // new key: end of its section
        ini->set("base", "symbol_4", "");          // found now, not added twice
        ini->set("update", "check", "gitee");      // new section: end of file
        QByteArray expected = original;
        expected.replace("  symbol_3 = SH600000   # indented, with a note",
                         "  symbol_3 = SZ000001   # indented, with a note");
        expected.replace("interval = 2 \xe7\xa7\x92\r\n",
                         "interval = 2 \xe7\xa7\x92\r\nsymbol_4 = \"\"\r\n");
        expected += "\r\n[update]\r\ncheck = gitee\r\n";
        QCOMPARE(*ini->serialize(&error), expected);
    }

    void line_ends_follow_the_file() {
        QString error;
        auto ini = Ini::parse("[a]\nk = 1", &error);
        ini->set("a", "k", "2");
        QCOMPARE(*ini->serialize(&error), QByteArray("[a]\nk = 2\n"));
    }

    // Each line keeps its own line end through any number of saves, also
    // when its value changes; a line the writer adds takes the file's first.
    void line_ends_are_kept_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("k");  // the value set for [s] k; null: none
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("stray CR") << QByteArray("[s]\nk=\r\r\n") << QString()
                                  << QByteArray("[s]\nk=\r\r\n");
        QTest::newRow("stray CR, value changed")
            << QByteArray("[s]\nk=\r\r\n") << "v" << QByteArray("[s]\nk = v\r\r\n");
        QTest::newRow("lone CRs") << QByteArray("[s]\rk = 1\r# c\r") << "2"
                                  << QByteArray("[s]\rk = 2\r# c\r");
        QTest::newRow("mixed") << QByteArray("[s]\r\nj=1\n\n[t]\rx=1\r\n") << QString()
                               << QByteArray("[s]\r\nj=1\n\n[t]\rx=1\r\n");
        QTest::newRow("new key") << QByteArray("[s]\nj=1\r\n\r\n[t]\r\n") << "v"
                                 << QByteArray("[s]\nj=1\r\nk = v\n\r\n[t]\r\n");
        QTest::newRow("none at the end")
            << QByteArray("[s]\rk=1") << QString() << QByteArray("[s]\rk=1\r");
    }
    void line_ends_are_kept() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, k);
        QFETCH(QByteArray, written);
        QString error;
        for (int save = 1; save <= 3; ++save) {
            auto ini = Ini::parse(bytes, &error);
            QVERIFY2(ini, qPrintable(error));
            if (!k.isNull()) ini->set("s", "k", k);
            bytes = ini->serialize(&error).value();
            QCOMPARE(bytes, written);
        }
    }

    // A file far larger than the program's own is refused unread, and one
    // just within the limit is read; the writer never makes a file that
    // would be refused.
    void size_limit() {
        QByteArray bytes = "[s]\n";
        bytes += QByteArray(Ini::kMaxFileSize - bytes.size() - 4, '#') + "\nk=1";
        QString error;
        const auto ini = Ini::parse(bytes, &error);
        QVERIFY2(ini, qPrintable(error));
        QCOMPARE(ini->value_or("s", "k", ""), QString("1"));
        QVERIFY(!ini->serialize(&error));  // it would end with a line end
        QVERIFY2(error.contains("文件有 1048577 字节"), qPrintable(error));

        bytes += '0';
        QVERIFY(!Ini::parse(bytes, &error));
        QVERIFY2(error.contains("超过上限 1048576"), qPrintable(error));

        QTemporaryDir dir;
        const QString path = dir.filePath("big.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(1024LL * 1024 * 1024));  // sparse: nothing to read
        file.close();
        QVERIFY(!Ini::read_file(path, &error));
        QVERIFY2(error.startsWith(path + ": 文件有 1073741824 字节"), qPrintable(error));
    }
};

QTEST_APPLESS_MAIN(TestIni)
#include "test_ini.moc"
