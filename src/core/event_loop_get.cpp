#include "core/event_loop_get.h"

namespace {

// Often enough that an answer is taken up within a frame, rarely enough to
// cost nothing while the network is slow.
constexpr int kPollMs = 15;

}  // namespace

EventLoopGet::EventLoopGet(const std::string& url, const http::Headers& headers,
                           http::Limits limits, QObject* parent)
    : QObject(parent) {
    try {
        request_ = std::make_unique<http::AsyncGet>(url, headers, limits);
    } catch (const std::exception& e) {
        // Reported from the event loop, as every other outcome is.
        QTimer::singleShot(0, this, [this, error = QString::fromUtf8(e.what())] {
            emit failed(error);
            deleteLater();
        });
        return;
    }
    connect(&timer_, &QTimer::timeout, this, &EventLoopGet::poll);
    timer_.start(kPollMs);
}

EventLoopGet::~EventLoopGet() = default;

void EventLoopGet::poll() {
    if (!request_->poll()) return;
    timer_.stop();
    try {
        http::Response response = request_->take_response();
        emit answered(response.status, QByteArray::fromStdString(response.body));
    } catch (const std::exception& e) {
        emit failed(QString::fromUtf8(e.what()));
    }
    deleteLater();
}
