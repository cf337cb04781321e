#include "model/Contractions.h"

#include <algorithm>

#include "base/WholeNumber.h"
#include "model/Pieces.h"
#include "model/Settings.h"
#include "store/KeyValueStore.h"

namespace nm {
namespace {

bool readContraction(std::string_view text, Contraction& c) {
    std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return false;
    std::string_view length = text.substr(slash + 1);
    if (!readWholeNumber(text.substr(0, slash), c.start) || c.start < 0) return false;
    if (length.empty()) {
        c.seconds = -1;
        return true;
    }
    return readWholeNumber(length, c.seconds) && c.seconds >= 0;
}

std::int64_t endOf(const Contraction& c) { return c.start + std::max(c.seconds, 0); }

void keepBounds(std::vector<ContractionSession>& sessions) {
    for (auto& s : sessions) {
        auto& c = s.contractions;
        if (c.size() > kMaxContractionsPerSession)
            c.erase(c.begin(), c.end() - std::ptrdiff_t(kMaxContractionsPerSession));
    }
    if (sessions.size() > kMaxContractionSessions)
        sessions.erase(sessions.begin(), sessions.end() - std::ptrdiff_t(kMaxContractionSessions));
}

}  // namespace

std::vector<ContractionSession> parseContractionSessions(std::string_view text) {
    std::vector<ContractionSession> sessions;
    std::vector<std::string> stored = splitPieces(text, ';');
    for (std::size_t si = 0; si < stored.size(); ++si) {
        ContractionSession session;
        std::vector<std::string> pieces = splitPieces(stored[si], ',');
        for (std::size_t ci = 0; ci < pieces.size(); ++ci) {
            Contraction c;
            if (!readContraction(pieces[ci], c)) continue;
            bool last = si + 1 == stored.size() && ci + 1 == pieces.size();
            if (c.isRunning() && !last) continue;
            session.contractions.push_back(c);
        }
        if (!session.contractions.empty()) sessions.push_back(std::move(session));
    }
    return sessions;
}

std::string formatContractionSessions(const std::vector<ContractionSession>& sessions) {
    std::string text;
    for (const auto& s : sessions) {
        for (std::size_t i = 0; i < s.contractions.size(); ++i) {
            const Contraction& c = s.contractions[i];
            if (i) text += ',';
            text += std::to_string(c.start) + '/';
            if (!c.isRunning()) text += std::to_string(c.seconds);
        }
        text += ';';
    }
    return text;
}

bool contractionRunning(const std::vector<ContractionSession>& sessions) {
    return !sessions.empty() && !sessions.back().contractions.empty() &&
           sessions.back().contractions.back().isRunning();
}

void toggleContraction(std::vector<ContractionSession>& sessions, std::int64_t now) {
    if (contractionRunning(sessions)) {
        Contraction& c = sessions.back().contractions.back();
        c.seconds = int(std::clamp<std::int64_t>(now - c.start, 0, INT32_MAX));
        return;
    }
    bool fresh = sessions.empty() || sessions.back().contractions.empty() ||
                 now - endOf(sessions.back().contractions.back()) > kSessionBreakSeconds;
    if (fresh) sessions.emplace_back();
    sessions.back().contractions.push_back({now, -1});
    keepBounds(sessions);
}

int secondsSincePrevious(const ContractionSession& session, std::size_t index) {
    if (index == 0 || index >= session.contractions.size()) return -1;
    return int(session.contractions[index].start - session.contractions[index - 1].start);
}

HourSummary lastHourSummary(const ContractionSession& session, std::int64_t now) {
    HourSummary h;
    std::int64_t lengths = 0, gaps = 0;
    const auto& c = session.contractions;
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (c[i].isRunning() || c[i].start < now - kRuleHourSeconds || c[i].start > now) continue;
        ++h.count;
        lengths += c[i].seconds;
        if (int gap = secondsSincePrevious(session, i); gap >= 0) {
            ++h.gaps;
            gaps += gap;
        }
    }
    if (h.count) h.averageSeconds = int(lengths / h.count);
    if (h.gaps) h.averageGapSeconds = int(gaps / h.gaps);
    return h;
}

bool fiveOneOne(const ContractionSession& session, std::int64_t now) {
    const auto& c = session.contractions;
    if (c.empty() || now - c.back().start > kRuleGapSeconds) return false;
    const std::int64_t from = now - kRuleHourSeconds;
    const Contraction* first = nullptr;
    const Contraction* previous = nullptr;
    for (const Contraction& x : c) {
        if (x.isRunning() || x.start < from || x.start > now) continue;
        if (x.seconds < kRuleLengthSeconds) return false;
        if (previous && x.start - previous->start > kRuleGapSeconds) return false;
        if (!first) first = &x;
        previous = &x;
    }
    return first && first->start - from <= kRuleGapSeconds && previous != first;
}

std::vector<ContractionSession> loadContractionSessions(const KeyValueStore& store) {
    return parseContractionSessions(store.getString(keys::kContractionSessions, ""));
}

Status saveContractionSessions(KeyValueStore& store, const std::vector<ContractionSession>& sessions) {
    return store.setString(keys::kContractionSessions, formatContractionSessions(sessions));
}

}  // namespace nm
