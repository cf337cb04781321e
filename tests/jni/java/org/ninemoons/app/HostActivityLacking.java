package org.ninemoons.app;

/** A host class without any of the bridge's methods, for the missing-method paths. */
public final class HostActivityLacking {
    private HostActivityLacking() {}

    /** Same name as a bridge method, wrong signature: must not be taken for it. */
    public static void postOnFacebook(int notAText) {}

    /** Same name, but an instance method: a static lookup must not find it. */
    public boolean getConnectivityStatus() { return false; }
}
