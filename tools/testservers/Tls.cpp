/*
 * Creates a self-signed certificate and its key in memory and hands both out as PEM text.
 * localIdentity() builds them on first use and returns the same pair for the rest of the process,
 * so a certificate saved by writeCertFile() matches what the servers present.
 */
#include "tools/testservers/Tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace testservers {

namespace {

std::string bioText(BIO* bio) {
    char* data = nullptr;
    // The pointer refers to memory inside the BIO, so the text is copied before the caller frees
    // it.
    long len = BIO_get_mem_data(bio, &data);
    return std::string(data, static_cast<size_t>(len));
}

void addExt(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Subject and issuer are the same certificate, as it signs itself.
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) throw std::runtime_error("x509 extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

TlsIdentity makeIdentity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key) throw std::runtime_error("key generation");
    X509* cert = X509_new();
    // Versions count from zero: 2 means X.509 v3, which extensions require.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Starting an hour in the past tolerates a clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 365);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert, name);
    addExt(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExt(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExt(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    // Hashes the public key, so X509_set_pubkey() has to come earlier.
    addExt(cert, NID_subject_key_identifier, "hash");
    // The signature covers the fields and extensions above, so they must be complete by now.
    X509_sign(cert, key, EVP_sha256());

    TlsIdentity id;
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, cert);
    id.certPem = bioText(b);
    BIO_free(b);
    b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, key, nullptr, nullptr, 0, nullptr, nullptr);
    id.keyPem = bioText(b);
    BIO_free(b);
    X509_free(cert);
    EVP_PKEY_free(key);
    return id;
}

}  // namespace

bool TlsIdentity::writeCertFile(const std::string& path) const {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(certPem.data(), 1, certPem.size(), f) == certPem.size();
    // fclose() comes first so that the file is closed even after a short write, and its result
    // reveals a failed flush.
    return fclose(f) == 0 && ok;
}

const TlsIdentity& localIdentity() {
    static const TlsIdentity id = makeIdentity();
    return id;
}

}  // namespace testservers
