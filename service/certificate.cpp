/*
 * Makes a P-256 key and a certificate signed with that same key, and writes both as PEM files
 * unless both are already there. The certificate is built in memory first, so a failure up to the
 * signing leaves the folder untouched; then each file is written under a temporary name and
 * renamed into place. Check turns a failed step into an exception, and the owning pointers free
 * the OpenSSL objects on the way out.
 */
#include "service/certificate.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace talvo::service {
namespace {

// 315,360,000 seconds, counted from the moment of making; leap days are not added.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;
constexpr const char* kSubjectName = "talvo.example";
constexpr const char* kSubjectAltNames =
    "DNS:talvo.example,DNS:*.talvo.example,DNS:localhost,IP:127.0.0.1";

struct PkeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct X509Free { void operator()(X509* p) const { X509_free(p); } };
struct BnFree { void operator()(BIGNUM* p) const { BN_free(p); } };
struct FileClose { void operator()(FILE* f) const { std::fclose(f); } };

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("certificate: ") + what);
}

void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is its own issuer, so it stands in both places. The "hash" key identifier is
  // computed from its public key, which must therefore be set before.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "extension");
  const int added = X509_add_ext(cert, ext, -1);
  // X509_add_ext stores a copy, so ours is freed in either case, before the check can throw.
  X509_EXTENSION_free(ext);
  Check(added == 1, "add extension");
}

std::unique_ptr<FILE, FileClose> OpenForWrite(const std::filesystem::path& path, mode_t mode) {
  // The mode is given at creation instead of by a later chmod, so a newly created key file is at
  // no moment open to others.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  Check(fd >= 0, "open output file");
  FILE* file = ::fdopen(fd, "w");
  // fdopen takes over the descriptor only when it succeeds; otherwise it must be closed before
  // Check throws.
  if (file == nullptr) ::close(fd);
  Check(file != nullptr, "open output stream");
  return std::unique_ptr<FILE, FileClose>(file);
}

void MakeCertificate(const CertificateFiles& files) {
  std::unique_ptr<EVP_PKEY, PkeyFree> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  Check(key != nullptr, "key generation");

  std::unique_ptr<X509, X509Free> cert(X509_new());
  Check(cert != nullptr, "new certificate");
  // The version field counts from zero: 2 means X.509 v3, which extensions require.
  X509_set_version(cert.get(), 2);
  unsigned char serial_bytes[16];
  Check(RAND_bytes(serial_bytes, sizeof serial_bytes) == 1, "serial");
  // With the top bit clear the serial fits its 16 bytes in DER; a set bit would add a leading zero
  // byte.
  serial_bytes[0] &= 0x7f;
  std::unique_ptr<BIGNUM, BnFree> serial(BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr));
  Check(serial != nullptr && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert.get())),
        "serial number");
  // Starts an hour back, so a client whose clock runs a little behind still accepts it.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds);
  Check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");

  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Talvo local service"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(kSubjectName), -1, -1, 0);
  // The name is copied, so both entries must be in it by now.
  Check(X509_set_issuer_name(cert.get(), name) == 1, "issuer");

  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  AddExtension(cert.get(), NID_subject_alt_name, kSubjectAltNames);
  // The signature covers everything set above; a change after this point would make it invalid.
  Check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signing");

  // Key first: a certificate without its key would be taken as complete on the next start.
  const auto key_tmp = std::filesystem::path(files.key_pem).concat(".tmp");
  const auto cert_tmp = std::filesystem::path(files.cert_pem).concat(".tmp");
  {
    // The block closes the stream, and so flushes its buffer, before the file is renamed.
    auto out = OpenForWrite(key_tmp, 0600);
    Check(PEM_write_PrivateKey(out.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1,
          "write key");
  }
  {
    auto out = OpenForWrite(cert_tmp, 0644);
    Check(PEM_write_X509(out.get(), cert.get()) == 1, "write certificate");
  }
  std::filesystem::rename(key_tmp, files.key_pem);
  std::filesystem::rename(cert_tmp, files.cert_pem);
}

}  // namespace

CertificateFiles EnsureCertificate(const std::filesystem::path& data_dir) {
  CertificateFiles files{data_dir / "cert.pem", data_dir / "key.pem"};
  // If one file is missing both are made anew, since a new certificate would not match an old key.
  if (!std::filesystem::exists(files.cert_pem) || !std::filesystem::exists(files.key_pem)) {
    MakeCertificate(files);
  }
  return files;
}

}  // namespace talvo::service
