#include "app/DamagedStore.h"

#include "store/KeyValueStore.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"
#include "context/Navigation.h"

namespace nm {

void offerToStartOverIfDamaged(AppContext& ctx) {
    if (!ctx.store().isDamaged()) return;
    ctx.messages().ask(LocalizedString(ctx, "Message"), LocalizedString(ctx, "wDamaged"), LocalizedString(ctx, "wDamagedStart"),
                       LocalizedString(ctx, "wDamagedKeep"), [&ctx](bool startOver) {
                           if (!startOver) return;
                           auto aside = ctx.store().startOver();
                           if (!aside) {
                               ctx.messages().show(LocalizedString(ctx, "Message"), LocalizedString(ctx, "wStartOverFailed"));
                               return;
                           }
                           ctx.navigation().goTo(ScreenId::Backup);
                           ctx.messages().show(LocalizedString(ctx, "Message"), LocalizedString(ctx, "wStartedOver"));
                       });
}

}  // namespace nm
