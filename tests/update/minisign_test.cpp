// The verifier against signatures made by Debian's minisign.
#include "update/minisign.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "support/release_signing.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"
#include "util/crypto.h"
#include "util/unique_fd.h"

namespace {

struct Signed {
  support::TempDir dir;
  support::SigningKey key = support::make_signing_key(dir.path(), "release");
  std::filesystem::path file = dir.path() / "orvalune";
  std::string content = std::string(300'000, 'x') + "tail";

  Signed() { EXPECT_TRUE(util::write_file_atomic(file, content)); }

  util::Status verify(const std::string& signature, const std::string& version = "1.7.23",
                      const std::string& public_key = "") {
    auto verifier = update::ReleaseVerifier::create(public_key.empty() ? key.public_base64 : public_key,
                                                    signature, version);
    if (!verifier) return std::move(verifier).take_error();
    // Fed in uneven pieces, as a download delivers them.
    for (std::size_t at = 0; at < content.size(); at += 7919) {
      verifier->update(std::string_view(content).substr(at, 7919));
    }
    util::UniqueFd opened(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return verifier->finish(opened.get());
  }
};

}  // namespace

TEST(ReleaseVerifier, AcceptsPrehashedAndLegacySignaturesOfTheSigningTool) {
  Signed s;
  for (bool legacy : {false, true}) {
    auto signature =
        support::sign_release(s.key, s.file, "timestamp:1700000000\tfile:orvalune\tversion:1.7.23", legacy);
    EXPECT_EQ(update::parse_signature(signature)->prehashed, !legacy);
    auto verified = s.verify(signature);
    EXPECT_TRUE(verified) << "legacy=" << legacy << ": " << verified.error();
  }
}

TEST(ReleaseVerifier, RefusesEveryMismatch) {
  Signed s;
  const auto good = support::sign_release(s.key, s.file, "version:1.7.23");
  const auto other_key = support::make_signing_key(s.dir.path(), "other");

  EXPECT_EQ(s.verify(support::sign_release(s.key, s.file, "timestamp:1700000000\tfile:orvalune")).error(),
            "the signature does not specify the version it was signed for");
  EXPECT_EQ(s.verify(support::sign_release(s.key, s.file, "version:1.7.24")).error(),
            "the release was signed for version 1.7.24, but the manifest announces version 1.7.23");
  EXPECT_EQ(s.verify(good, "1.7.23", other_key.public_base64)
                .error()
                .rfind("the release is signed with another key", 0),
            0u);

  // The trusted comment changed after signing: the global signature no longer holds.
  auto text = util::base64_decode(good).value();
  text.replace(text.find("version:1.7.23"), 14, "version:1.7.99");
  EXPECT_EQ(s.verify(util::base64_encode(text), "1.7.99").error(),
            "the release signature's trusted comment is not signed by the update key");

  for (bool legacy : {false, true}) {
    auto signature = support::sign_release(s.key, s.file, "version:1.7.23", legacy);
    s.content[1000] = 'y';  // one byte altered after signing
    ASSERT_TRUE(util::write_file_atomic(s.file, s.content));
    EXPECT_EQ(s.verify(signature).error(), "the release file does not match its signature") << legacy;
    s.content[1000] = 'x';
    ASSERT_TRUE(util::write_file_atomic(s.file, s.content));
  }
}

TEST(ReleaseVerifier, RefusesMalformedKeysAndSignatures) {
  Signed s;
  const auto good = support::sign_release(s.key, s.file, "version:1.7.23");
  auto signature_text = util::base64_decode(good).value();
  auto cut = signature_text.substr(0, signature_text.rfind("trusted comment"));
  auto unknown = signature_text;
  unknown.replace(unknown.find("\nRU") + 1, 2, "RX");  // "E?" algorithm bytes become garbage

  EXPECT_EQ(s.verify("***").error(), "the release signature is not Base64");
  EXPECT_EQ(s.verify(util::base64_encode("hello")).error(),
            "the release signature is not in minisign format");
  EXPECT_EQ(s.verify(util::base64_encode(cut)).error(), "the release signature is not in minisign format");
  EXPECT_FALSE(s.verify(util::base64_encode(unknown)));
  EXPECT_EQ(s.verify(good, "1.7.23", util::base64_encode("untrusted comment: x\nAAAA\n")).error(),
            "the update public key is not a minisign Ed25519 key");
}
