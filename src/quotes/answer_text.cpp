#include "quotes/answer_text.h"

#include <QString>
#include <QTextCodec>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace answer_text {

std::vector<std::string_view> split(std::string_view text, char separator, std::size_t most) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; pieces.size() < most;) {
        const auto end = text.find(separator, start);
        pieces.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return pieces;
}

std::optional<double> to_number(std::string_view field) {
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (field.empty() || error != std::errc() || end != field.data() + field.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string utf8_of_gb18030(std::string_view text) {
    static QTextCodec* const codec = QTextCodec::codecForName("GB18030");
    if (!codec) return {};
    return codec->toUnicode(text.data(), static_cast<int>(text.size())).toStdString();
}

std::string name_of_gb18030(std::string_view raw) {
    return QString::fromStdString(utf8_of_gb18030(raw.substr(0, kNameBytes)))
        .trimmed()
        .toStdString();
}

void check_line_count(std::string_view body, std::size_t codes) {
    const auto lines = static_cast<std::size_t>(std::count(body.begin(), body.end(), '\n'));
    if (lines > codes) {
        throw std::runtime_error("the answer has " + std::to_string(lines) + " lines for " +
                                 std::to_string(codes) + " codes");
    }
}

}  // namespace answer_text
