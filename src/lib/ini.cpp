#include "lib/ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCodec>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool is_blank(QChar c) {
    return c.isSpace();
}

// What may follow a closing quote or a header: blanks, then an optional
// comment.
bool is_comment_tail(QStringView tail) {
    const QStringView t = tail.trimmed();
    return t.isEmpty() || t.startsWith('#');
}

struct ParsedValue {
    QString value;
    QString tail;
};

// The first closing quote after which only blanks and a comment follow,
// or -1. Single quotes cannot occur inside their value, triple quotes can.
int closing_quote(QStringView v, QStringView quote) {
    for (int at = v.indexOf(quote, quote.size()); at >= 0; at = v.indexOf(quote, at + 1)) {
        if (is_comment_tail(v.mid(at + quote.size()))) return at;
        if (quote.size() == 1) return -1;
    }
    return -1;
}

// The part of a key line after "=".
std::optional<ParsedValue> parse_value(QStringView text, QString* error) {
    const QStringView v = text.trimmed();
    static const QString kQuotes[] = {"'''", "\"\"\"", "\"", "'"};
    for (const QString& quote : kQuotes) {
        if (!v.startsWith(quote)) continue;
        const int close = closing_quote(v, quote);
        if (close < 0) {
            *error = QString("引号 %1 没有配对的结尾引号（其后只能有注释）").arg(quote);
            return std::nullopt;
        }
        return ParsedValue{v.mid(quote.size(), close - quote.size()).toString(),
                           v.mid(close + quote.size()).toString()};
    }
    const int hash = v.indexOf('#');
    if (hash < 0) return ParsedValue{v.toString(), QString()};
    const QStringView plain = v.left(hash);
    const QStringView bare = plain.trimmed();
    return ParsedValue{bare.toString(), plain.mid(bare.size()).toString() + v.mid(hash).toString()};
}

QString leading_blanks(QStringView line) {
    int n = 0;
    while (n < line.size() && is_blank(line[n])) ++n;
    return line.left(n).toString();
}

// Where the line that starts at `from` ends: "\r\n", "\n" or a lone "\r".
template <typename Char>
int line_end(const Char* text, int size, int from) {
    while (from < size && text[from] != '\n' && text[from] != '\r') ++from;
    return from;
}

template <typename Char>
int eol_size(const Char* text, int size, int end) {
    if (end == size) return 0;
    return text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? 2 : 1;
}

// `holds` is "holds" or "would hold".
QString too_large(qint64 size) {
    return QString("文件有 %1 字节，超过上限 %2 字节").arg(size).arg(Ini::kMaxFileSize);
}

}  // namespace

std::optional<QString> ini_quote(const QString& value) {
    if (value.contains('\n') || value.contains('\r')) return std::nullopt;
    if (value.isEmpty()) return QString("\"\"");
    const bool needs_quotes = value.contains('#') || value.contains(',') ||
                              is_blank(value.front()) || is_blank(value.back()) ||
                              value.front() == '"' || value.front() == '\'' ||
                              value.back() == '"' || value.back() == '\'';
    if (!needs_quotes) return value;
    if (!value.contains('"')) return '"' + value + '"';
    if (!value.contains('\'')) return '\'' + value + '\'';
    // Both quote characters: triple quotes, which the reader closes at the
    // first triple after which only a comment can follow.
    for (const QString& triple : {QString("'''"), QString("\"\"\"")}) {
        if (closing_quote(triple + value + triple, triple) == value.size() + triple.size()) {
            return triple + value + triple;
        }
    }
    return std::nullopt;
}

