#pragma once
// The user data file's INI dialect. A rewrite keeps the byte-order mark, the
// line ends, comments, blank lines and the order of sections and keys; a
// key line whose value was not changed is written back exactly as it was
// read. A second section or key of one name makes the file unreadable.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Ini {
public:
    Ini() = default;

    // nullopt with *error set when the bytes are not a file of this dialect.
    static std::optional<Ini> parse(const QByteArray& bytes, QString* error);
    // A missing file is an error too; callers that expect one check first.
    static std::optional<Ini> read_file(const QString& path, QString* error);

    // nullopt with *error set when a value cannot be written (ini_quote).
    std::optional<QByteArray> serialize(QString* error) const;
    // Atomic: a temporary file renamed over the old one.
    bool write_file(const QString& path, QString* error) const;

    bool has_section(const QString& section) const;
    bool has_key(const QString& section, const QString& key) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString value_or(const QString& section, const QString& key, const QString& fallback) const;
    QStringList keys(const QString& section) const;

    // A new key goes to the end of its section, a new section to the end.
    void set(const QString& section, const QString& key, const QString& value);
    void add_section(const QString& section);

private:
    struct Line {
        bool is_key = false;
        QString raw;           // the text as read; written back while unchanged
        QString indent;
        QString key;
        QString value;
        QString comment_tail;  // blanks and a "#" comment after the value
        bool changed = false;

        static Line text(const QString& raw) {
            Line line;
            line.raw = raw;
            return line;
        }
    };
    struct Section {
        QString name;
        QString header_raw;
        std::vector<Line> lines;
    };

    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    std::vector<Section> sections_;
    bool bom_ = false;
    QByteArray eol_ = "\r\n";
};

// The writer's quoting: plain when the reader gives the text back as it is,
// else double quotes, single quotes or triple quotes. nullopt when no
// quoting can hold the value (a line break, or both triple quotes each
// followed by a comment sign).
std::optional<QString> ini_quote(const QString& value);
