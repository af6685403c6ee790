// The INI reader and writer. Whatever reads is written back byte for byte
// (with a line end added at the very end when it has none) and reads again
// to the same content. After values are set on a key it has, on a new key
// and in a new section, what is written reads back to exactly that content,
// unless a value set is one the writer cannot hold.

#include <QPair>
#include <QVector>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lib/ini.h"

namespace {

using Keys = QVector<QPair<QString, QString>>;
using Content = QVector<QPair<QString, Keys>>;

Content content_of(const Ini& ini) {
    Content content;
    for (const QString& section : ini.sections()) {
        Keys keys;
        for (const QString& key : ini.keys(section)) keys.append({key, *ini.value(section, key)});
        content.append({section, keys});
    }
    return content;
}

void require(bool ok, const char* what, const QString& error = QString()) {
    if (ok) return;
    std::fprintf(stderr, "fuzz_ini: %s %s\n", what, qPrintable(error));
    std::abort();
}

// The line end that a rewrite gives the last line when it has none: the
// file's first, else CR LF.
QByteArray first_line_end(const QByteArray& bytes) {
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') return "\n";
        if (bytes[i] == '\r') return i + 1 < bytes.size() && bytes[i + 1] == '\n' ? "\r\n" : "\r";
    }
    return "\r\n";
}

QByteArray unchanged_rewrite(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    const bool has_lines = bytes.size() > (bytes.startsWith(bom) ? bom.size() : 0);
    if (!has_lines || bytes.endsWith('\n') || bytes.endsWith('\r')) return bytes;
    return bytes + first_line_end(bytes);
}

// Written, read back to the same content, and written again to the same bytes.
void round_trip(const Ini& ini, const QByteArray* expected_bytes) {
    QString error;
    const auto written = ini.serialize(&error);
    if (!written) {
        require(!error.isEmpty(), "write refused without a reason");
        return;
    }
    if (expected_bytes) require(*written == *expected_bytes, "rewrite changed the bytes");
    const auto back = Ini::parse(*written, &error);
    require(back.has_value(), "what was written does not read:", error);
    require(content_of(*back) == content_of(ini), "what was written reads differently");
    const auto again = back->serialize(&error);
    require(again && *again == *written, "a second rewrite changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QString error;
    const auto ini = Ini::parse(bytes, &error);
    if (!ini) {
        require(!error.isEmpty(), "refused without a reason");
        return 0;
    }
    const QByteArray expected = unchanged_rewrite(bytes);
    if (expected.size() <= Ini::kMaxFileSize) {
        require(ini->serialize(&error).has_value(), "an unchanged file cannot be written:", error);
    }
    round_trip(*ini, &expected);

    const QStringList sections = ini->sections();
    if (sections.isEmpty()) return 0;
    // Values the input chose: the first key's value, else the first section's name.
    const QString first = sections.first();
    const QStringList first_keys = ini->keys(first);
    const QString value = first_keys.isEmpty() ? first : *ini->value(first, first_keys.first());
    Ini edited = *ini;
    const QStringList last_keys = ini->keys(sections.last());
    if (!last_keys.isEmpty()) edited.set(sections.last(), last_keys.last(), value);
    edited.set(first, "fuzz key", " " + value);
    edited.set("fuzz section", "k", value);
    require(edited.value(first, "fuzz key") == " " + value, "a value set is not held");
    if (!edited.serialize(&error)) {
        const bool unwritable = !ini_quote(value) || !ini_quote(" " + value);
        require(unwritable || error.contains("would hold"), "a writable value was refused:", error);
        return 0;
    }
    round_trip(edited, nullptr);
    return 0;
}
