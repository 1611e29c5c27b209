// Setting up one POST on a libcurl easy handle.
#include "net/https/HttpRequest.h"

#include <stdexcept>

namespace Net::Https {

HttpRequest::HttpRequest(const std::string& url, std::shared_ptr<CookieStore> cookies)
    : CookieContainer(std::move(cookies)), _url(url) {
    _handle = curl_easy_init();
    if (!_handle) throw std::runtime_error("Cannot create an HTTP request.");
    _headers = curl_slist_append(_headers, "Content-Type: application/json");
    // No "Expect: 100-continue" round trip before larger bodies.
    _headers = curl_slist_append(_headers, "Expect:");
    curl_easy_setopt(_handle, CURLOPT_URL, _url.c_str());
    // Without a body the request still says "Content-Length: 0": some servers (cpp-httplib among them)
    // otherwise read a POST body until the connection closes.
    curl_easy_setopt(_handle, CURLOPT_POST, 1L);
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDS, "");
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(_handle, CURLOPT_HTTPHEADER, _headers);
    curl_easy_setopt(_handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(_handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(_handle, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(_handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_handle, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on
    if (CookieContainer) curl_easy_setopt(_handle, CURLOPT_SHARE, CookieContainer->Handle());
}

HttpRequest::~HttpRequest() {
    if (_handle) curl_easy_cleanup(_handle);
    if (_headers) curl_slist_free_all(_headers);
}

void HttpRequest::WriteBody(const Bytes& body) {
    _body = body;
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDS,
                     _body.empty() ? "" : reinterpret_cast<const char*>(_body.data()));
    curl_easy_setopt(_handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(_body.size()));
}

long HttpRequest::ResponseCode() const {
    long code = 0;
    curl_easy_getinfo(_handle, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

}  // namespace Net::Https
