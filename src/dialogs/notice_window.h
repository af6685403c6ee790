#pragma once
// An alert where the tray cannot show one: a small window with the same
// title and message for the same time, near the ticker. It never takes the
// focus from what the user is doing, and a click closes it.

#include <QWidget>

class NoticeWindow : public QWidget {
    Q_OBJECT
public:
    // Shows a new notice and returns it; it deletes itself when closed.
    // `msecs` 0 keeps it until it is clicked, so the alert cannot be missed;
    // otherwise a child QTimer of that interval closes it.
    // Placed just above `anchor` (the ticker) when it is shown, else at the
    // bottom right of the primary screen; above the notices still shown.
    static NoticeWindow* show_notice(const QString& title, const QString& message, int msecs,
                                     const QWidget* anchor);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    NoticeWindow(const QString& title, const QString& message);
    void place(const QWidget* anchor);
};
