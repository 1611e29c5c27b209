// TestSupport::SelfSignedCertificate: a key and a certificate for 127.0.0.1 that no trust store knows.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <stdexcept>

namespace TestSupport {

// Made in memory (no files, no openssl command), valid for an hour; a TLS server built on it is refused
// by any client that checks its peer. Needs OpenSSL::Crypto linked.
class SelfSignedCertificate {
public:
    SelfSignedCertificate() : _key(EVP_EC_gen("P-256")), _certificate(X509_new()) {
        X509_NAME* name = _certificate ? X509_get_subject_name(_certificate) : nullptr;
        bool made =
            _key && name && X509_set_version(_certificate, 2) &&
            ASN1_INTEGER_set(X509_get_serialNumber(_certificate), 1) &&
            X509_gmtime_adj(X509_getm_notBefore(_certificate), 0) &&
            X509_gmtime_adj(X509_getm_notAfter(_certificate), 3600) && X509_set_pubkey(_certificate, _key) &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                       reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0) &&
            X509_set_issuer_name(_certificate, name) && X509_sign(_certificate, _key, EVP_sha256()) > 0;
        if (!made) {
            Free();
            throw std::runtime_error("cannot make a self-signed certificate");
        }
    }
    ~SelfSignedCertificate() { Free(); }
    SelfSignedCertificate(const SelfSignedCertificate&) = delete;
    SelfSignedCertificate& operator=(const SelfSignedCertificate&) = delete;

    // Owned here; a server that keeps them takes references of its own (cpp-httplib's SSLServer does).
    X509* Certificate() const { return _certificate; }
    EVP_PKEY* Key() const { return _key; }

private:
    void Free() {
        X509_free(_certificate);
        EVP_PKEY_free(_key);
        _certificate = nullptr;
        _key = nullptr;
    }

    EVP_PKEY* _key;
    X509* _certificate;
};

}  // namespace TestSupport
