// The kit's signatures and fingerprints (its own SHA-256, HMAC and MD5) against OpenSSL's libcrypto on the
// sizes the client signs: a creation key of 44 characters and a request-data text of a few hundred bytes.
// The kit's figures must stay at or below OpenSSL's one-shot calls, which it replaced.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>

#include "backend/HmacKey.h"
#include "core/Base64.h"
#include "core/Crypto.h"

namespace {

const std::string KEY = "Xk3v9PqL2mN8rT5wY1zA4bC7dE0fG6hJ9kL2mN5pQ8s=";

std::string RequestText(size_t size) {
    std::string text = R"({"uri":"https://api.example.net/v1/users/5f0c1a","args":{"country":"DE","locale":"de_DE"}})";
    while (text.size() < size) text += text;
    text.resize(size);
    return text;
}

void Kit(benchmark::State& state) {
    const std::string message = RequestText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ZDCore::Utils::Crypto::GetHMAC(KEY, message));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void OpenSslOneShot(benchmark::State& state) {
    const std::string message = RequestText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(EVP_sha256(), KEY.data(), static_cast<int>(KEY.size()), reinterpret_cast<const unsigned char*>(message.data()),
             message.size(), digest, &length);
        benchmark::DoNotOptimize(
            ZDCore::Utils::Base64::Encode(std::string_view(reinterpret_cast<const char*>(digest), length)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void OpenSslPreparedKey(benchmark::State& state) {
    const std::string message = RequestText(static_cast<size_t>(state.range(0)));
    const Nimbo::HmacKey key(KEY);
    for (auto _ : state) benchmark::DoNotOptimize(key.Sign(message));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * message.size()));
}

void KitMd5(benchmark::State& state) {
    const std::string text = RequestText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(ZDCore::Utils::Encryption::CalculateMD5Hash(text));
}

void OpenSslMd5(benchmark::State& state) {
    const std::string text = RequestText(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
}

}  // namespace

BENCHMARK(Kit)->Name("HmacSha256/kit")->Arg(300)->Arg(4096);
BENCHMARK(OpenSslOneShot)->Name("HmacSha256/openssl_one_shot")->Arg(300)->Arg(4096);
BENCHMARK(OpenSslPreparedKey)->Name("HmacSha256/openssl_prepared_key")->Arg(300)->Arg(4096);
BENCHMARK(KitMd5)->Name("Md5/kit")->Arg(36)->Arg(4096);
BENCHMARK(OpenSslMd5)->Name("Md5/openssl")->Arg(36)->Arg(4096);

BENCHMARK_MAIN();
