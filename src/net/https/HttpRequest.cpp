// Setting up one POST on a libcurl easy handle.
#include "net/https/HttpRequest.h"

#include <stdexcept>

namespace Net::Https {

HttpRequest::HttpRequest(const std::string& url, std::shared_ptr<CookieStore> cookies)
    : CookieContainer(std::move(cookies)), _url(url) {
    _headers = curl_slist_append(_headers, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip before larger bodies.
    if (_headers) _headers = curl_slist_append(_headers, "Expect:");
    if (!_headers) throw std::runtime_error("Cannot create an HTTP request.");
}

HttpRequest::~HttpRequest() {
    curl_slist_free_all(_headers);
}

void HttpRequest::WriteBody(const Bytes& body) {
    _body = body;
}

void HttpRequest::Configure(CURL* handle) const {
    curl_easy_setopt(handle, CURLOPT_URL, _url.c_str());
    // Without a body the request still says "Content-Length: 0": some servers (cpp-httplib among them)
    // otherwise read a POST body until the connection closes.
    curl_easy_setopt(handle, CURLOPT_POST, 1L);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS,
                     _body.empty() ? "" : reinterpret_cast<const char*>(_body.data()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, _headers);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on
    if (CookieContainer) curl_easy_setopt(handle, CURLOPT_SHARE, CookieContainer->Handle());
}

}  // namespace Net::Https
