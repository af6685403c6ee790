#pragma once
// Local stand-ins for the Snowball and Sina quote services, answering the
// codes they know in the services' own formats. A code they do not know
// gets what the real services send for it: no item from Snowball, an empty
// quote from Sina.

#include <QString>
#include <map>
#include <sstream>
#include <string>

#include "test_server.h"

class FakeQuotes {
public:
    struct Prices {
        double previous;
        double current;
    };

    // Codes as the program sends them: "SZ000001" to Snowball, "sz000001"
    // and "nf_AU0" to Sina.
    explicit FakeQuotes(std::map<std::string, Prices> prices) : prices_(std::move(prices)) {}

    tw_test::Reply operator()(const tw_test::Request& request) const {
        const std::string path = request.path();
        if (path == "/hq") return {200, {{"Set-Cookie", "xq_a_token=tok; path=/"}}, "<html/>"};
        if (path == "/v5/stock/batch/quote.json") return snowball(request.target);
        if (path.rfind("/rn=", 0) == 0) return sina(request.target);
        return {404, {}, "not here"};
    }

private:
    static std::string list_after(const std::string& target, const std::string& marker,
                                  const std::string& end) {
        const auto from = target.find(marker) + marker.size();
        return target.substr(from, target.find(end, from) - from);
    }

    template <class Each>
    static void for_each_code(const std::string& codes, Each each) {
        std::stringstream stream(codes);
        for (std::string code; std::getline(stream, code, ',');) each(code);
    }

    tw_test::Reply snowball(const std::string& target) const {
        std::string items;
        for_each_code(list_after(target, "symbol=", "&"), [&](const std::string& code) {
            const auto found = prices_.find(code);
            if (found == prices_.end()) return;
            const double change =
                (found->second.current - found->second.previous) / found->second.previous * 100;
            items += std::string(items.empty() ? "" : ",") + "{\"quote\":{\"symbol\":\"" + code +
                     "\",\"name\":\"NAME\",\"current\":" + number(found->second.current) +
                     ",\"percent\":" + number(change) + "}}";
        });
        return {200, {{"Content-Type", "application/json"}},
                "{\"data\":{\"items\":[" + items + "]},\"error_code\":0}"};
    }

    tw_test::Reply sina(const std::string& target) const {
        std::string body;
        for_each_code(list_after(target, "&list=", "\n"), [&](const std::string& code) {
            const auto found = prices_.find(code);
            if (found == prices_.end()) {
                body += "var hq_str_" + code + "=\"\";\n";
                return;
            }
            const std::string prev = number(found->second.previous);
            const std::string cur = number(found->second.current);
            body += "var hq_str_" + code + "=\"NAME,";
            body += code.rfind("nf_", 0) == 0
                        ? "1,2,3,4,5,6,7," + cur + ",9," + prev + ",11\";\n"  // fields 8 and 10
                        : "1," + prev + "," + cur + ",4\";\n";               // fields 2 and 3
        });
        return {200, {{"Content-Type", "text/plain"}}, body};
    }

    static std::string number(double value) {
        std::ostringstream out;
        out.precision(17);
        out << value;
        return out.str();
    }

    std::map<std::string, Prices> prices_;
};
