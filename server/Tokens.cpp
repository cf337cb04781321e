#include "Tokens.h"

#include <sodium.h>

namespace nm::service {

std::string SecureTokenSource::next(std::size_t length) {
    std::string token(length, ' ');
    for (char& c : token) c = kTokenAlphabet[randombytes_uniform(kTokenAlphabetSize)];
    return token;
}

std::string SeededTokenSource::next(std::size_t length) {
    std::lock_guard lock(m_mutex);
    std::uniform_int_distribution<std::size_t> pick(0, kTokenAlphabetSize - 1);
    std::string token(length, ' ');
    for (char& c : token) c = kTokenAlphabet[pick(m_engine)];
    return token;
}

}  // namespace nm::service
