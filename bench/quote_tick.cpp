// What a quote tick costs the GUI thread.
//
// 1. A Sina stock quote of four codes through SinaJs on a kept-alive
//    loopback connection, from the call to its callback on the event loop,
//    against the same request made by the curl command line, all URLs in
//    one invocation so that curl too reuses its connection. The two
//    alternate in five rounds so that a passing load on the machine weighs
//    on both. Budget: client mean <= 1.5 x curl mean.
// 2. The longest stall of the event loop while a Snowball tick and the Sina
//    stock and futures ticks wait for services that stall: the token page
//    answers after 2.5 s and the quote request never (four requests, 11 s
//    in all), Sina after 3 s, past the client's limit. Budget: 50 ms.
// 3. GUI-thread CPU time of one fetch whose answer is hostile and of the
//    largest size the client takes (1 MiB): nothing but line feeds (to Sina
//    and to Tencent), one line of nothing but commas, and a Snowball answer
//    of quote items only.
//    Budget: 20 ms per fetch, mean of the fetches.
//
//   cmake --build build --target bench_quote_tick
//   build/bench/bench_quote_tick [requests per round]      (default 500)
//
// Exits with 1 when a figure is over budget.

#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "quotes/sina_js.h"
#include "quotes/snowball.h"
#include "quotes/tencent.h"
#include "test_server.h"

namespace {

const char codes[] = "sz002594,sh600000,sh601318,sz000001";

std::string answer_body() {
    std::string body;
    for (const char* code : {"sz002594", "sh600000", "sh601318", "sz000001"}) {
        body +=
            std::string("var hq_str_") + code +
            "=\"名称,290.130,289.840,289.960,290.130,289.960,289.950,289.960,1234567,"
            "357975047.320,100,289.950,200,289.940,300,289.930,400,289.920,500,289.910,100,"
            "289.970,200,289.980,300,289.990,400,290.000,500,290.010,2025-01-02,15:00:03,00\";\n";
    }
    return body;
}

double mean_ms(const std::vector<double>& seconds) {
    return std::accumulate(seconds.begin(), seconds.end(), 0.0) / seconds.size() * 1000;
}

// Runs one quote call on the event loop until its callback has come.
template <typename Start>
void run_quote(Start start) {
    QEventLoop loop;
    QuoteResult result;
    start([&](QuoteResult r) {
        result = std::move(r);
        loop.quit();
    });
    loop.exec();
    if (!result.list) throw std::runtime_error(result.error);
}

void time_client(SinaJs& sina, int requests, std::vector<double>& seconds) {
    for (int i = 1; i <= requests; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run_quote([&](QuoteCallback done) { sina.gu_quote_hq(codes, i, done); });
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The longest time the event loop went without running a 1 ms timer while
// the ticks wait, in milliseconds.
double longest_stall_ms() {
    using std::chrono::milliseconds;
    tw_test::TestServer web([](const tw_test::Request&) {
        tw_test::Reply reply{200, {{"Set-Cookie", "xq_a_token=t; path=/"}}, "<html/>"};
        reply.delay = milliseconds(2500);
        return reply;
    });
    tw_test::TestServer api([](const tw_test::Request&) {
        tw_test::Reply reply;
        reply.hold = true;
        return reply;
    });
    tw_test::TestServer sina_server([](const tw_test::Request&) {
        tw_test::Reply reply;
        reply.delay = milliseconds(3000);
        return reply;
    });
    Snowball snowball(web.url(), api.url());
    SinaJs sina(sina_server.url(), sina_server.url());

    QEventLoop loop;
    int pending = 3;
    const auto done = [&](QuoteResult) {
        if (--pending == 0) loop.quit();
    };
    QElapsedTimer clock;
    double longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() / 1e6);
        clock.restart();
    });
    clock.start();
    ticker.start(1);
    snowball.quote("SZ002594,SH600000", 1, done);
    sina.gu_quote_hq(codes, 1, done);
    sina.qh_quote_hq("nf_AU0,nf_IF0", 1, done);
    loop.exec();
    return std::max(longest, clock.nsecsElapsed() / 1e6);
}

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A body of exactly the largest size the client takes: `head`, then
// `filler` over and over, then `tail`.
std::string largest_body(const std::string& head, const std::string& filler,
                         const std::string& tail) {
    const std::size_t size = http::Limits{}.max_body_bytes;
    std::string body = head;
    while (body.size() + filler.size() + tail.size() <= size) body += filler;
    body.append(size - body.size() - tail.size(), ' ');
    return body + tail;
}

// The clients of one server, each made once as the ticker makes them.
struct Clients {
    SinaJs& sina;
    Snowball& snowball;
    Tencent& tencent;
};

struct Hostile {
    const char* name;
    std::string body;
    // Starts one fetch through the client that reads such an answer.
    std::function<void(Clients&, QuoteCallback)> fetch;
};

std::vector<Hostile> hostile_answers() {
    const auto sina_stocks = [](Clients& clients, QuoteCallback done) {
        clients.sina.gu_quote_hq(codes, 1, std::move(done));
    };
    const auto tencent_stocks = [](Clients& clients, QuoteCallback done) {
        clients.tencent.quote(codes, std::move(done));
    };
    const std::string item = R"({"quote":{"symbol":"SZ002594","current":1,"percent":1}})";
    return {
        {"1 MiB of line feeds", largest_body("", "\n", ""), sina_stocks},
        {"1 MiB of line feeds from Tencent", largest_body("", "\n", ""), tencent_stocks},
        {"one line of 1 MiB of commas", largest_body("var hq_str_sz002594=\"", ",", "\n"),
         sina_stocks},
        {"a Snowball answer of quote items only",
         largest_body(R"({"data":{"items":[)", item + ",", item + "]}}"),
         [](Clients& clients, QuoteCallback done) {
             clients.snowball.quote("SZ002594", 1, std::move(done));
         }},
    };
}

