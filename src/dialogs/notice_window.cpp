#include "dialogs/notice_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const int kGap = 8;  // between the notice and the ticker

}  // namespace

NoticeWindow::NoticeWindow(const QString& title, const QString& message)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName("notice");
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(title);
    setStyleSheet(
        "#notice { background: #fbfbfb; border: 1px solid #a0a0a0; }"
        "QLabel { color: #202020; }");
    auto* layout = new QVBoxLayout(this);
    // Both may hold a service's name or the user's text: shown as written.
    auto* heading = new QLabel(title, this);
    heading->setObjectName("notice_title");
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto* text = new QLabel(message, this);
    text->setObjectName("notice_message");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(heading);
    layout->addWidget(text);
    setMaximumWidth(340);
}

NoticeWindow* NoticeWindow::show_notice(const QString& title, const QString& message, int msecs,
                                        const QWidget* anchor) {
    auto* notice = new NoticeWindow(title, message);
    notice->adjustSize();
    notice->place(anchor);
    notice->show();
    if (msecs > 0) {
        auto* timeout = new QTimer(notice);
        timeout->setSingleShot(true);
        connect(timeout, &QTimer::timeout, notice, &QWidget::close);
        timeout->start(msecs);
    }
    return notice;
}

void NoticeWindow::place(const QWidget* anchor) {
    const bool anchored = anchor && anchor->isVisible() && !anchor->isMinimized();
    QScreen* screen =
        anchored && anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    QPoint bottom_right = area.bottomRight();
    if (anchored) {
        const QRect ticker = anchor->frameGeometry();
        bottom_right = QPoint(ticker.right(), ticker.top() - kGap);
    }
    // Alerts close together: each new notice goes above those still shown.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* other = qobject_cast<NoticeWindow*>(widget);
        if (other && other != this && other->isVisible()) {
            bottom_right.ry() = std::min(bottom_right.y(), other->frameGeometry().top() - kGap);
        }
    }
    const QSize size = frameGeometry().size();
    const int x = std::clamp(bottom_right.x() - size.width() + 1, area.left(),
                             std::max(area.left(), area.right() - size.width() + 1));
    const int y = std::clamp(bottom_right.y() - size.height() + 1, area.top(),
                             std::max(area.top(), area.bottom() - size.height() + 1));
    move(x, y);
}

void NoticeWindow::mousePressEvent(QMouseEvent*) {
    close();
}
