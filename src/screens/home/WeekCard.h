#pragma once
// WeekCard: the home screen's card of the week. On the left a picture of
// something the baby is about as big as this week; on the right, top to
// bottom: the completed weeks and days as clinics write them ("24 weeks 3
// days", "24 tuần 3 ngày"), the trimester and the days to go, and the size
// comparison in words. The values come from pregnancyProgress (Pregnancy.h),
// the same stored instants as the countdown and the week's guidance.
//
//   auto card = WeekCard::create(ctx, pregnancyProgress(now, start, due));
//   card->setPosition(x, top - card->height());   // its bottom-left corner
//   container->addChild(card, 5);
//
// A node of its own (kWidth × height()), laid out once when it is made.
#include <memory>
#include <string>

#include "model/Pregnancy.h"
#include "toolkit/Layer.h"

namespace nm {

class AppContext;

class WeekCard : public tk::Layer {
public:
    static constexpr float kWidth = 912;
    static constexpr char kImage[] = "img/weekCard.png";

    static std::shared_ptr<WeekCard> create(AppContext& ctx, const PregnancyProgress& progress);

    float height() const { return getContentSize().height; }
    const char* className() const override { return "WeekCard"; }

    // The texts, in the language of `ctx`.
    static std::string weeksAndDaysText(AppContext& ctx, int weeks, int days);
    static std::string trimesterAndDaysToGoText(AppContext& ctx, int trimester, int daysToGo, int daysPast);
    static std::string sizePicture(const char* size) { return std::string("img/size/") + size + ".png"; }

private:
    void build(AppContext& ctx, const PregnancyProgress& progress);
};

}  // namespace nm
