#pragma once
// UTF-8 to UTF-16, for handing texts to the host as managed strings.
//
// The JVM's own UTF-8 entry point (NewStringUTF) expects its "modified"
// UTF-8 and mangles characters outside the Basic Multilingual Plane, such as
// emoji, so the bridge converts texts itself and builds strings from UTF-16.
//
//   std::u16string s = nm::utf16FromUtf8("Tuần 12 🤰");  // the emoji becomes a surrogate pair
//
// Ill-formed input never fails: each maximal ill-formed subsequence (a stray
// continuation byte, a truncated sequence, an overlong form, an encoded
// surrogate, a value above U+10FFFF) becomes one U+FFFD, as Unicode
// recommends. An embedded NUL byte stays U+0000.
#include <string>
#include <string_view>

namespace nm {

std::u16string utf16FromUtf8(std::string_view utf8);

}  // namespace nm
