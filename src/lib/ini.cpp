#include "lib/ini.h"

#include <QFile>
#include <QSaveFile>
#include <QTextCodec>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

bool is_blank(QChar c) { return c.isSpace(); }

// What may follow a closing quote or a header: blanks, then an optional
// comment.
bool is_comment_tail(const QString& tail) {
    const QString t = tail.trimmed();
    return t.isEmpty() || t.startsWith('#');
}

struct ParsedValue {
    QString value;
    QString tail;
};

// The first closing quote after which only blanks and a comment follow,
// or -1. Single quotes cannot occur inside their value, triple quotes can.
int closing_quote(const QString& v, const QString& quote) {
    for (int at = v.indexOf(quote, quote.size()); at >= 0; at = v.indexOf(quote, at + 1)) {
        if (is_comment_tail(v.mid(at + quote.size()))) return at;
        if (quote.size() == 1) return -1;
    }
    return -1;
}

// The part of a key line after "=".
std::optional<ParsedValue> parse_value(const QString& text, QString* error) {
    const QString v = text.trimmed();
    static const QString kQuotes[] = {"'''", "\"\"\"", "\"", "'"};
    for (const QString& quote : kQuotes) {
        if (!v.startsWith(quote)) continue;
        const int close = closing_quote(v, quote);
        if (close < 0) {
            *error = QString("no closing %1 followed only by a comment").arg(quote);
            return std::nullopt;
        }
        return ParsedValue{v.mid(quote.size(), close - quote.size()),
                           v.mid(close + quote.size())};
    }
    const int hash = v.indexOf('#');
    if (hash < 0) return ParsedValue{v, QString()};
    const QString plain = v.left(hash);
    const QString bare = plain.trimmed();
    return ParsedValue{bare, plain.mid(bare.size()) + v.mid(hash)};
}

QString leading_blanks(const QString& line) {
    int n = 0;
    while (n < line.size() && is_blank(line[n])) ++n;
    return line.left(n);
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

std::optional<Ini> Ini::parse(const QByteArray& raw_bytes, QString* error) {
    Ini ini;
    QByteArray bytes = raw_bytes;
    if (bytes.startsWith(kBom)) {
        ini.bom_ = true;
        bytes.remove(0, kBom.size());
    }
    QTextCodec::ConverterState state;
    const QString text =
        QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0) {
        *error = "the file is not UTF-8 text";
        return std::nullopt;
    }
    const int first_lf = bytes.indexOf('\n');
    ini.eol_ = (first_lf > 0 && bytes[first_lf - 1] == '\r') || first_lf < 0 ? "\r\n" : "\n";

    QStringList lines = text.isEmpty() ? QStringList() : text.split('\n');
    if (text.endsWith('\n')) lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        const QString where = QString("line %1: ").arg(i + 1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#')) {
            if (ini.sections_.empty()) ini.sections_.push_back(Section{});
            ini.sections_.back().lines.push_back(Line::text(line));
            continue;
        }
        if (trimmed.startsWith('[')) {
            const int close = trimmed.indexOf(']');
            const QString name = close < 0 ? QString() : trimmed.mid(1, close - 1).trimmed();
            if (name.isEmpty() || name.contains('[') || !is_comment_tail(trimmed.mid(close + 1))) {
                *error = where + "malformed section header: " + trimmed;
                return std::nullopt;
            }
            if (ini.has_section(name)) {
                *error = where + "duplicate section [" + name + "]";
                return std::nullopt;
            }
            // Comments above the first header stay in an unnamed leading part.
            ini.sections_.push_back(Section{name, line, {}});
            continue;
        }
        const int eq = trimmed.indexOf('=');
        const QString key = eq < 0 ? QString() : trimmed.left(eq).trimmed();
        if (key.isEmpty()) {
            *error = where + "neither a section header, a key nor a comment: " + trimmed;
            return std::nullopt;
        }
        if (ini.sections_.empty() || ini.sections_.back().name.isEmpty()) {
            *error = where + "key \"" + key + "\" outside any section";
            return std::nullopt;
        }
        Section& section = ini.sections_.back();
        if (ini.has_key(section.name, key)) {
            *error = where + "duplicate key \"" + key + "\" in [" + section.name + "]";
            return std::nullopt;
        }
        QString value_error;
        const auto value = parse_value(trimmed.mid(eq + 1), &value_error);
        if (!value) {
            *error = where + value_error;
            return std::nullopt;
        }
        section.lines.push_back(
            Line{true, line, leading_blanks(line), key, value->value, value->tail, false});
    }
    return ini;
}

