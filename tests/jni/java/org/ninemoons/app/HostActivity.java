package org.ninemoons.app;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the phone's host class: each static method the native bridge
 * calls records its name and arguments, so that the test can read back what
 * arrived on the Java side. Only the test drives it, from one thread at a time.
 */
public final class HostActivity {
    private static final List<String[]> calls = new ArrayList<>();
    private static boolean connected = true;
    private static boolean throwing = false;
    private static int uiMode = 0x11; // UI_MODE_TYPE_NORMAL | UI_MODE_NIGHT_NO

    private HostActivity() {}

    private static void record(String... call) {
        calls.add(call);
        if (throwing) {
            throw new IllegalStateException("host failed in " + call[0]);
        }
    }

    public static void showAdPopup() { record("showAdPopup"); }
    public static void hideAdPopup() { record("hideAdPopup"); }
    public static void showFullAds() { record("showFullAds"); }
    public static void showStartAppBackpress() { record("showStartAppBackpress"); }
    public static void share() { record("share"); }
    public static void postOnFacebook(String text) { record("postOnFacebook", text); }

    public static void notifyUser(String title, String text, int number) {
        record("notifyUser", title, text, Integer.toString(number));
    }

    public static void notifyUser() { record("notifyUser"); }

    public static void showReminder(String title, String text) { record("showReminder", title, text); }

    public static void shareFile(String path, String mimeType, String title) {
        record("shareFile", path, mimeType, title);
    }

    public static boolean getConnectivityStatus() {
        record("getConnectivityStatus");
        return connected;
    }

    /** The phone's Configuration.uiMode. */
    public static int getUiMode() {
        record("getUiMode");
        return uiMode;
    }

    /** Every call since the last drain, oldest first: the method name, then its arguments. */
    public static String[][] drain() {
        String[][] out = calls.toArray(new String[0][]);
        calls.clear();
        return out;
    }

    public static void setConnected(boolean online) { connected = online; }

    public static void setUiMode(int mode) { uiMode = mode; }

    /** When on, every host method throws after recording its call. */
    public static void setThrowing(boolean on) { throwing = on; }
}
