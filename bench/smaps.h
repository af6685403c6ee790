#pragma once
// Resident memory of another process, per mapped file, from
// /proc/<pid>/smaps.

#include <QString>
#include <map>

struct Resident {
    long rss_kib = 0;
    long pss_kib = 0;

    Resident& operator+=(const Resident& other) {
        rss_kib += other.rss_kib;
        pss_kib += other.pss_kib;
        return *this;
    }
};

// Keyed by the mapped file's path, or by the kernel's name ("[heap]",
// "[stack]", "" for anonymous memory). Empty when the process is gone.
std::map<QString, Resident> resident_by_mapping(qint64 pid);
