// Net::Https::HttpRequest and HttpResponse: one POST on libcurl and the status line that answered it.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <memory>
#include <string>

#include "net/Bytes.h"
#include "net/https/CookieStore.h"

namespace Net::Https {

class HttpRequest {
public:
    // A POST to url with content type "application/json", carrying the cookie store's cookies; TLS peers are
    // verified and only http and https URLs are accepted.
    HttpRequest(const std::string& url, std::shared_ptr<CookieStore> cookies);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Writes the body (the content length is its size). Without a call the request has no body and a
    // content length of 0.
    void WriteBody(const Bytes& body);
    // Makes the transfer end with a failure (from the worker thread).
    void Abort() { _aborted.store(true); }
    bool IsAborted() const { return _aborted.load(); }

    CURL* Handle() const { return _handle; }
    const std::string& Url() const { return _url; }
    // The response code of the last status line, once headers arrived.
    long ResponseCode() const;

    std::shared_ptr<CookieStore> CookieContainer;
    // How the transfer ended (the worker writes it before reporting).
    CURLcode Result = CURLE_OK;

private:
    std::string _url;
    CURL* _handle = nullptr;
    curl_slist* _headers = nullptr;
    Bytes _body;
    std::atomic<bool> _aborted{false};
};

class HttpResponse {
public:
    explicit HttpResponse(long statusCode) : StatusCode(statusCode) {}
    long StatusCode;
};

}  // namespace Net::Https