std::optional<Ini> Ini::read_file(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + ": " + file.errorString();
        return std::nullopt;
    }
    return parse(file.readAll(), error);
}

std::optional<QByteArray> Ini::serialize(QString* error) const {
    QByteArray out;
    if (bom_) out += kBom;
    auto emit_line = [&](const QString& text) { out += text.toUtf8() + eol_; };
    for (const Section& section : sections_) {
        if (!section.name.isEmpty()) {
            emit_line(section.header_raw.isNull() ? '[' + section.name + ']' : section.header_raw);
        }
        for (const Line& line : section.lines) {
            if (!line.changed) {
                emit_line(line.raw);
                continue;
            }
            const auto quoted = ini_quote(line.value);
            if (!quoted) {
                *error = QString("the value of \"%1\" in [%2] cannot be written")
                             .arg(line.key, section.name);
                return std::nullopt;
            }
            emit_line(line.indent + line.key + " = " + *quoted + line.comment_tail);
        }
    }
    return out;
}

bool Ini::write_file(const QString& path, QString* error) const {
    const auto bytes = serialize(error);
    if (!bytes) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*bytes) != bytes->size() ||
        !file.commit()) {
        *error = path + ": " + file.errorString();
        return false;
    }
    return true;
}

Ini::Section* Ini::find(const QString& section) {
    for (Section& s : sections_) {
        if (!s.name.isEmpty() && s.name == section) return &s;
    }
    return nullptr;
}

const Ini::Section* Ini::find(const QString& section) const {
    return const_cast<Ini*>(this)->find(section);
}

bool Ini::has_section(const QString& section) const { return find(section) != nullptr; }

bool Ini::has_key(const QString& section, const QString& key) const {
    return value(section, key).has_value();
}

std::optional<QString> Ini::value(const QString& section, const QString& key) const {
    const Section* s = find(section);
    if (!s) return std::nullopt;
    for (const Line& line : s->lines) {
        if (line.is_key && line.key == key) return line.value;
    }
    return std::nullopt;
}

QString Ini::value_or(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

QStringList Ini::keys(const QString& section) const {
    QStringList result;
    if (const Section* s = find(section)) {
        for (const Line& line : s->lines) {
            if (line.is_key) result << line.key;
        }
    }
    return result;
}

void Ini::add_section(const QString& section) {
    if (has_section(section)) return;
    // A blank line before the new header, as between the program's own sections.
    if (!sections_.empty()) {
        auto& last_lines = sections_.back().lines;
        const bool ends_blank = !last_lines.empty() && !last_lines.back().is_key &&
                                last_lines.back().raw.trimmed().isEmpty();
        if (!ends_blank) last_lines.push_back(Line::text(QString("")));
    }
    sections_.push_back(Section{section, QString(), {}});
}

void Ini::set(const QString& section, const QString& key, const QString& value) {
    add_section(section);
    Section& s = *find(section);
    for (Line& line : s.lines) {
        if (line.is_key && line.key == key) {
            if (line.value != value) {
                line.value = value;
                line.changed = true;
            }
            return;
        }
    }
    // After the section's last key, so comments and blank lines that lead
    // into the next section stay with it.
    auto at = s.lines.begin();
    for (auto it = s.lines.begin(); it != s.lines.end(); ++it) {
        if (it->is_key) at = it + 1;
    }
    Line line{true, QString(), QString(), key, value, QString(), true};
    s.lines.insert(at, line);
}
