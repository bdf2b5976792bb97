/*
 * Builds and checks two kinds of request signature on top of one hex digest helper. For the first,
 * the signed headers and the key become one text whose MD5 is compared with the header sent; for
 * the second, the form body is split into fields whose values are hashed with SHA-1. The functions
 * share no state. The digest check does not judge the age of the client's time, which is the
 * separate call IsFreshClientTime.
 */
#include "service/auth.h"

#include <cctype>
#include <set>

#include <openssl/evp.h>

#include "service/protocol.h"

namespace talvo::service {
namespace {

std::string DigestHex(const EVP_MD* md, std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(data.data(), data.size(), digest, &length, md, nullptr);
  return HexLower(std::string_view(reinterpret_cast<const char*>(digest), length));
}

// The bytes go in as received, without JSON escaping: the text is hashed, not parsed, and an
// escape would change the digest.
void AppendMember(std::string& text, std::string_view name, std::string_view value) {
  text.append("\"").append(name).append("\":\"").append(value).append("\",");
}

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts keep bytes from 0x80 up from reaching tolower as negative values, which would be
    // undefined.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string HexLower(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0f]);
  }
  return out;
}

std::string Md5Hex(std::string_view data) { return DigestHex(EVP_md5(), data); }
std::string Sha1Hex(std::string_view data) { return DigestHex(EVP_sha1(), data); }

std::string RequestDigestText(const HttpRequest& request, std::string_view signing_key) {
  std::string text = "{";
  for (std::string_view name : protocol::kSignedHeaders) {
    AppendMember(text, name, request.Header(std::string(name)));
  }
  AppendMember(text, protocol::kHeaderAppKey, signing_key);
  // Every member ends in a comma, so the last one turns into the closing brace: {"a":"1", becomes
  // {"a":"1"}.
  text.back() = '}';
  return text;
}

bool CheckRequestDigest(const HttpRequest& request, std::string_view signing_key) {
  const std::string sent = request.Header(std::string(protocol::kHeaderAuthorization));
  return !sent.empty() && EqualsIgnoreCase(sent, Md5Hex(RequestDigestText(request, signing_key)));
}

bool IsFreshClientTime(std::string_view client_time, std::int64_t now_ms) {
  // Eighteen digits stay well inside 64 bits.
  if (client_time.empty() || client_time.size() > 18) return false;
  std::int64_t sent = 0;
  for (char c : client_time) {
    if (c < '0' || c > '9') return false;
    sent = sent * 10 + (c - '0');
  }
  // Taking the smaller from the larger gives the distance both ways: sent 1000 and now_ms 4000
  // make 3000.
  const std::int64_t skew = sent > now_ms ? sent - now_ms : now_ms - sent;
  return skew <= protocol::kMaxClockSkewMs;
}

LegacyForm ParseLegacyForm(std::string_view body) {
  LegacyForm form;
  while (!body.empty()) {
    const std::size_t amp = body.find('&');
    std::string_view item = body.substr(0, amp);
    // Without a further "&" the item above took the whole rest, and the empty view ends the loop.
    body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
    if (item.empty()) continue;
    const std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      form[std::string(item)] = "";
    } else {
      // A repeated key keeps its last value: "a=1&b=x=y&a=2" gives a the value 2 and b the value
      // x=y.
      form[std::string(item.substr(0, eq))] = std::string(item.substr(eq + 1));
    }
  }
  return form;
}

std::string LegacySignature(const LegacyForm& form, std::string_view secret) {
  // The set both sorts and drops duplicates, the secret among them: secret "k" with the values z,
  // c and z hashes "ckz".
  std::set<std::string> values{std::string(secret)};
  for (const auto& [key, value] : form) {
    if (key != protocol::kFormSignature) values.insert(value);
  }
  std::string joined;
  for (const auto& value : values) joined += value;
  return Sha1Hex(joined);
}

bool CheckLegacySignature(const LegacyForm& form, std::string_view secret) {
  auto it = form.find(std::string(protocol::kFormSignature));
  return it != form.end() && EqualsIgnoreCase(it->second, LegacySignature(form, secret));
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // Four characters decode to three bytes, and EVP_DecodeBlock writes the padding's bytes too, so
  // the buffer needs the full size.
  std::string out(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  // EVP_DecodeBlock counts the padding as zero bytes; drop them.
  std::size_t size = static_cast<std::size_t>(length);
  // "QQ==" comes back as three bytes; each "=" takes one off, which leaves the single byte "A".
  if (!text.empty() && text.back() == '=') --size;
  if (text.size() > 1 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

}  // namespace talvo::service
