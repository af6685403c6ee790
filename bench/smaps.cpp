#include "smaps.h"

#include <QFile>

std::map<QString, Resident> resident_by_mapping(qint64 pid) {
    std::map<QString, Resident> usage;
    QFile smaps(QString("/proc/%1/smaps").arg(pid));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text)) return usage;
    Resident* current = nullptr;
    // Read whole: procfs files tell no size, so atEnd() holds from the start.
    for (const QByteArray& raw : smaps.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        const QString key = line.section(' ', 0, 0);
        if (!key.endsWith(':')) {
            // "start-end perms offset dev inode [name]"; a name may hold spaces.
            current = &usage[line.section(' ', 5, -1, QString::SectionSkipEmpty)];
        } else if (current && key == "Rss:") {
            current->rss_kib += line.section(' ', 1, 1, QString::SectionSkipEmpty).toLong();
        } else if (current && key == "Pss:") {
            current->pss_kib += line.section(' ', 1, 1, QString::SectionSkipEmpty).toLong();
        }
    }
    return usage;
}
