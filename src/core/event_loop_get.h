#pragma once
// An HTTP GET that runs on the Qt event loop of the GUI thread: it is
// advanced by a timer, so the GUI, other timers and modal dialogs stay
// responsive while it waits. It deletes itself once it has reported.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <memory>

#include "lib/http.h"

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
    void poll();

    std::unique_ptr<http::AsyncGet> request_;
    QTimer timer_;
};
