// The content server: its one handler (path checks, ranges, a streaming body), its log records.
#include "app/serve/ContentServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <vector>

#include "app/gameserver/logic/LogText.h"
#include "app/http/BoundedHttpServer.h"
#include "app/serve/ByteRange.h"
#include "app/serve/ServedFile.h"

namespace App {

namespace fs = std::filesystem;

namespace {
constexpr size_t kChunkBytes = 64 * 1024;  // what one answer holds in memory, whatever the file's size
constexpr size_t kLoggedPathBytes = 512;

// Body bytes sent for the request this worker thread is answering (one at a time per thread).
thread_local uint64_t tBodyBytes = 0;

std::string ContentTypeOf(const std::string& path) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {".txt", "text/plain"},        {".html", "text/html"},      {".htm", "text/html"},
        {".css", "text/css"},          {".js", "text/javascript"},  {".json", "application/json"},
        {".xml", "application/xml"},   {".png", "image/png"},       {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},       {".gif", "image/gif"},       {".svg", "image/svg+xml"},
        {".wasm", "application/wasm"}, {".zip", "application/zip"},
    };
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (auto [ext, type] : kTypes)
        if (extension == ext) return type;
    return "application/octet-stream";
}

// Reads the answered span of an open file as httplib asks for it, one chunk at a time.
class FileReader {
public:
    FileReader(ServedFile file, uint64_t first) : _file(std::move(file)), _first(first) {}

    bool Send(size_t offset, size_t length, httplib::DataSink& sink) {
        if (_chunk.empty()) _chunk.resize(kChunkBytes);
        size_t want = std::min(length, _chunk.size());
        ssize_t n;
        do {
            n = ::pread(_file.fd(), _chunk.data(), want, static_cast<off_t>(_first + offset));
        } while (n < 0 && errno == EINTR);
        // The file shrank since its length was announced: cutting the connection tells the client the
        // body is short; padding it would hand over wrong bytes as right.
        if (n <= 0) return false;
        if (!sink.write(_chunk.data(), static_cast<size_t>(n))) return false;
        tBodyBytes += static_cast<uint64_t>(n);
        return true;
    }

private:
    ServedFile _file;
    uint64_t _first;
    std::vector<char> _chunk;
};

// The backlog to listen with: the system's largest (net.core.somaxconn), or SOMAXCONN if it cannot be read.
int ListenBacklog() {
    std::ifstream file("/proc/sys/net/core/somaxconn");
    long value = 0;
    if (file >> value && value > 0) return static_cast<int>(std::min<long>(value, 1 << 30));
    return SOMAXCONN;
}

bool IsPlainMethod(const std::string& method) {
    return std::all_of(method.begin(), method.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}
}  // namespace

std::string FormatRequestRecord(const ContentRequestRecord& r) {
    std::string where = r.remoteAddress.empty() ? "-" : r.remoteAddress + ":" + std::to_string(r.remotePort);
    std::string method = r.method.empty() ? "-" : IsPlainMethod(r.method) ? r.method : Game::Quoted(r.method);
    return where + " " + method + " " + Game::Quoted(r.path, kLoggedPathBytes) + " " +
           std::to_string(r.status) + " " + std::to_string(r.bodyBytes);
}

ContentServer::ContentServer(std::string root, HttpLimits limits) : _root(std::move(root)), _limits(limits) {}

ContentServer::~ContentServer() {
    Stop();
}

bool ContentServer::Start(const std::string& host, int port) {
    if (_listener.running()) {
        _error = "already serving";
        return false;
    }
    if (port < 0 || port > 65535) {
        _error = "not a port: " + std::to_string(port);
        return false;
    }
    std::error_code ec;
    fs::path canonical = fs::canonical(_root, ec);
    if (ec || !fs::is_directory(canonical, ec)) {
        _error = "not a folder: " + _root;
        return false;
    }
    _canonicalRoot = canonical;

    auto server = std::make_unique<BoundedHttpServer>(_limits);
    // Address reuse for quick restarts, but not httplib's default port sharing: a second server on a
    // taken port must fail instead of splitting the requests with the first.
    auto listening = std::make_shared<socket_t>(INVALID_SOCKET);
    server->set_socket_options([listening](socket_t sock) {
        int on = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        *listening = sock;  // the last socket offered is the one that got bound
    });
    // Clients fetch many files in a row; let them keep one connection for all of them.
    server->set_keep_alive_max_count(1000);
    server->set_keep_alive_timeout(2);
    // The handler resolves ranges against the file's size itself; left in place, httplib would apply
    // them a second time to the length the handler announces.
    server->SetRequestSetup([](httplib::Request& request) { request.ranges.clear(); });
    // Every request is answered before routing, so httplib never reads a request body into memory.
    server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        Answer(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
        Log(request, response);
    });
    int bound = port == 0 ? server->bind_to_any_port(host) : (server->bind_to_port(host, port) ? port : -1);
    // httplib listens with a backlog of 5; listening again on the bound socket raises it.
    if (bound <= 0 || ::listen(*listening, ListenBacklog()) != 0) {
        _error = "cannot listen on " + host + ":" + std::to_string(port);
        return false;
    }
    _listener.Run(std::move(server), bound);
    return true;
}

void ContentServer::Stop() {
    _listener.Stop();
}

void ContentServer::Answer(const httplib::Request& request, httplib::Response& response) const {
    tBodyBytes = 0;
    bool head = request.method == "HEAD";
    if (request.method != "GET" && !head) {
        // Answered before any body is read (the server refuses one over its cap unread).
        response.status = 405;
        response.set_header("Allow", "GET, HEAD");
        return;
    }
    std::optional<ServedFile> file = OpenServedFile(_canonicalRoot, request.path);
    if (!file) {
        response.status = 404;
        return;
    }
    uint64_t size = file->size();
    httplib::Ranges ranges;
    // httplib has already answered 416 to a Range header it cannot parse.
    if (request.has_header("Range"))
        httplib::detail::parse_range_header(request.get_header_value("Range"), ranges);
    ByteSpan span = ResolveByteRange(ranges, size);
    response.set_header("Accept-Ranges", "bytes");
    if (span.kind == ByteSpan::Kind::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(size));
        return;
    }
    response.status = span.kind == ByteSpan::Kind::Part ? 206 : 200;
    if (span.kind == ByteSpan::Kind::Part)
        response.set_header("Content-Range", "bytes " + std::to_string(span.first) + "-" +
                                                 std::to_string(span.first + span.length - 1) + "/" +
                                                 std::to_string(size));
    std::string type = ContentTypeOf(request.path);
    if (span.length == 0) {
        response.set_content("", type);
        return;
    }
    auto reader = std::make_shared<FileReader>(std::move(*file), span.first);
    response.set_content_provider(span.length, type,
                                  [reader](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return reader->Send(offset, length, sink);
                                  });
}

void ContentServer::Log(const httplib::Request& request, const httplib::Response& response) const {
    uint64_t sent = tBodyBytes + (request.method == "HEAD" ? 0 : response.body.size());
    tBodyBytes = 0;
    if (!_logger) return;
    _logger(ContentRequestRecord{request.remote_addr, request.remote_port, request.method, request.path,
                                 response.status, sent});
}

}  // namespace App
