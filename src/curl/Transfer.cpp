// A transfer's easy handle: its callbacks, bounds and the account of how it ended.
#include "curl/Transfer.h"

#include <strings.h>

#include <algorithm>
#include <stdexcept>

#include "curl/GlobalInit.h"

namespace Curl {

// Wraps one libcurl easy handle and turns its C callbacks into the virtual hooks of a derived
// class. libcurl keeps `this` as the callbacks' data, so the object must stay at one address while
// the handle lives. Header lines pass through WriteHeader, which finds where a response's headers
// end, and body pieces through WriteBody, which counts them against the cap, while Progress asks
// whether to cancel. Finish then hands the final code to OnDone, and Describe can put it into
// words.
Transfer::Transfer() {
    EnsureGlobalInit();
    _easy = curl_easy_init();
    if (!_easy) throw std::runtime_error("Cannot create a transfer.");
    curl_easy_setopt(_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(_easy, CURLOPT_ERRORBUFFER, _errorBuffer);
    curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(_easy, CURLOPT_WRITEFUNCTION, &Transfer::WriteBody);
    curl_easy_setopt(_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(_easy, CURLOPT_HEADERFUNCTION, &Transfer::WriteHeader);
    curl_easy_setopt(_easy, CURLOPT_HEADERDATA, this);
    // libcurl leaves progress calls off by default; without this, Progress would not run and
    // Cancelled would go unasked.
    curl_easy_setopt(_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(_easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
    curl_easy_setopt(_easy, CURLOPT_XFERINFODATA, this);
}

Transfer::~Transfer() {
    curl_easy_cleanup(_easy);
}

void Transfer::SetLimits(const Limits& limits) {
    using std::chrono::milliseconds;
    curl_easy_setopt(_easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(limits.connect, milliseconds(0)).count()));
    curl_easy_setopt(_easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(limits.total, milliseconds(0)).count()));
    // Rounds up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2, and 1 ms gives 1 rather
    // than 0, which would turn the bound off.
    long stallSeconds =
        limits.stall > milliseconds(0) ? static_cast<long>((limits.stall.count() + 999) / 1000) : 0;
    curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_LIMIT, stallSeconds > 0 ? 1L : 0L);
    curl_easy_setopt(_easy, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    _maxBodyBytes = std::max<int64_t>(limits.maxBodyBytes, 0);
    // Refuses at once a body whose announced length is too long; a body of unknown length is counted.
    curl_easy_setopt(_easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(_maxBodyBytes));
}

long Transfer::ResponseCode() const {
    long code = 0;
    curl_easy_getinfo(_easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
}

bool Transfer::IsHttp() const {
    char* scheme = nullptr;
    curl_easy_getinfo(_easy, CURLINFO_SCHEME, &scheme);
    return scheme && (strcasecmp(scheme, "http") == 0 || strcasecmp(scheme, "https") == 0);
}

std::string Transfer::Describe(CURLcode result) const {
    if (!_failure.empty()) return _failure;
    // Empty when libcurl recorded no details, which leaves the generic text for the code.
    if (_errorBuffer[0]) return _errorBuffer;
    return curl_easy_strerror(result);
}

void Transfer::Fail(std::string reason) {
    if (_failure.empty()) _failure = std::move(reason);
}

void Transfer::Finish(CURLcode result) {
    // WriteBody stops an oversized body by returning 0, which libcurl reports as a write error.
    // Any other result, such as a cancellation, keeps its own code.
    if (_tooLarge && result == CURLE_WRITE_ERROR) result = CURLE_FILESIZE_EXCEEDED;
    OnDone(result);
}

size_t Transfer::WriteBody(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    size_t length = size * count;
    // Compares with the room left instead of adding to the count: with a cap of 100 and 90 bytes
    // taken, a piece of 10 passes, while one of 11 is refused whole, before OnBody sees it.
    if (t._maxBodyBytes > 0 && static_cast<int64_t>(length) > t._maxBodyBytes - t._bodyBytes) {
        t._tooLarge = true;
        t.Fail("the body is longer than " + std::to_string(t._maxBodyBytes) + " bytes");
        return 0;
    }
    t._bodyBytes += static_cast<int64_t>(length);
    return t.OnBody(std::string_view(data, length)) ? length : 0;
}

size_t Transfer::WriteHeader(char* data, size_t size, size_t count, void* self) {
    auto& t = *static_cast<Transfer*>(self);
    size_t length = size * count;
    std::string_view line(data, length);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    t.OnHeaderLine(line);
    if (line.starts_with("HTTP/")) t._inHeaders = true;
    // Returns the full length, line end included, because libcurl takes any other count as a
    // failure.
    if (!line.empty() || !t._inHeaders) return length;
    // The blank line after a status line's headers (not after trailers) ends a response's headers.
    t._inHeaders = false;
    long status = t.ResponseCode();
    if (status >= 100 && status < 200) return length;  // an interim response: the final one follows
    return t.OnResponse(status) ? length : 0;
}

int Transfer::Progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Transfer*>(self)->Cancelled() ? 1 : 0;
}

}  // namespace Curl