// Mean GUI-thread CPU time of `fetches` fetches of the answer, in ms: the
// transfer, the parse and the callback, everything the tick's thread does.
double hostile_answer_ms(const Hostile& hostile, int fetches) {
    tw_test::TestServer server([&](const tw_test::Request& request) {
        if (request.path() == "/hq")
            return tw_test::Reply{200, {{"Set-Cookie", "xq_a_token=t"}}, ""};
        return tw_test::Reply{200, {}, hostile.body};
    });
    SinaJs sina(server.url(), server.url());
    Snowball snowball(server.url(), server.url());
    Tencent tencent(server.url());
    Clients clients{sina, snowball, tencent};
    double total = 0;
    for (int i = 0; i < fetches; ++i) {
        const double start = thread_cpu_ms();
        QEventLoop loop;
        hostile.fetch(clients, [&](QuoteResult) { loop.quit(); });
        loop.exec();
        total += thread_cpu_ms() - start;
    }
    return total / fetches;
}

// One curl run over requests + 1 URLs; the first, which connects, is dropped.
void time_curl(const tw_test::TestServer& server, int requests, std::vector<double>& seconds) {
    char config_path[] = "/tmp/bench_quote_tick_XXXXXX";
    const int fd = mkstemp(config_path);
    if (fd < 0) throw std::runtime_error("cannot create the curl config file");
    close(fd);
    {
        std::ofstream config(config_path);
        config << "silent\nwrite-out = \"%{time_total}\\n\"\n";
        for (const char* header :
             {"Accept: */*",
              "User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 "
              "(KHTML, like Gecko) Chrome/135.0.0.0",
              "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8",
              "Accept-Encoding: gzip, deflate, br, zstd", "Connection: keep-alive",
              "Referer: https://finance.sina.com.cn/futuremarket/"}) {
            config << "header = \"" << header << "\"\n";
        }
        config << "header = \"host: 127.0.0.1:" << server.port() << "\"\n";
        for (int i = 0; i <= requests; ++i) {
            config << "url = \"" << server.url() << "/rn=" << i << "/&list=" << codes << "\"\n"
                   << "output = \"/dev/null\"\n";
        }
    }
    const std::string command = std::string("curl -K ") + config_path;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run curl");
    std::vector<double> run;
    char line[64];
    while (std::fgets(line, sizeof line, pipe)) run.push_back(std::atof(line));
    const int status = pclose(pipe);
    std::remove(config_path);
    if (status != 0 || run.size() != static_cast<std::size_t>(requests) + 1) {
        throw std::runtime_error("curl failed or printed " + std::to_string(run.size()) +
                                 " timings");
    }
    seconds.insert(seconds.end(), run.begin() + 1, run.end());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int requests = argc > 1 ? std::atoi(argv[1]) : 500;
    if (requests < 1) {
        std::cerr << "usage: bench_quote_tick [requests per round]\n";
        return 2;
    }
    const std::string body = answer_body();
    tw_test::TestServer server([&](const tw_test::Request&) {
        return tw_test::Reply{200, {}, body};
    });

    constexpr int rounds = 5;
    try {
        SinaJs sina(server.url(), server.url());
        run_quote([&](QuoteCallback done) { sina.gu_quote_hq(codes, 0, done); });  // connects
        std::vector<double> client_seconds;
        std::vector<double> curl_seconds;
        int client_connections = server.connections();
        int curl_connections = 0;
        for (int round = 0; round < rounds; ++round) {
            int before = server.connections();
            time_client(sina, requests, client_seconds);
            client_connections += server.connections() - before;
            before = server.connections();
            time_curl(server, requests, curl_seconds);
            curl_connections += server.connections() - before;
        }
        const double client = mean_ms(client_seconds);
        const double curl = mean_ms(curl_seconds);
        const double ratio = client / curl;
        std::printf("%d rounds of %d requests each, on kept-alive connections\n", rounds, requests);
        std::printf("SinaJs::gu_quote_hq  mean %.4f ms  (connections opened: %d)\n", client,
                    client_connections);
        std::printf("curl command line    mean %.4f ms  (connections opened: %d in %d runs)\n",
                    curl, curl_connections, rounds);
        std::printf("ratio %.2f, budget 1.50: %s\n", ratio, ratio <= 1.5 ? "ok" : "OVER BUDGET");

        const double stall = longest_stall_ms();
        std::printf("longest event-loop stall while the services stall: %.1f ms, budget 50: %s\n",
                    stall, stall < 50 ? "ok" : "OVER BUDGET");

        bool hostile_ok = true;
        for (const Hostile& hostile : hostile_answers()) {
            const double ms = hostile_answer_ms(hostile, 20);
            hostile_ok = hostile_ok && ms <= 20;
            std::printf("GUI-thread time of a fetch answered with %s: %.1f ms, budget 20: %s\n",
                        hostile.name, ms, ms <= 20 ? "ok" : "OVER BUDGET");
        }
        return ratio <= 1.5 && stall < 50 && hostile_ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "bench_quote_tick: " << e.what() << "\n";
        return 2;
    }
}
