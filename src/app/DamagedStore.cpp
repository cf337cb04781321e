#include "app/DamagedStore.h"

#include "store/KeyValueStore.h"
#include "ui/AppContext.h"
#include "ui/LocalizedString.h"
#include "ui/Navigation.h"

namespace nm {

void offerToStartOverIfDamaged(AppContext& ctx) {
    if (!ctx.store().isDamaged()) return;
    ctx.messages().ask(LocalizedString("Message"), LocalizedString("wDamaged"), LocalizedString("wDamagedStart"),
                       LocalizedString("wDamagedKeep"), [&ctx](bool startOver) {
                           if (!startOver) return;
                           auto aside = ctx.store().startOver();
                           if (!aside) {
                               ctx.messages().show(LocalizedString("Message"), LocalizedString("wStartOverFailed"));
                               return;
                           }
                           ctx.navigation().goTo(ScreenId::Backup);
                           ctx.messages().show(LocalizedString("Message"), LocalizedString("wStartedOver"));
                       });
}

}  // namespace nm