std::optional<Ini> Ini::parse(const QByteArray& bytes, QString* error) {
    if (bytes.size() > kMaxFileSize) {
        *error = too_large(bytes.size());
        return std::nullopt;
    }
    Ini ini;
    ini.source_ = bytes;
    int at = 0;
    if (bytes.startsWith(kBom)) {
        ini.bom_ = true;
        at = kBom.size();
    }
    // Decoded at once. A byte-order mark after the first one is text, not a
    // header to drop.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text =
        QTextCodec::codecForMib(106)->toUnicode(bytes.constData() + at, bytes.size() - at, &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        *error = "文件不是 UTF-8 文本";
        return std::nullopt;
    }
    // Line ends are the same characters in the bytes and in the text, so
    // both are split in step.
    const char* const data = bytes.constData();
    bool eol_known = false;
    for (int number = 1, from = 0; at < bytes.size(); ++number) {
        const int end = line_end(data, bytes.size(), at);
        const Span span{at, end - at, eol_size(data, bytes.size(), end)};
        if (!eol_known && span.eol_size > 0) {
            ini.eol_ = bytes.mid(end, span.eol_size);
            eol_known = true;
        }
        at = end + span.eol_size;
        const int text_end = line_end(text.constData(), text.size(), from);
        const QStringView line = QStringView(text).mid(from, text_end - from);
        from = text_end + span.eol_size;
        QString line_error;
        if (!ini.add_line(line, span, &line_error)) {
            *error = QString("第 %1 行：%2").arg(number).arg(line_error);
            return std::nullopt;
        }
    }
    return ini;
}

bool Ini::add_line(QStringView text, const Span& span, QString* error) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#')) {
        // Comments above the first header stay in an unnamed leading part.
        if (sections_.empty()) sections_.push_back(Section{});
        Line line;
        line.span = span;
        line.kind = trimmed.isEmpty() ? Kind::blank : Kind::comment;
        sections_.back().lines.push_back(line);
        return true;
    }
    if (trimmed.startsWith('[')) {
        const int close = trimmed.indexOf(']');
        const QString name = close < 0 ? QString() : trimmed.mid(1, close - 1).trimmed().toString();
        if (name.isEmpty() || name.contains('[') || !is_comment_tail(trimmed.mid(close + 1))) {
            *error = "节标题格式不对：" + trimmed.toString();
            return false;
        }
        // One look-up: a name already there leaves the count as it was (and
        // the file is refused, so the index it overwrote no longer matters).
        const int count = section_index_.size();
        section_index_.insert(name, int(sections_.size()));
        if (section_index_.size() == count) {
            *error = "节 [" + name + "] 重复";
            return false;
        }
        Section section;
        section.name = name;
        section.header = span;
        sections_.push_back(std::move(section));
        return true;
    }
    const int eq = trimmed.indexOf('=');
    const QString key = eq < 0 ? QString() : trimmed.left(eq).trimmed().toString();
    if (key.isEmpty()) {
        *error = "既不是节标题、键也不是注释：" + trimmed.toString();
        return false;
    }
    if (sections_.empty() || sections_.back().name.isEmpty()) {
        *error = "键 \"" + key + "\" 不在任何节中";
        return false;
    }
    Section& section = sections_.back();
    const int count = section.key_lines.size();
    section.key_lines.insert(key, int(section.lines.size()));
    if (section.key_lines.size() == count) {
        *error = "[" + section.name + "] 中的键 \"" + key + "\" 重复";
        return false;
    }
    const auto value = parse_value(trimmed.mid(eq + 1), error);
    if (!value) return false;
    section.lines.push_back(
        Line{span, Kind::key, false, leading_blanks(text), key, value->value, value->tail});
    section.keys_end = int(section.lines.size());
    return true;
}

std::optional<Ini> Ini::read_file(const QString& path, QString* error) {
    const auto bytes = read_ini_bytes(path, error);
    return bytes ? parse(*bytes, error) : std::nullopt;
}

void Ini::append_line(QByteArray& out, const Span& span, const QString* text) const {
    if (text) {
        out += text->toUtf8();
    } else {
        out.append(source_.constData() + span.begin, span.size);
    }
    if (span.eol_size > 0) {
        out.append(source_.constData() + span.begin + span.size, span.eol_size);
    } else {
        out += eol_;
    }
}

