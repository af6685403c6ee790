#pragma once
// HTTP GETs that run on the Qt event loop of the thread they are made on:
// the loop wakes for the sockets libcurl watches and for its one timer, so
// the GUI, other timers and modal dialogs stay responsive while a service
// is slow. Nothing polls.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <string>

#include "lib/http.h"

class QSocketNotifier;

// An http::Session driven by this thread's event loop. Callbacks run from
// the event loop, never inside get() or fail(); destroying it cancels every
// GET in flight, and none of their callbacks runs afterwards.
class EventLoopSession : public QObject, private http::Session::Loop {
    Q_OBJECT
public:
    // `ca_file` as for http::Session.
    explicit EventLoopSession(http::Limits limits = {}, std::string ca_file = {},
                              QObject* parent = nullptr);
    ~EventLoopSession() override;

    http::Session::Id get(const std::string& url, const http::Headers& headers,
                          http::Session::Done done) {
        return session_.get(url, headers, std::move(done));
    }
    http::Session::Id fail(std::string error, http::Session::Done done) {
        return session_.fail(std::move(error), std::move(done));
    }
    void cancel(http::Session::Id id) { session_.cancel(id); }

private:
    struct Watch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    void watch(std::intptr_t socket, int events) override;
    void set_timer(long ms) override;
    void enable(QSocketNotifier*& notifier, std::intptr_t socket, int event, bool wanted);

    std::map<std::intptr_t, Watch> watches_;
    QTimer timer_;
    http::Session session_;  // last: it may still call watch() while it goes
};

// One GET whose outcome arrives as a signal. It deletes itself once it has
// reported.
class EventLoopGet : public QObject {
    Q_OBJECT
public:
    EventLoopGet(const std::string& url, const http::Headers& headers, http::Limits limits,
                 QObject* parent);
    ~EventLoopGet() override;

signals:
    void answered(long status, const QByteArray& body);
    void failed(const QString& error);

private:
    EventLoopSession session_;
};
