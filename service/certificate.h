// The service's own TLS identity: a self-signed certificate for every talvo.example host,
// made once per data folder.
#pragma once

#include <filesystem>

namespace talvo::service {

struct CertificateFiles {
  std::filesystem::path cert_pem;  // DIR/cert.pem, what clients trust
  std::filesystem::path key_pem;   // DIR/key.pem, readable by the owner only
};

// Returns the paths of DIR/cert.pem and DIR/key.pem, making a new key and certificate when
// either file is missing. Throws std::runtime_error when they cannot be made or written.
CertificateFiles EnsureCertificate(const std::filesystem::path& data_dir);

}  // namespace talvo::service
