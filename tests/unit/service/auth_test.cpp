// The two request signatures, against digests made by an independent tool.
#include <gtest/gtest.h>

#include "service/auth.h"
#include "service/protocol.h"

namespace talvo::service {
namespace {

// The X-Authorization value is the digest of the signed headers under kAppSigningKey, so changing
// a signed value here calls for a new digest. Each call builds a fresh request, which lets a test
// alter its own freely.
HttpRequest SignedRequest() {
  HttpRequest request;
  request.headers = {
      {"content-type", "application/json; charset=utf-8"},  // names arrive in any case
      {"X-Requested-With", "XMLHttpRequest"},
      {"X-Vnum", "4.0.1"},
      {"X-Channel", "qelm"},
      {"X-Device", "Windows"},
      {"X-Udid", "3f2c1e4a-0b7d-4c9e-8a61-5d2f7b9c0e13"},
      {"X-Client-Time", "1700000000000"},
      {"X-Pub-Key", "PHP"},
      {"X-Signature", "PHP"},
      {"X-BundleId", "pc.kestrune.talvo"},
      {"X-SoftVersion", "87"},
      {"X-AccessToken", "null"},
      {"X-Equipment", "Microsoft"},
      {"X-Authorization", "3cbe91cce6956d0679ee97c409b2a352"},
  };
  return request;
}

TEST(RequestDigest, AcceptsTheClientsDigestInEitherCase) {
  HttpRequest request = SignedRequest();
  // The digest is compared by itself first: if this fails the signed text is wrong, and if only
  // the next check fails the comparison is.
  EXPECT_EQ(Md5Hex(RequestDigestText(request, protocol::kAppSigningKey)),
            "3cbe91cce6956d0679ee97c409b2a352");
  EXPECT_TRUE(CheckRequestDigest(request, protocol::kAppSigningKey));
  request.headers["X-Authorization"] = "3CBE91CCE6956D0679EE97C409B2A352";
  EXPECT_TRUE(CheckRequestDigest(request, protocol::kAppSigningKey));
}

TEST(RequestDigest, RefusesAnyChangeOfASignedValueOrTheKey) {
  // The headers are intact here and only the key differs.
  EXPECT_FALSE(CheckRequestDigest(SignedRequest(), "Tv7kQ2xS"));
  for (const char* header : {"Content-Type", "X-Udid", "X-Client-Time", "X-AccessToken"}) {
    HttpRequest request = SignedRequest();
    // One added letter changes the value while X-Authorization keeps the digest of the old one, so
    // the two no longer agree.
    request.headers[header] += "x";
    EXPECT_FALSE(CheckRequestDigest(request, protocol::kAppSigningKey)) << header;
  }
  HttpRequest missing = SignedRequest();
  // A request without a digest is refused like one with a wrong digest.
  missing.headers.erase("X-Authorization");
  EXPECT_FALSE(CheckRequestDigest(missing, protocol::kAppSigningKey));
  // "X-Equipment" is sent but not signed.
  HttpRequest unsigned_header = SignedRequest();
  unsigned_header.headers["X-Equipment"] = "Other";
  EXPECT_TRUE(CheckRequestDigest(unsigned_header, protocol::kAppSigningKey));
}

// The signature was made over these values, so a new value needs a new signature. The space in
// Windows 7 stands as it is, with no percent-encoding.
constexpr const char* kSearchBody =
    "device_model=TWljcm9zb2Z0&method=SearchRuzerazo&platform=windows&"
    "request=eyJyb29tX25vIjoiODAwMSJ9&screen=&signature=32133f2a3c7f986a9399624697d7f3490eb8b116&"
    "soft_version=80&sys_version=Windows 7&timespan=133500000000000";

TEST(LegacySignature, AcceptsTheClientsFormAndRefusesChanges) {
  const LegacyForm form = ParseLegacyForm(kSearchBody);
  EXPECT_EQ(form.at("screen"), "");
  EXPECT_EQ(form.at("sys_version"), "Windows 7");
  EXPECT_TRUE(CheckLegacySignature(form, protocol::kLegacySigningSecret));
  EXPECT_FALSE(CheckLegacySignature(form, "00000000000000000000000000000000"));

  LegacyForm changed = form;
  // This differs from the signed request value in a single character.
  changed["request"] = "eyJyb29tX25vIjoiODAwMiJ9";
  EXPECT_FALSE(CheckLegacySignature(changed, protocol::kLegacySigningSecret));
  LegacyForm unsigned_form = form;
  unsigned_form.erase("signature");
  EXPECT_FALSE(CheckLegacySignature(unsigned_form, protocol::kLegacySigningSecret));
}

// Keys, order and repeats do not enter the signature: a form whose values make up the same set
// passes with the same signature.
TEST(LegacySignature, DependsOnTheSetOfValuesOnly) {
  const LegacyForm form = ParseLegacyForm(kSearchBody);
  LegacyForm swapped = form;
  // Both values stay in the form but under each other's key, so the set of values is unchanged.
  std::swap(swapped["platform"], swapped["method"]);
  EXPECT_TRUE(CheckLegacySignature(swapped, protocol::kLegacySigningSecret));
  LegacyForm repeated = form;
  repeated["screen"] = "80";  // the value of soft_version once more
  EXPECT_TRUE(CheckLegacySignature(repeated, protocol::kLegacySigningSecret));
}

TEST(LegacyForm, KeepsBase64CharactersAndSplitsAtTheFirstEquals) {
  // Only the first equals sign splits a pair, so request keeps its == padding and x reads a=b. A
  // plus stays a plus and does not become a space. A key with no equals sign gets an empty value,
  // and the gap between the two ampersands adds no entry, which leaves four.
  const LegacyForm form = ParseLegacyForm("request=+/+/ab==&empty=&flag&&x=a=b");
  EXPECT_EQ(form.at("request"), "+/+/ab==");
  EXPECT_EQ(form.at("empty"), "");
  EXPECT_EQ(form.at("flag"), "");
  EXPECT_EQ(form.at("x"), "a=b");
  EXPECT_EQ(form.size(), 4u);
}

TEST(Base64, DecodesPaddedTextAndRefusesBrokenText) {
  EXPECT_EQ(Base64Decode("eyJyb29tX25vIjoiODAwMSJ9"), std::string(R"({"room_no":"8001"})"));
  EXPECT_EQ(Base64Decode("YWI="), std::string("ab"));
  // The result is raw bytes, not text: these three are not valid UTF-8, and the input uses both +
  // and / of the alphabet.
  EXPECT_EQ(Base64Decode("+/+/"), std::string("\xfb\xff\xbf"));
  EXPECT_EQ(Base64Decode(""), std::string());
  // The same letters with their padding decode to ab above; without it they are refused, not
  // completed.
  EXPECT_EQ(Base64Decode("YWI"), std::nullopt);
  EXPECT_EQ(Base64Decode("Y*I="), std::nullopt);
}

// The request digest above rests on Md5Hex, so when both tests fail, start here.
TEST(Digests, MeetTheStandardVectors) {
  EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
}  // namespace talvo::service
