#pragma once
// The alert notice windows a test's ticker has on screen.

#include <QApplication>
#include <QVector>

#include "dialogs/notice_window.h"

inline QVector<NoticeWindow*> notices() {
    QVector<NoticeWindow*> shown;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* notice = qobject_cast<NoticeWindow*>(w); notice && notice->isVisible()) {
            shown << notice;
        }
    }
    return shown;
}
