// Net::Https::HttpRequest and HttpResponse: one POST as it is sent, and the status line that answered it.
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
    // A POST to url with content type "application/json", carrying the cookie store's cookies; only http
    // and https URLs are accepted and redirects are not followed.
    HttpRequest(const std::string& url, std::shared_ptr<CookieStore> cookies);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // Writes the body (the content length is its size). Without a call the request has no body and a
    // content length of 0.
    void WriteBody(const Bytes& body);
    // Makes the transfer end with a failure (from any thread).
    void Abort() { _aborted.store(true); }
    bool IsAborted() const { return _aborted.load(); }

    // Sets this request on a transfer's handle; the request must outlive the transfer's use of it.
    void Configure(CURL* handle) const;
    const std::string& Url() const { return _url; }

    std::shared_ptr<CookieStore> CookieContainer;
    // Written by the HTTP thread: the response code once headers arrived, how the transfer ended.
    long StatusCode = 0;
    CURLcode Result = CURLE_OK;

private:
    std::string _url;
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
