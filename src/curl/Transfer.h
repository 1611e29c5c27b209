// Curl::Transfer: one libcurl easy handle with its bounds and the hooks its owner overrides.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace Curl {

// Bounds of one transfer, each enforced by libcurl itself; zero leaves a bound off.
struct Limits {
    // Name look-up, TCP and TLS handshakes (off: libcurl's built-in 300 s).
    std::chrono::milliseconds connect{0};
    // The whole transfer in wall time: connecting, the request, the response and its body.
    std::chrono::milliseconds total{0};
    // A stretch in which not one byte arrives; libcurl counts it in whole seconds (rounded up).
    std::chrono::milliseconds stall{0};
    // The most body bytes taken; a longer body ends the transfer with CURLE_FILESIZE_EXCEEDED.
    int64_t maxBodyBytes = 0;
};

class Runner;

// The owner sets what to fetch on Handle() (URL, method, headers, ...) before handing the transfer to a
// Runner. Peers' TLS certificates and host names are verified. The hooks run on the runner's thread.
class Transfer {
public:
    Transfer();  // throws std::runtime_error when libcurl cannot create a handle
    virtual ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    CURL* Handle() const { return _easy; }
    // Before the transfer starts.
    void SetLimits(const Limits& limits);

    // The status of the last HTTP response received; 0 before one or for other schemes.
    long ResponseCode() const;
    // The URL's scheme is http or https.
    bool IsHttp() const;
    // Why a transfer ended with `result`: the reason given to Fail, else libcurl's own words.
    std::string Describe(CURLcode result) const;

protected:
    // Each header line as received, status lines included, without its line end.
    virtual void OnHeaderLine(std::string_view line) { (void)line; }
    // The headers of a response are in (interim 1xx responses are skipped; with redirects followed,
    // once per response of the chain). False refuses it: the transfer ends with CURLE_WRITE_ERROR.
    virtual bool OnResponse(long status) {
        (void)status;
        return true;
    }
    // A piece of the body. False ends the transfer with CURLE_WRITE_ERROR (say why with Fail).
    virtual bool OnBody(std::string_view data) = 0;
    // Polled while the transfer runs (about once a second when nothing arrives): true ends it with
    // CURLE_ABORTED_BY_CALLBACK.
    virtual bool Cancelled() const { return false; }
    // Exactly once per start, after libcurl let go of the handle: how the transfer ended.
    virtual void OnDone(CURLcode result) = 0;

    // Records the reason Describe gives for the failure (the first one recorded stays).
    void Fail(std::string reason);

private:
    friend class Runner;
    static size_t WriteBody(char* data, size_t size, size_t count, void* self);
    static size_t WriteHeader(char* data, size_t size, size_t count, void* self);
    static int Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    // How the runner ends the transfer: maps a cut-off body to CURLE_FILESIZE_EXCEEDED.
    void Finish(CURLcode result);

    CURL* _easy = nullptr;
    int64_t _maxBodyBytes = 0;
    int64_t _bodyBytes = 0;
    bool _tooLarge = false;
    bool _inHeaders = false;  // between a status line and the blank line that ends its headers
    std::string _failure;
    char _errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace Curl
