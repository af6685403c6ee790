// The XDG autostart entry, in a configuration folder of the test's own.
// Copies of this program at awkward paths check what the entry starts.
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest/doctest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lib/auto_run.h"
#include "scoped.h"

namespace {

namespace fs = std::filesystem;

const char kAskFlag[] = "--auto-start-enabled";

std::string read_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The exit status of `program` run with `arguments`, or -1.
int run(const fs::path& program, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), program.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct ConfigHome {
    TempDir dir;
    ScopedEnv xdg{"XDG_CONFIG_HOME", dir.path().string()};
    fs::path autostart() const { return dir.path() / "autostart"; }
    fs::path entry() const { return autostart() / "Tidewick.desktop"; }
};

std::string exec_line(const std::string& entry) {
    const auto start = entry.find("\nExec=");
    return start == std::string::npos
               ? std::string()
               : entry.substr(start + 1, entry.find('\n', start + 1) - start - 1);
}

}  // namespace

TEST_CASE("an entry starts exactly the path it was written for, until it is removed") {
    const ConfigHome home;
    std::string error;
    REQUIRE(set_auto_start("Tidewick", "/opt/Tide wick/tidewick", &error));
    CHECK(read_file(home.entry()) ==
          "[Desktop Entry]\nType=Application\nName=Tidewick\n"
          "Exec=\"/opt/Tide wick/tidewick\"\nX-GNOME-Autostart-enabled=true\n");
    CHECK_FALSE(is_auto_start_enabled("Tidewick"));

    REQUIRE(set_auto_start("Tidewick", get_exe_path(), &error));
    CHECK(is_auto_start_enabled("Tidewick"));
    CHECK_FALSE(is_auto_start_enabled("Other"));
    CHECK(listing(home.autostart()) == std::vector<std::string>{"Tidewick.desktop"});

    REQUIRE(disable_auto_start("Tidewick", &error));
    CHECK_FALSE(fs::exists(home.entry()));
    CHECK_FALSE(is_auto_start_enabled("Tidewick"));
    CHECK(disable_auto_start("Tidewick", &error));
}

TEST_CASE("the path is written by the desktop entry quoting rules") {
    const ConfigHome home;
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/tidewick", "Exec=/usr/bin/tidewick"},
        {"/opt/Tide wick/tw", R"(Exec="/opt/Tide wick/tw")"},
        {"/opt/50%/tw", "Exec=/opt/50%%/tw"},
        {"/opt/it's/tw", R"(Exec="/opt/it's/tw")"},
        {"/opt/a\"b$c`d\\e/tw", R"(Exec="/opt/a\\"b\\$c\\`d\\\\e/tw")"},
        {"/opt/new\nline/tw", R"(Exec="/opt/new\nline/tw")"},
    };
    for (const auto& [path, line] : cases) {
        CAPTURE(path);
        std::string error;
        REQUIRE(set_auto_start("Tidewick", path, &error));
        CHECK(exec_line(read_file(home.entry())) == line);
    }
}

TEST_CASE("a program at an awkward path reads its own entry as enabled") {
    const ConfigHome home;
    const char* folders[] = {"Tide wick", "it's \"quoted\"", "back\\slash $HOME `x` 50%",
                             "semi;colon#(paren)~&|<>*?"};
    for (const char* folder : folders) {
        CAPTURE(folder);
        const fs::path copy = home.dir.path() / folder / "test auto run";
        fs::create_directory(copy.parent_path());
        std::error_code linked;
        fs::create_hard_link(get_exe_path(), copy, linked);
        if (linked) fs::copy_file(get_exe_path(), copy);

        std::string error;
        REQUIRE(set_auto_start("Tidewick", copy.string(), &error));
        CHECK(run(copy, {kAskFlag, "Tidewick"}) == 0);
        CHECK_FALSE(is_auto_start_enabled("Tidewick"));

        REQUIRE(set_auto_start("Tidewick", get_exe_path(), &error));
        CHECK(run(copy, {kAskFlag, "Tidewick"}) == 1);
    }
}

TEST_CASE("an entry that cannot be written or removed is reported, and nothing is left behind") {
    const ConfigHome home;
    std::string error;

    SUBCASE("the autostart folder is a file") {
        std::ofstream(home.autostart()) << "kept";
        CHECK_FALSE(set_auto_start("Tidewick", "/usr/bin/tidewick", &error));
        CHECK(error.find(home.autostart().string()) != std::string::npos);
        CHECK(read_file(home.autostart()) == "kept");
        CHECK(listing(home.dir.path()) == std::vector<std::string>{"autostart"});
    }
    SUBCASE("the entry's name is taken by a folder") {
        fs::create_directories(home.entry() / "kept");
        CHECK_FALSE(set_auto_start("Tidewick", "/usr/bin/tidewick", &error));
        CHECK(error.find(home.entry().string()) != std::string::npos);
        CHECK(listing(home.autostart()) == std::vector<std::string>{"Tidewick.desktop"});
        error.clear();
        CHECK_FALSE(disable_auto_start("Tidewick", &error));
        CHECK(error.find(home.entry().string()) != std::string::npos);
        CHECK(fs::exists(home.entry() / "kept"));
    }
    SUBCASE("the name would leave the folder") {
        CHECK_FALSE(set_auto_start("../Tidewick", "/usr/bin/tidewick", &error));
        CHECK_FALSE(error.empty());
        CHECK(listing(home.dir.path()).empty());
    }
}

TEST_CASE("without a valid XDG_CONFIG_HOME the entry goes to ~/.config/autostart") {
    const TempDir home;
    const ScopedEnv home_env("HOME", home.path().string());
    const std::optional<std::string> values[] = {std::nullopt, std::string("relative/config")};
    for (const auto& value : values) {
        CAPTURE(value.value_or("unset"));
        const ScopedEnv xdg("XDG_CONFIG_HOME", value);
        std::string error;
        REQUIRE(set_auto_start("Tidewick", get_exe_path(), &error));
        CHECK(fs::exists(home.path() / ".config/autostart/Tidewick.desktop"));
        CHECK(is_auto_start_enabled("Tidewick"));
        REQUIRE(disable_auto_start("Tidewick", &error));
    }
}

int main(int argc, char** argv) {
    // A copy of this program asks whether the entry starts it.
    if (argc == 3 && argv[1] == std::string(kAskFlag))
        return is_auto_start_enabled(argv[2]) ? 0 : 1;
    return doctest::Context(argc, argv).run();
}