std::optional<QByteArray> Ini::serialize(QString* error) const {
    QByteArray out;
    out.reserve(source_.size() + 256);
    if (bom_) out += kBom;
    for (const Section& section : sections_) {
        if (!section.name.isEmpty()) {
            const bool added = section.header.begin < 0;
            const QString header = added ? '[' + section.name + ']' : QString();
            append_line(out, section.header, added ? &header : nullptr);
        }
        for (const Line& line : section.lines) {
            if (!line.changed && line.span.begin >= 0) {
                append_line(out, line.span, nullptr);
                continue;
            }
            QString text;
            if (line.kind == Kind::key) {
                const auto quoted = ini_quote(line.value);
                if (!quoted) {
                    *error = QString("[%2] 中 \"%1\" 的值无法写入").arg(line.key, section.name);
                    return std::nullopt;
                }
                text = line.indent + line.key + " = " + *quoted + line.comment_tail;
            }
            append_line(out, line.span, &text);
        }
    }
    // Never a file that the reader would refuse.
    if (out.size() > kMaxFileSize) {
        *error = too_large(out.size());
        return std::nullopt;
    }
    return out;
}

bool Ini::write_file(const QString& path, QString* error) const {
    const auto bytes = serialize(error);
    return bytes && write_file_atomically(path, *bytes, error);
}

const Ini::Section* Ini::find(const QString& section) const {
    const int at = section_index_.value(section, -1);
    return at < 0 ? nullptr : &sections_[at];
}

QStringList Ini::sections() const {
    QStringList result;
    for (const Section& s : sections_) {
        if (!s.name.isEmpty()) result << s.name;
    }
    return result;
}

bool Ini::has_section(const QString& section) const {
    return find(section) != nullptr;
}

bool Ini::has_key(const QString& section, const QString& key) const {
    const Section* s = find(section);
    return s && s->key_lines.contains(key);
}

std::optional<QString> Ini::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    const int at = s ? s->key_lines.value(key, -1) : -1;
    if (at < 0) return std::nullopt;
    return s->lines[at].value;
}

QString Ini::value_or(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

QStringList Ini::keys(const QString& section) const {
    QStringList result;
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (line.kind == Kind::key) result << line.key;
        }
    }
    return result;
}

void Ini::add_section(const QString& section) {
    if (has_section(section)) return;
    // A blank line before the new header, as between the program's own sections.
    if (!sections_.empty()) {
        auto& last_lines = sections_.back().lines;
        if (last_lines.empty() || last_lines.back().kind != Kind::blank) {
            Line blank;
            blank.kind = Kind::blank;
            last_lines.push_back(blank);
        }
    }
    section_index_.insert(section, int(sections_.size()));
    Section added;
    added.name = section;
    sections_.push_back(std::move(added));
}

void Ini::set(const QString& section, const QString& key, const QString& value) {
    add_section(section);
    Section& s = sections_[section_index_.value(section)];
    const int at = s.key_lines.value(key, -1);
    if (at >= 0) {
        Line& line = s.lines[at];
        if (line.value != value) {
            line.value = value;
            line.changed = true;
        }
        return;
    }
    // After the section's last key, so comments and blank lines that lead
    // into the next section stay with it; no indexed line moves.
    Line line;
    line.kind = Kind::key;
    line.changed = true;
    line.key = key;
    line.value = value;
    s.lines.insert(s.lines.begin() + s.keys_end, line);
    s.key_lines.insert(key, s.keys_end++);
}

std::optional<QByteArray> read_ini_bytes(const QString& path, QString* error) {
    QFile file;
    if (!open_regular_file(file, path, error)) return std::nullopt;
    if (file.size() > Ini::kMaxFileSize) {
        *error = path + ": " + too_large(file.size());
        return std::nullopt;
    }
    // At most one byte more than allowed, even from a file of unknown size.
    const QByteArray bytes = file.read(Ini::kMaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = path + ": " + file.errorString();
        return std::nullopt;
    }
    if (bytes.size() > Ini::kMaxFileSize) {
        *error = path + ": " + too_large(bytes.size());
        return std::nullopt;
    }
    return bytes;
}

bool write_file_atomically(const QString& path, const QByteArray& bytes, QString* error) {
    const QFileInfo old(path);
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // QSaveFile copies the permissions as this user sees them: for root a
    // read-only file would come back writable. Copy the file's own bits.
    if (ok && old.exists()) {
        ok = file.setPermissions(
            old.permissions() &
            ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser));
    }
    ok = ok && file.write(bytes) == bytes.size() && file.commit();
    if (!ok) *error = path + ": " + file.errorString();
    return ok;
}
