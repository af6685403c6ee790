#include "quotes/event_loop_get.h"

#include <QSocketNotifier>
#include <algorithm>
#include <climits>
#include <utility>

EventLoopSession::EventLoopSession(http::Limits limits, std::string ca_file, QObject* parent)
    : QObject(parent), session_(*this, limits, std::move(ca_file)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { session_.on_timeout(); });
}

EventLoopSession::~EventLoopSession() = default;

void EventLoopSession::watch(std::intptr_t socket, int events) {
    if (events == 0) {
        const auto found = watches_.find(socket);
        if (found == watches_.end()) return;
        // The notifier may be the one whose signal is being handled.
        for (QSocketNotifier* notifier : {found->second.read, found->second.write}) {
            if (!notifier) continue;
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        watches_.erase(found);
        return;
    }
    Watch& watch = watches_[socket];
    enable(watch.read, socket, kRead, events & kRead);
    enable(watch.write, socket, kWrite, events & kWrite);
}

void EventLoopSession::enable(QSocketNotifier*& notifier, std::intptr_t socket, int event,
                              bool wanted) {
    if (notifier) {
        notifier->setEnabled(wanted);
        return;
    }
    if (!wanted) return;
    notifier = new QSocketNotifier(
        socket, event == kRead ? QSocketNotifier::Read : QSocketNotifier::Write, this);
    connect(notifier, &QSocketNotifier::activated, this,
            [this, socket, event] { session_.on_socket(socket, event); });
}

void EventLoopSession::set_timer(long ms) {
    if (ms < 0) {
        timer_.stop();
    } else {
        timer_.start(static_cast<int>(std::min<long>(ms, INT_MAX)));
    }
}

EventLoopGet::EventLoopGet(const std::string& url, const http::Headers& headers,
                           http::Limits limits, QObject* parent)
    : QObject(parent), session_(limits) {
    session_.get(url, headers, [this](http::Result result) {
        if (result.response) {
            emit answered(result.response->status,
                          QByteArray::fromStdString(result.response->body));
        } else {
            emit failed(QString::fromStdString(result.error));
        }
        deleteLater();
    });
}

EventLoopGet::~EventLoopGet() = default;
