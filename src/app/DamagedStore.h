#pragma once
// What the app does with a store that failed its integrity check at open:
// it writes nothing to it (the store refuses), tells the user once, and
// offers to start over: the damaged file is set aside whole, a new empty
// store takes its place, and the backup screen opens so that she can restore
// her notes from her backup. "Not now" leaves everything as it is; every
// save then says it was not stored.
//
// Threading: UI thread.
namespace nm {

class AppContext;

// Asks, when the store is damaged; does nothing otherwise.
void offerToStartOverIfDamaged(AppContext& ctx);

}  // namespace nm
