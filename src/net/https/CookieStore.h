// Net::Https::CookieStore: the cookie jar shared by every request of one HTTP network.
#pragma once

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

namespace Net::Https {

class CookieStore {
public:
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    CURLSH* Handle() const { return _share; }
    // The cookies held, one line each in the Netscape cookie-file format.
    std::vector<std::string> Cookies() const;

private:
    static void Lock(CURL*, curl_lock_data, curl_lock_access, void* self);
    static void Unlock(CURL*, curl_lock_data, void* self);

    CURLSH* _share = nullptr;
    std::mutex _lock;
};

}  // namespace Net::Https
