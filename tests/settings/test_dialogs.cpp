// The licence dialog, its document and the About Qt dialog.

#include <QAbstractButton>
#include <QPointer>
#include <QScreen>
#include <QTextBlock>
#include <QtTest>

#include "dialogs/openLicense/about_qt.h"
#include "dialogs/openLicense/open_license.h"

namespace {

const QStringList kComponents = {"Qt 5", "libcurl", "nlohmann/json", "OpenSSL 3",
                                 "zlib", "brotli",  "zstd"};
const QString kRule(105, '-');

struct Block {
    QString text;
    QTextCharFormat format;  // of the block's first fragment
};

QVector<Block> blocks_of(const QTextDocument* document) {
    QVector<Block> result;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextFragment first = block.begin().fragment();
        result << Block{block.text(), first.isValid() ? first.charFormat() : QTextCharFormat()};
    }
    return result;
}

bool is_heading(const Block& block) {
    return block.format.fontUnderline() && block.format.fontPointSize() == 18;
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Q_INIT_RESOURCE(tw);
        Q_INIT_RESOURCE(licenses);
    }

    void centred_origin_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("full HD") << QSize(1920, 1080) << QPoint(626, 266);
        QTest::newRow("odd difference") << QSize(1366, 769) << QPoint(349, 110);
        QTest::newRow("screen smaller than the dialog") << QSize(640, 480) << QPoint(-13, -34);
    }
    void centred_origin() {
        QFETCH(QSize, screen);
        QFETCH(QPoint, origin);
        QCOMPARE(::centred_origin(screen, QSize(667, 548)), origin);
    }

    void licence_dialog_is_centred_and_titled() {
        UiOpenLicenseQWidget dialog;
        QCOMPARE(dialog.objectName(), QString("OpenLicense"));
        QCOMPARE(dialog.windowTitle(), QString("开源许可"));
        QVERIFY(!dialog.windowIcon().isNull());
        QCOMPARE(dialog.size(), QSize(667, 548));
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QCOMPARE(dialog.pos(), ::centred_origin(screen, QSize(667, 548)));

        QVERIFY(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
        dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);  // as the opener does
        QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    }

    void document_has_one_section_per_component() {
        UiOpenLicenseQWidget dialog;
        const QVector<Block> blocks = blocks_of(dialog.textBrowser->document());

        QStringList headings;
        for (int i = 0; i < blocks.size(); ++i) {
            if (!is_heading(blocks[i])) continue;
            headings << blocks[i].text;
            QVERIFY2(i + 3 < blocks.size(), qPrintable(blocks[i].text));
            QCOMPARE(blocks[i + 1].text, QString());
            QCOMPARE(blocks[i + 2].text, kRule);
            // The first section is black at the body size, the rest smaller
            // and dark grey.
            const QTextCharFormat body = blocks[i + 3].format;
            QCOMPARE(body.fontFamily(), QString("Courier New"));
            if (headings.size() == 1) {
                QCOMPARE(body.foreground().color(), QColor("#000000"));
                QVERIFY(!body.hasProperty(QTextFormat::FontPixelSize));
            } else {
                QCOMPARE(body.foreground().color(), QColor("#1f2328"));
                QCOMPARE(body.intProperty(QTextFormat::FontPixelSize), 12);
            }
            if (i > 0) {
                QCOMPARE(blocks[i - 1].text, QString());
                QCOMPARE(blocks[i - 2].text, QString());
                QVERIFY(!blocks[i - 3].text.isEmpty());
            }
        }
        QCOMPARE(headings, kComponents);

        int rules = 0;
        for (const Block& block : blocks) {
            if (!block.text.isEmpty() && block.text.count('-') == block.text.size()) {
                QCOMPARE(block.text, kRule);
                ++rules;
            }
        }
        QCOMPARE(rules, kComponents.size() + 1);
        QCOMPARE(blocks.last().text, kRule);
        QCOMPARE(blocks[blocks.size() - 2].text, QString());
        QVERIFY(!blocks[blocks.size() - 3].text.isEmpty());
    }

    void licence_texts_keep_blanks_and_markup_characters() {
        UiOpenLicenseQWidget dialog;
        QStringList lines;
        for (const Block& block : blocks_of(dialog.textBrowser->document())) lines << block.text;
        QVERIFY(lines.contains("                   GNU LESSER GENERAL PUBLIC LICENSE"));
        QVERIFY(lines.contains("                    GNU GENERAL PUBLIC LICENSE"));
        QVERIFY(
            lines.contains("Copyright (c) 1997-2022, Daniel Stenberg, <daniel@haxx.se>, et al."));
        QVERIFY(
            lines.contains(" * Neither the name Facebook, nor Meta, nor the names of its "
                           "contributors may"));
    }

    void about_qt_opens_a_modal_child_that_ok_closes() {
        UiOpenLicenseQWidget dialog;
        dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
        dialog.show();

        QPointer<QWidget> about;
        QString name;
        QWidget* parent = nullptr;
        bool modal = false;
        bool help_button = true;
        bool ok_closed = false;
        QTimer::singleShot(0, this, [&] {
            about = QApplication::activeModalWidget();
            if (!about) return;
            name = about->objectName();
            parent = about->parentWidget();
            modal = about->isModal();
            help_button = about->windowFlags() & Qt::WindowContextHelpButtonHint;
            for (QAbstractButton* button : about->findChildren<QAbstractButton*>()) {
                if (button->text() == "OK") button->click();
            }
            ok_closed = !about->isVisible();
            if (!ok_closed) qobject_cast<QDialog*>(about)->reject();
        });
        dialog.pushButtonAbout->click();  // returns once the About Qt dialog has closed

        QCOMPARE(name, QString("AboutQt"));
        QCOMPARE(parent, &dialog);
        QVERIFY(modal);
        QVERIFY(!help_button);
        QVERIFY(ok_closed);
        QVERIFY(dialog.isVisible());
        QVERIFY(about.isNull());  // each opening makes a new one
    }

    void about_qt_shows_the_picture() {
        UiAboutQtQWidget about;
        QCOMPARE(about.windowTitle(), QString("关于Qt"));
        QCOMPARE(about.size(), QSize(601, 553));
        QCOMPARE(about.label->pixmap(Qt::ReturnByValue).size(), QSize(583, 486));
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
