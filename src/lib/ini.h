#pragma once
// The user data file's INI dialect. A rewrite keeps the byte-order mark,
// comments, blank lines and the order of sections and keys; every line whose
// value was not changed is written back byte for byte, its line end ("\r\n",
// "\n" or a lone "\r") included. A second section or key of one name makes
// the file unreadable. Sections and keys are indexed, so reading is linear.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

class Ini {
public:
    // The program's own file is a few kilobytes; anything far larger is
    // refused unread, so that every save stays quick.
    static constexpr int kMaxFileSize = 1024 * 1024;

    Ini() = default;

    // nullopt with *error set when the bytes are not a file of this dialect.
    static std::optional<Ini> parse(const QByteArray& bytes, QString* error);
    // A missing file is an error too; callers that expect one check first.
    static std::optional<Ini> read_file(const QString& path, QString* error);

    // nullopt with *error set when a value cannot be written (ini_quote) or
    // the file would be larger than the reader accepts.
    std::optional<QByteArray> serialize(QString* error) const;
    // Atomic, keeping the file's permissions (write_file_atomically).
    bool write_file(const QString& path, QString* error) const;

    QStringList sections() const;
    bool has_section(const QString& section) const;
    bool has_key(const QString& section, const QString& key) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value_or(const QString& section, const QString& key, const QString& fallback) const;
    QStringList keys(const QString& section) const;

    // A new key goes to the end of its section, a new section to the end.
    void set(const QString& section, const QString& key, const QString& value);
    void add_section(const QString& section);

private:
    // Bytes of source_ and the line end that follows them; begin < 0 for a
    // line the program adds. A line without a line end of its own (the last
    // one read, or one added) is written with the file's first.
    struct Span {
        int begin = -1;
        int size = 0;
        int eol_size = 0;
    };
    enum class Kind { comment, blank, key };
    struct Line {
        Span span;
        Kind kind = Kind::comment;
        bool changed = false;  // written from its parts instead of its span
        QString indent;
        QString key;
        QString value;
        QString comment_tail;  // blanks and a "#" comment after the value
    };
    struct Section {
        QString name;  // empty for the comments above the first header
        Span header;
        std::vector<Line> lines;
        QHash<QString, int> key_lines;  // key to its index in lines
        int keys_end = 0;               // index after the last key line
    };

    bool add_line(QStringView text, const Span& span, QString* error);
    const Section* find(const QString& section) const;
    // The span's bytes, or *text for a line the program wrote, then its line end.
    void append_line(QByteArray& out, const Span& span, const QString* text) const;

    QByteArray source_;
    std::vector<Section> sections_;
    QHash<QString, int> section_index_;
    bool bom_ = false;
    QByteArray eol_ = "\r\n";
};

// The writer's quoting: plain when the reader gives the text back as it is,
// else double quotes, single quotes or triple quotes. nullopt when no
// quoting can hold the value (a line break, or both triple quotes each
// followed by a comment sign).
std::optional<QString> ini_quote(const QString& value);

// A file's bytes for the reader; one larger than Ini::kMaxFileSize is refused
// without reading it all, and anything but a regular file unread
// (open_regular_file).
std::optional<QByteArray> read_ini_bytes(const QString& path, QString* error);

// Opens `path` for reading when it is a regular file or a symbolic link to
// one, without ever waiting on it: a FIFO, a device or a folder is refused
// with *error. One source file per platform.
bool open_regular_file(QFile& file, const QString& path, QString* error);

// A temporary file renamed over the old one, so that a crash or a full disk
// never leaves a truncated file. The new file keeps the old one's permission
// bits; a file that did not exist gets the default ones.
bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error);
