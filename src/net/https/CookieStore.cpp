// A libcurl share handle that holds the cookies of one HTTP network.
#include "net/https/CookieStore.h"

#include <stdexcept>

namespace Net::Https {

// Wraps one libcurl share handle so that separate requests see the same cookies. Transfers attach
// through Handle(), libcurl calls back into Lock and Unlock around its access to the shared data,
// and Cookies reads the jar through a temporary handle of its own.
CookieStore::CookieStore() {
    _share = curl_share_init();
    if (!_share) throw std::runtime_error("Cannot create a cookie store.");
    curl_share_setopt(_share, CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
    curl_share_setopt(_share, CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
    // The callbacks are static and reach the mutex through this pointer, so the store must stay at
    // one address; copying is deleted.
    curl_share_setopt(_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

CookieStore::~CookieStore() {
    // libcurl refuses to free a share that an easy handle still uses, so transfers must detach
    // first.
    if (_share) curl_share_cleanup(_share);
}

void CookieStore::Lock(CURL*, curl_lock_data, curl_lock_access, void* self) {
    static_cast<CookieStore*>(self)->_lock.lock();
}

void CookieStore::Unlock(CURL*, curl_lock_data, void* self) {
    static_cast<CookieStore*>(self)->_lock.unlock();
}

std::vector<std::string> CookieStore::Cookies() const {
    std::vector<std::string> lines;
    CURL* probe = curl_easy_init();
    if (!probe) return lines;
    curl_easy_setopt(probe, CURLOPT_COOKIEFILE, "");
    curl_easy_setopt(probe, CURLOPT_SHARE, _share);
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(probe, CURLINFO_COOKIELIST, &list) == CURLE_OK)
        for (curl_slist* item = list; item; item = item->next) lines.emplace_back(item->data);
    // The list belongs to this function; its strings were copied into lines above.
    curl_slist_free_all(list);
    curl_easy_cleanup(probe);
    return lines;
}

}  // namespace Net::Https
