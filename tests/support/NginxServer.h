// A real nginx serving a folder on 127.0.0.1 for tests and benchmarks: a generated configuration in a
// temporary prefix, run in the foreground as a child process on a free port, stopped with the object.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace TestSupport {

// Runs one nginx child per object and takes it through its whole life. The constructor makes a
// private folder, then repeats the steps of picking a port, writing the configuration and forking
// until a connection is accepted or five attempts are used up. Configuration, logs and temporary
// files all live in that folder, and the request methods simply reread the access log from it. The
// process id and the running flag are the shared state: starting sets them, and stopping or an
// early exit of the child resets the id. The destructor stops the child before it deletes the
// folder.
class NginxServer {
public:
    static constexpr const char* kBinary = "/usr/sbin/nginx";

    // Serves `root`; `locations` is put inside the server block as it stands (extra location blocks).
    // Check ok() before use: false when nginx is missing or never accepted a connection.
    explicit NginxServer(std::string root, std::string locations = "") : _root(std::move(root)) {
        namespace fs = std::filesystem;
        // mkdtemp replaces the six X's in place, so the string must be writable and afterwards
        // holds the real folder name.
        std::string pattern = (fs::temp_directory_path() / "vantra-nginx-XXXXXX").string();
        // Leaves the prefix empty and the process id at -1, so ok() is false and the destructor
        // has nothing to stop or remove.
        if (!mkdtemp(pattern.data())) return;
        _prefix = pattern;
        // nginx creates the last level of its temporary paths itself, but not their parent, so
        // that has to exist before the start.
        fs::create_directories(fs::path(_prefix) / "temp");
        // A port another process takes between our probe and nginx's bind fails the start: try again.
        for (int attempt = 0; attempt < 5 && !_running; ++attempt) {
            // The port is part of the configuration, so each attempt picks a new one and writes
            // the file again. A failed probe (0) also uses up an attempt.
            port = FreePort();
            if (port == 0) continue;
            WriteConfig(locations);
            Start();
        }
    }
    ~NginxServer() {
        Stop();
        if (!_prefix.empty()) std::filesystem::remove_all(_prefix);
    }
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    bool ok() const { return _running; }
    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    // Each request nginx has logged so far: "<uri> <status>".
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::ifstream in(_prefix + "/access.log");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Only the text before the first space is searched: the line "/a/x.txt 200 12 3 1" counts for
    // "x.txt" but not for "200". A line counts once however often the part occurs in it, and an
    // empty part counts every line.
    size_t CountRequests(const std::string& uriPart) const {
        size_t n = 0;
        for (const auto& line : Requests())
            n += line.substr(0, line.find(' ')).find(uriPart) != std::string::npos;
        return n;
    }
    // Works while nginx runs: it opens its logs for appending, so the next entry lands at the new
    // end of the file.
    void ClearLog() const { std::ofstream(_prefix + "/access.log", std::ios::trunc); }
    std::string ErrorLog() const {
        std::ifstream in(_prefix + "/error.log");
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    int port = 0;

private:
    // Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. The
    // socket is closed before nginx starts, so the port is only probably still free. Returns 0 on
    // failure.
    static int FreePort() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return 0;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        int found = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) == 0)
            found = ntohs(addr.sin_port);
        ::close(fd);
        return found;
    }

    void WriteConfig(const std::string& locations) const {
        const std::string t = _prefix + "/temp/";
        std::ofstream conf(_prefix + "/nginx.conf", std::ios::trunc);
        // Without daemon and master mode the forked child is itself the server, so its id is the
        // one to signal and to wait for.
        conf << "daemon off;\nmaster_process off;\nworker_processes 1;\n"
             << "error_log " << _prefix << "/error.log warn;\npid " << _prefix << "/nginx.pid;\n"
             << "events { worker_connections 256; }\n"
             << "http {\n"
             << "  log_format plain '$request_uri $status $body_bytes_sent $connection "
                "$connection_requests';\n"
             << "  access_log " << _prefix << "/access.log plain;\n"
             << "  client_body_temp_path " << t << "body;\n  proxy_temp_path " << t << "proxy;\n"
             << "  fastcgi_temp_path " << t << "fastcgi;\n  uwsgi_temp_path " << t << "uwsgi;\n"
             << "  scgi_temp_path " << t << "scgi;\n"
             << "  default_type application/octet-stream;\n  sendfile on;\n"
             << "  keepalive_requests 1000000;\n  keepalive_timeout 60s;\n"
             << "  server {\n    listen 127.0.0.1:" << port << ";\n    root " << _root << ";\n"
             << locations << "\n  }\n}\n";
    }

    void Start() {
        // The paths are built before the fork, so the child has only system calls left to make
        // before it becomes nginx.
        std::string conf = _prefix + "/nginx.conf";
        std::string errors = _prefix + "/error.log";
        std::string output = _prefix + "/output.txt";
        _pid = ::fork();
        if (_pid == 0) {
            int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::dup2(fd, 2);
            }
            ::execl(kBinary, kBinary, "-p", _prefix.c_str(), "-e", errors.c_str(), "-c", conf.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (_pid < 0) return;
        // Ready once it accepts a connection; bounded at 5 s.
        for (int i = 0; i < 500; ++i) {
            // Checked before connecting: if our nginx has died because another process holds the
            // port, that process would accept the connection and pass for ours. This also catches
            // a failed exec, which exits with 127.
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                // The child is reaped and its id may be reused, so it is forgotten and Stop() will
                // not signal it.
                _pid = -1;
                return;
            }
            if (Accepts()) {
                _running = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Still not accepting after 500 waits of 10 ms: the child is ended here so that the next
        // attempt does not leave it behind.
        Stop();
    }

    bool Accepts() const {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return false;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    void Stop() {
        // The guard matters beyond saving work: kill() with -1 would signal every process the user
        // may signal.
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        // Gives nginx about 5 s to end on SIGTERM. After that SIGKILL cannot be ignored, so the
        // blocking wait that follows it returns and leaves no zombie.
        for (int i = 0; i < 500; ++i) {
            if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
                _pid = -1;
                _running = false;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(_pid, SIGKILL);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
        _running = false;
    }

    // Copied into the configuration without quotes. Pass an absolute path, since nginx resolves a
    // relative one against the prefix.
    std::string _root;
    std::string _prefix;
    pid_t _pid = -1;
    bool _running = false;
};

}  // namespace TestSupport
