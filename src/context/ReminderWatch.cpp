#include "context/ReminderWatch.h"

#include <cstdio>

#include "model/Reminders.h"
#include "model/Settings.h"
#include "context/AppContext.h"
#include "context/LocalizedString.h"

namespace nm {

std::string ReminderWatch::appointmentText(const Appointment& a) const {
    char time[8];
    std::snprintf(time, sizeof time, "%02d:%02d", a.hour, a.minute);
    std::string title = a.title.empty() ? LocalizedString(m_ctx, "rmUntitled") : a.title;
    return std::string(time) + " " + title;
}

int ReminderWatch::check(std::time_t now) {
    if (now <= m_last) return 0;
    KeyValueStore& store = m_ctx.store();
    const std::vector<Appointment> list = settings::appointments(store);
    const TabletReminder tablet = settings::tabletReminder(store);
    const std::vector<DueReminder> due = dueBetween(m_last, now, list, tablet);
    m_last = now;
    for (const DueReminder& d : due) {
        if (d.tablet) {
            char time[8];
            std::snprintf(time, sizeof time, "%02d:%02d", tablet.hour, tablet.minute);
            m_ctx.platform().showReminder(LocalizedString(m_ctx, "rmNoticeTablet"),
                                          std::string(LocalizedString(m_ctx, "rmNoticeTabletN")) + " " + time);
        } else {
            m_ctx.platform().showReminder(LocalizedString(m_ctx, "rmNoticeAppointment"), appointmentText(*d.appointment));
        }
    }
    return int(due.size());
}

}  // namespace nm
