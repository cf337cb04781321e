#pragma once
// The one JVM of a test process (a JVM cannot be created twice in a process),
// started on first use with the Java host stand-ins on its class path and
// -Xcheck:jni, whose complaints (local references left behind, a JNI call
// made with an exception pending) the tests read back through jvmOutput().
#include <jni.h>

#include <string>
#include <vector>

namespace nm::test {

JavaVM* jvm();
JNIEnv* jniEnv();  // of the calling thread, which must be attached

// Everything the JVM printed since the process started.
std::string jvmOutput();

inline constexpr const char* kHostClass = "org/ninemoons/app/HostActivity";

// One call as the Java stand-in recorded it: the method name, then each
// argument as Java received it.
using JavaCall = std::vector<std::u16string>;

// Takes every call recorded since the last drain, oldest first.
std::vector<JavaCall> drainHostCalls();
void setHostConnected(bool online);
void setHostThrowing(bool on);
// The stand-in's Configuration.uiMode (0x11, day, until set).
void setHostUiMode(int mode);

}  // namespace nm::test
